// Machine choice: the preset list of the selected machine, entering the selected machine
// at start-up (a selection beyond the list, a definition file that does not read) and the
// machine picture of the game screens.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/u_Encrypt.h"
#include "game/u_MainGame.h"
#include "shell/u_Effects.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/machine_globals.h"
#include "support/menu_scene.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// The selected machine "M9DISC3.txt" with a preset list of the given text in a data folder.
class Presets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture owns this list through the raw global pointer, so TearDown has to delete it and
    // set the pointer back to null. Resetting Machine here keeps credit, lamps and the forced flag
    // of an earlier test out of this one.
    MachineList = new plat::StringList{"M9DISC3.txt"};
    MachineIndex = 0;
    Machine = TMachineState{};
  }
  void TearDown() override {
    delete MachineList;
    MachineList = nullptr;
    // The list has to go before Machine is overwritten on the next line, because the fresh record
    // would drop the only pointer to it.
    delete Machine.ForcedResults;
    Machine = TMachineState{};
  }
  // The preset list bears the name of the selected machine with the ending .cht, so "M9DISC3.txt"
  // at index 0 leads to MACHINES/M9DISC3.cht below the current folder.
  void Write(const std::string& text) { kktest::WriteDiskFile(dir.Path() / "MACHINES" / "M9DISC3.cht", text); }

  kktest::TempDir dir;
  // Declared after dir: it needs the folder's path when built, and it is destroyed first, before
  // the folder object goes.
  kktest::CurrentDirGuard cwd{dir.Path()};
  TMainGame game;
};

TEST_F(Presets, FourLinesSetCreditSpecialGamesAndLampsWithNoForcedGame) {
  // The four lines are credit, special games, lamps and special lamps. A lamp is lit by "T" or "t"
  // and dark for another letter, so "TtxT" gives 1, 1, 0, 1 and "FFT" lights special lamp 2 alone.
  // The last line counts without a line break.
  Write("1250\r\n7\r\nTtxT\r\nFFT");
  game.LoadForcedResultFile();
  ASSERT_EQ(Machine.ForcedActive, 1);
  EXPECT_EQ(Machine.ForcedLine, 4);
  EXPECT_EQ(Machine.ForcedResults->Count() - 4, 0);
  EXPECT_EQ(Machine.Credit, 1250);
  EXPECT_EQ(Machine.CreditTarget, 1250);
  EXPECT_EQ(Machine.SpecialGames, 7);
  EXPECT_EQ(Machine.SpecialGamesTarget, 7);
  const uint8_t lamps[12] = {1, 1, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Machine.LampState[i], lamps[i]) << "lamp " << i;
  for (int j = 0; j < 40; ++j) EXPECT_EQ(Machine.SpecialLamps[j], j == 2 ? 1 : 0) << "special lamp " << j;

  // Six lines: two forced games follow.
  Write("0\n0\n\n\n010203\n040506\n");
  // Loading again replaces the list. Lines five and six are the forced games, at indices 4 and 5,
  // and the empty lamp line turns off lamp 0, which the first list had lit.
  game.LoadForcedResultFile();
  EXPECT_EQ(Machine.ForcedResults->Count() - 4, 2);
  EXPECT_EQ((*Machine.ForcedResults)[5], "040506");
  EXPECT_EQ(Machine.LampState[0], 0);
}

TEST_F(Presets, AMissingListOnlyClearsTheActiveFlag) {
  Write("5\n0\n\n\n112233\n");
  game.LoadForcedResultFile();
  ASSERT_EQ(Machine.ForcedActive, 1);
  fs::remove(dir.Path() / "MACHINES" / "M9DISC3.cht");
  game.LoadForcedResultFile();
  EXPECT_EQ(Machine.ForcedActive, 0);
  EXPECT_EQ(Machine.ForcedResults->Count(), 5) << "the old list stays, unused";
}

TEST_F(Presets, AFaultyListIsReportedByLineAndChangesNothing) {
  struct Case {
    const char* text;
    const char* where;
  };
  // "12x" is no number, 65536 and -1 lie outside 0 to 65535, the fourth text has only three lines,
  // and the empty one lacks even its first.
  const Case cases[] = {
      {"12x\n0\nT\nT\n", "line 1"},
      {"100\n65536\nT\nT\n", "line 2"},
      {"100\n-1\nT\nT\n", "line 2"},
      {"100\n5\nT\n", "line 4"},
      {"", "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Machine.Credit = 42;
    Machine.ForcedActive = 1;
    Machine.LampState[5] = 0;
    Write(c.text);
    testing::internal::CaptureStderr();
    game.LoadForcedResultFile();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Machine.ForcedActive, 0);
    EXPECT_EQ(Machine.Credit, 42);
    EXPECT_NE(err.find("MACHINES\\M9DISC3.cht"), std::string::npos) << err;
    EXPECT_NE(err.find(c.where), std::string::npos) << err;
  }
}

// The generated data folder copied, with the engine on a recording device.
class EnterMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(KK_DATAS_DIR, dir.Path() / "DATAS", fs::copy_options::recursive);
    // The guard can be made only after the copy, since DATAS does not exist in the temporary
    // folder before it. That is why it is a pointer and not a plain member built from dir.
    cwd = std::make_unique<kktest::CurrentDirGuard>(dir.Path() / "DATAS");
    MenuText = &text;
    BaseSeed = FixedBaseSeed;
    MachineList = new plat::StringList{"M1REEL3.txt", "M4DISC3.txt", "M6CYL5.txt"};
  }
  void TearDown() override {
    delete MachineList;
    MachineList = nullptr;
    MenuText = nullptr;
    kktest::ReleaseMachineGlobals();
  }
  kktest::TempDir dir;
  std::unique_ptr<kktest::CurrentDirGuard> cwd;
  std::shared_ptr<spritetest::CaptureDevice> device = std::make_shared<spritetest::CaptureDevice>();
  spritetest::EngineScope engine{device};
  TMenuText text;
  TMainGame game;
};

