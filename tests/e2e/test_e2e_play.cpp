// A machine played as a person plays it: from the main menu into a reel machine and a
// money machine, coins by F1 to F5, the camera turned with the arrow keys, Escape back to
// the machine choice; the state file the game writes on leaving keeps the credit and the
// camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "framework/u_Encrypt.h"
#include "platform/text.h"
#include "support/session.h"
#include "support/temp_tree.h"

namespace {

constexpr int kEnglish = 213;       // the language choice of a first start
constexpr int kMachineLine = 277;   // main menu: to the machine choice
constexpr int kChangeMachine = 147;  // machine choice: the next machine
constexpr int kStartReel = 510, kStartDisc = 537;  // machine choice: START GAME by family
constexpr size_t kStoredYawLine = 55;  // of the machine state file

bool Bright(int r, int g, int b) { return std::max({r, g, b}) > 150; }

kktest::Shot Open(kktest::Session& s, int y, const std::string& name, int frames = 60, int button = 1) {
  s.Click(400, y, button);
  s.Move(795, 595);
  s.WaitFrames(frames);
  return s.Screenshot(name);
}

// The stored machine state of the copied data folder, deciphered as the game reads it.
std::vector<std::string> StoredState(kktest::Session& s, const std::string& machine) {
  return s.ReadDatasFile("MACHINES\\" + machine + ".CFG");
}

// Plays one machine from its start line: the machine with its lines, coins, the camera,
// Escape. Returns the screenshot of the machine before the coins.
kktest::Shot PlayMachine(kktest::Session& s, int startLine, const std::string& name, const kktest::Shot& choice) {
  const kktest::Shot play = Open(s, startLine, name, 90);
  EXPECT_GT(play.Changed(choice, {0, 0, 800, 600}), 0.2) << name << ": the play screen replaced the choice";
  EXPECT_GT(play.Spread({250, 150, 550, 450}), 60) << name << ": the machine shows";
  for (const char* key : {"F1", "F2", "F3", "F4", "F5"}) {
    s.Key(key);
    s.WaitFrames(40);  // the credit display catches up before the next coin is taken
  }
  const kktest::Shot coins = s.Screenshot(name + "_coins");
  s.KeyDown("Right");
  s.WaitFrames(30);
  s.KeyUp("Right");
  s.WaitFrames(4);
  const kktest::Shot turned = s.Screenshot(name + "_turned");
  EXPECT_GT(turned.Changed(coins, {150, 100, 650, 500}), 0.05) << name << ": the camera turned";
  s.Key("Escape");
  s.WaitFrames(60);
  const kktest::Shot back = s.Screenshot(name + "_left");
  EXPECT_GT(back.Changed(turned, {0, 0, 800, 600}), 0.2) << name << ": Escape left the machine";
  return play;
}

TEST(EndToEndPlay, AReelAndAMoneyMachineFromTheMenuWithCoinsCameraAndEscape) {
  kktest::Session s({.name = "play", .remove = {"FIRSTINT.CFG"}});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(101 + 90)) << s.Stderr();
  Open(s, kEnglish, "language_chosen", 90);
  const kktest::Shot choice = Open(s, kMachineLine, "machine_choice", 90);
  EXPECT_GT(choice.Spread({320, 180, 480, 420}), 60) << "the machine choice shows its machine";

  // The first machine of the list is a reel machine: its help lines show at the left.
  const kktest::Shot reel = PlayMachine(s, kStartReel, "reel", choice);
  EXPECT_GT(reel.Share({0, 330, 800, 530}, Bright), 0.003) << "the help lines show";
  const std::vector<std::string> reelState = StoredState(s, "M1REEL3");
  ASSERT_GT(reelState.size(), kStoredYawLine) << "Escape wrote the machine state";
  EXPECT_GT(plat::StrToIntDef(reelState[kStoredYawLine], 0), 0) << "the turned camera is kept";
  EXPECT_GT(plat::StrToIntDef(reelState[0], 0), 0) << "the coins raised the credit";

  // Three steps on (right clicks) stands the three-disc money machine.
  kktest::Shot disc;
  for (int i = 0; i < 3; ++i) disc = Open(s, kChangeMachine, "change_" + std::to_string(i), 45, 3);
  PlayMachine(s, kStartDisc, "disc", disc);
  const std::vector<std::string> discState = StoredState(s, "M4DISC3");
  ASSERT_GT(discState.size(), kStoredYawLine) << "Escape wrote the machine state";
  EXPECT_GT(plat::StrToIntDef(discState[0], 0), 0) << "the coins raised the credit";
  EXPECT_GT(plat::StrToIntDef(discState[kStoredYawLine], 0), 0);

  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

// A machine state file that is there but cannot be read (a folder in its place): the player
// is told once, plays on the defaults, and neither Escape nor the close request during the
// next game writes over it.
TEST(EndToEndPlay, AStateFileThatCannotBeReadIsKeptThroughAGameAndTheClose) {
  kktest::Session s({.name = "unreadable_state", .stepped = true, .remove = {"FIRSTINT.CFG"}});
  ASSERT_TRUE(s.Start()) << s.Error();
  // The game holds after its first frame; loading reads the state file at step 70.
  const std::filesystem::path folder = s.DatasDir() / "MACHINES" / "M1REEL3.CFG";
  std::filesystem::remove(folder);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  kktest::WriteDiskFile(folder / "inside", "kept");
  ASSERT_TRUE(s.WaitFrames(101 + 90)) << s.Stderr();
  Open(s, kEnglish, "language_chosen", 90);
  Open(s, kMachineLine, "machine_choice", 90);
  Open(s, kStartReel, "reel", 90);
  s.Key("F5");
  s.WaitFrames(60);
  s.Key("space");
  s.WaitFrames(300);
  s.Key("Escape");
  s.WaitFrames(60);
  Open(s, kStartReel, "reel_again", 90);
  s.Key("F5");
  s.WaitFrames(20);
  EXPECT_EQ(s.Close(), 0) << s.Stderr();

  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(kktest::ReadDiskFile(folder / "inside"), "kept");
  const std::string said = s.Stderr();
  size_t told = 0;
  for (size_t at = said.find("cannot be read"); at != std::string::npos; at = said.find("cannot be read", at + 1))
    ++told;
  EXPECT_EQ(told, 1u) << said;
  EXPECT_NE(said.find("MACHINES\\M1REEL3.CFG"), std::string::npos) << said;
  EXPECT_EQ(said.find("could not be saved"), std::string::npos) << said;
}

}  // namespace