TEST_F(EnterMachine, ASelectionBeyondTheListStartsWithTheFirstMachine) {
  // The list has three entries, so index 7 points past its end and must fall back to 0, the reel
  // machine M1REEL3.
  MachineIndex = 7;
  game.EnterSelectedMachine();
  EXPECT_EQ(MachineIndex, 0);
  EXPECT_TRUE(MachineFileError.empty()) << MachineFileError;
  EXPECT_EQ(Machine.IsReelMachine, 1);
  EXPECT_NE(MachineModels.Automat, nullptr) << "the machine's meshes are loaded";
}

TEST_F(EnterMachine, AMachineThatDoesNotReadIsReplacedByTheFirstThatDoes) {
  // The first and the selected machine's files break off after a few lines.
  for (const char* name : {"M1REEL3.txt", "M6CYL5.txt"}) {
    const fs::path p = dir.Path() / "DATAS" / "MACHINES" / name;
    std::string bytes = kktest::ReadDiskFile(p);
    kktest::WriteDiskFile(p, bytes.substr(0, 40));
  }
  // Entry 2 is selected but cut to 40 bytes, and entry 0 is cut too, so the search has to pass
  // over entry 0 and end at 1, the disc machine M4DISC3.
  MachineIndex = 2;
  testing::internal::CaptureStderr();
  game.EnterSelectedMachine();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Machines\\M6CYL5.txt, line"), std::string::npos) << err;
  EXPECT_EQ(MachineIndex, 1);
  EXPECT_EQ(Machine.IsReelMachine, 0);
  EXPECT_TRUE(MachineFileError.empty());

  // Changing to a machine that does not read goes back to the one before.
  MachineIndex = 0;
  testing::internal::CaptureStderr();
  // The argument is the index to go back to. The result is false although machine 1 is then read
  // in full, which is why the error text is empty again.
  EXPECT_FALSE(game.ReadSelectedMachine(1));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(MachineIndex, 1);
  EXPECT_TRUE(MachineFileError.empty());
}

TEST_F(EnterMachine, ChangingToAMachineThatDoesNotReadOnTheChoiceScreenKeepsTheOneBefore) {
  const fs::path p = dir.Path() / "DATAS" / "MACHINES" / "M6CYL5.txt";
  kktest::WriteDiskFile(p, kktest::ReadDiskFile(p).substr(0, 40));
  MachineIndex = 1;
  game.EnterSelectedMachine();
  ASSERT_EQ(Machine.IsReelMachine, 0);
  MainGame = &game;
  CurrentScreen = 49;
  // The line's value counts from 1 while MachineIndex counts from 0, so 3 stands for entry 2.
  Lines[3].Value = 3;  // CHANGE MACHINE stepped on to M6CYL5
  testing::internal::CaptureStderr();
  text.ApplyLine(3);
  const std::string err = testing::internal::GetCapturedStderr();
  MainGame = nullptr;
  EXPECT_NE(err.find("M6CYL5.txt, line"), std::string::npos) << err;
  EXPECT_EQ(MachineIndex, 1);
  EXPECT_TRUE(MachineFileError.empty()) << "the machine before is read again, whole";
  EXPECT_EQ(Machine.IsReelMachine, 0);
}

class MachinePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    Effects = &fx;
    MachineList = new plat::StringList{"M1REEL3.txt", "M4DISC3.txt"};
    scene.AddPicture("DEFAULT.ZQG", 8);
    scene.AddPicture("M1REEL3.ZQG", 10);
    scene.AddPicture("000WAL.ZQG", 12);
    scene.AddPicture("NEUTRAL.ZQG", 14);
    // The first and third numbers come back below as TransitionState 3 and TransitionTime 250.
    ScreenChangeEffect = {3, 4, 250, 350};
    Machine = TMachineState{};
  }
  void TearDown() override {
    Effects = nullptr;
    delete MachineList;
    MachineList = nullptr;
  }
  kktest::MenuScene scene;
  TEffects fx;
  TMainGame game;
};

TEST_F(MachinePicture, OwnPictureElseTheWallElseDefaultAndNeutralWhenAsked) {
  struct Case {
    uint8_t index, neutral;
    bool removeWall;
    const char* picture;
  };
  // Machine 1 has no picture of its own, so it shows the fallbacks, while machine 0 shows that the
  // neutral flag wins over an own picture. The case that removes the wall must stay last, because
  // the picture is not put back.
  const Case cases[] = {
      {0, 0, false, "M1REEL3.ZQG"},
      {1, 0, false, "000WAL.ZQG"},
      {0, 1, false, "NEUTRAL.ZQG"},
      {1, 0, true, "DEFAULT.ZQG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    // Clearing the name first makes sure that a picture left by the case before cannot satisfy the
    // check.
    PictureName.clear();
    if (c.removeWall) scene.Remove("GRAPHICS\\000WAL.ZQG");
    MachineIndex = c.index;
    Machine.NeutralPicture = c.neutral;
    game.ShowMachinePicture();
    EXPECT_EQ(PictureName, c.picture);
    EXPECT_EQ(TransitionState, 3);
    EXPECT_EQ(TransitionTime, 250u);
    EXPECT_EQ(fx.Tag, 0);
  }
}

}  // namespace
