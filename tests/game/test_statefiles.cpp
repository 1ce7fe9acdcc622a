// Machine state and hiscore files on fixture folders written by the generator's emitter:
// round trips of a reel and a disc machine, the defaults of a missing file, every line
// damaged, a write cut short by a full disk, a file that cannot be read, the preset rule,
// the reel machines' bet level, the jackpot pot's bounds, and the hiscore files with their
// texts.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datagen/datagen.h"
#include "framework/u_Encrypt.h"
#include "game/u_MainGame.h"
#include "game/u_MainGame_statefiles.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_Variables.h"
#include "support/machine_globals.h"
#include "support/temp_tree.h"

namespace {

constexpr int kReel = 0, kDisc = 1;

class StateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KK_HEADLESS", "1", 1);
    dg::BeginOutput(dir.Str());
    dg::EmitFolder("MACHINES");
    cwd = std::make_unique<kktest::CurrentDirGuard>(dir.Path());
    BaseSeed = FixedBaseSeed;
    MachineList = new plat::StringList{"M1REEL.txt", "M2DISC.txt"};
    Select(kReel);
  }
  void TearDown() override {
    cwd.reset();
    delete MachineList;
    MachineList = nullptr;
    kktest::ReleaseMachineGlobals();
    CameraSettings = TCameraSettings{};
  }

  // Selects a machine as its definition would leave the records.
  static void Select(int index) {
    MachineIndex = static_cast<uint8_t>(index);
    Machine = TMachineState{};
    Extra = TExtra{};
    Machine.IsReelMachine = index == kReel ? 1 : 0;
    CameraSettings.MinDistance = 150;
    CameraSettings.MaxDistance = 320.5f;
    Machine.JackpotStart = 250;
    if (index == kDisc) {
      Extra.CounterCount = 3;
      Extra.Counters.assign(3, 0);
    }
  }

  static plat::StringList Stored(const std::string& path) {
    plat::StringList l;
    TEncrypt().LoadList(path, 1, l, BaseSeed, false, true);
    return l;
  }
  // A state file of the given lines, enciphered as the game writes it.
  static void Put(const std::string& path, const std::vector<std::string>& lines) {
    dg::EmitLines(path, lines, dg::Req::Optional);
  }
  static std::vector<std::string> GoodState(int counters) {
    std::vector<std::string> l = {"1234", "17"};
    for (int i = 0; i < 52; ++i) l.push_back(i % 3 == 0 ? "T" : "F");
    for (const char* v : {"200000", "-5500", "12000", "250", "3", "777", "0"}) l.push_back(v);
    for (int i = 0; i < counters; ++i) l.push_back(std::to_string(10 + i));
    return l;
  }

  kktest::TempDir dir;
  std::unique_ptr<kktest::CurrentDirGuard> cwd;
  TMainGame game;
};

void SetLiveState() {
  Machine.Credit = 4321;
  Machine.CreditTarget = 9999;  // the target is not stored
  Machine.SpecialGames = 42;
  Machine.LampState[0] = Machine.LampState[11] = 1;
  Machine.SpecialLamps[5] = Machine.SpecialLamps[39] = 1;
  Machine.BetLevel = 3;
  Machine.JackpotPot = 880;
  Machine.SpecialPhase = 1;
  CameraSettings.Distance = 210.0625f;
  CameraSettings.Yaw = -12.5f;
  CameraSettings.Pitch = 8.25f;
  CameraSettings.Roll = 0.0004f;
  for (size_t i = 0; i < Extra.Counters.size(); ++i) Extra.Counters[i] = static_cast<uint8_t>(200 + i);
}

}  // namespace

TEST_F(StateFiles, ReelAndDiscMachinesKeepTheirStateAcrossAWriteAndARead) {
  for (int machine : {kReel, kDisc}) {
    SCOPED_TRACE(machine == kReel ? "reel" : "disc");
    Select(machine);
    SetLiveState();
    game.MachineStateFile(false);
    const plat::StringList lines = Stored(machine == kReel ? "MACHINES\\M1REEL.CFG" : "MACHINES\\M2DISC.CFG");
    ASSERT_EQ(lines.Count(), 61 + Extra.CounterCount);
    EXPECT_EQ(lines[0], "4321");
    EXPECT_EQ(lines[2], "T");
    EXPECT_EQ(lines[3], "F");
    EXPECT_EQ(lines[54], "210062");  // 210062.5 rounds to the even neighbour
    EXPECT_EQ(lines[55], "-12500");
    EXPECT_EQ(lines[57], "0");
    EXPECT_EQ(lines[60], "-1");

    Select(machine);
    game.MachineStateFile(true);
    EXPECT_EQ(Machine.Credit, 4321);
    EXPECT_EQ(Machine.CreditTarget, 4321);
    EXPECT_EQ(Machine.SpecialGames, 42);
    EXPECT_EQ(Machine.SpecialGamesTarget, 42);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Machine.LampState[i], i == 0 || i == 11) << i;
    for (int j = 0; j < 40; ++j) EXPECT_EQ(Machine.SpecialLamps[j], j == 5 || j == 39) << j;
    EXPECT_EQ(CameraSettings.StoredDistance, 210062);
    EXPECT_EQ(CameraSettings.StoredYaw, -12500);
    EXPECT_EQ(CameraSettings.StoredPitch, 8250);
    EXPECT_EQ(CameraSettings.StoredRoll, 0);
    EXPECT_EQ(Machine.JackpotPot, 880);
    EXPECT_EQ(Machine.SpecialPhase, 1);
    // No bet level is offered, so the reel machine keeps the stored one too.
    EXPECT_EQ(Machine.BetLevel, 3);
    EXPECT_EQ(Machine.PrevBetLevel, 3);
    for (size_t i = 0; i < Extra.Counters.size(); ++i) EXPECT_EQ(Extra.Counters[i], 200 + i);
  }
}

TEST_F(StateFiles, AShortCameraDistanceIsStoredAndReadAtItsFloor) {
  CameraSettings.Distance = 120;
  game.MachineStateFile(false);
  EXPECT_EQ(Stored("MACHINES\\M1REEL.CFG")[54], "150000");
  std::vector<std::string> l = GoodState(0);
  for (auto [line, want] : {std::pair{"90000", 150000}, {"400000", 320500}, {"x", 320500}}) {
    l[54] = line;
    Put("MACHINES\\M1REEL.CFG", l);
    game.MachineStateFile(true);
    EXPECT_EQ(CameraSettings.StoredDistance, want) << line;
  }
}

TEST_F(StateFiles, AMissingFileGivesTheDefaultsAfterAnotherMachine) {
  for (int machine : {kReel, kDisc}) {
    SCOPED_TRACE(machine == kReel ? "reel" : "disc");
    Select(machine);
    SetLiveState();  // what the previous machine left
    Machine.CreditTarget = 5;
    game.MachineStateFile(true);
    EXPECT_EQ(Machine.Credit, 0);
    EXPECT_EQ(Machine.CreditTarget, 0);
    EXPECT_EQ(Machine.SpecialGames, 0);
    for (uint8_t v : Machine.LampState) EXPECT_EQ(v, 0);
    for (uint8_t v : Machine.SpecialLamps) EXPECT_EQ(v, 0);
    EXPECT_EQ(CameraSettings.StoredDistance, 320500);
    EXPECT_EQ(CameraSettings.StoredYaw, 0);
    EXPECT_EQ(CameraSettings.StoredPitch, machine == kReel ? 17000 : 0);
    EXPECT_EQ(Machine.BetLevel, 1);
    EXPECT_EQ(Machine.JackpotPot, 250);
    EXPECT_EQ(Machine.SpecialPhase, 0);
    for (uint8_t v : Extra.Counters) EXPECT_EQ(v, 0);
  }
}

TEST_F(StateFiles, EveryDamagedLineGivesItsDefaultOrIsClampedIntoItsField) {
  Select(kDisc);
  // Text where numbers belong, numbers beyond their fields, lower-case lamps.
  std::vector<std::string> l = {"lots", "70000"};
  for (int i = 0; i < 52; ++i) l.push_back(i == 7 ? "T" : "t");
  for (const char* v : {"1e5", "9999999999", "12,5", "", "300", "$$", "yes", "999", "-4", "x"}) l.push_back(v);
  Put("MACHINES\\M2DISC.CFG", l);
  SetLiveState();
  game.MachineStateFile(true);
  EXPECT_EQ(Machine.Credit, 0);
  EXPECT_EQ(Machine.SpecialGames, 65535);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Machine.LampState[i], i == 7) << i;  // only "T" lights
  for (int j = 0; j < 40; ++j) EXPECT_EQ(Machine.SpecialLamps[j], 0) << j;
  EXPECT_EQ(CameraSettings.StoredDistance, 320500);
  EXPECT_EQ(CameraSettings.StoredYaw, 2147483647);
  EXPECT_EQ(CameraSettings.StoredPitch, 0);  // a line that is no number: level, not the tilt
  EXPECT_EQ(CameraSettings.StoredRoll, 0);
  EXPECT_EQ(Machine.BetLevel, 255);
  EXPECT_EQ(Machine.JackpotPot, 0);
  EXPECT_EQ(Machine.SpecialPhase, 0);
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{255, 0, 0}));

  // A file cut short: the lines after its end take the missing file's defaults.
  Select(kReel);
  Put("MACHINES\\M1REEL.CFG", {"500", "3", "T"});
  game.MachineStateFile(true);
  EXPECT_EQ(Machine.Credit, 500);
  EXPECT_EQ(Machine.SpecialGames, 3);
  EXPECT_EQ(Machine.LampState[0], 1);
  EXPECT_EQ(CameraSettings.StoredPitch, 17000);
  EXPECT_EQ(Machine.JackpotPot, 250);
  EXPECT_EQ(Machine.BetLevel, 1);

  // Bytes that decipher to nothing readable: every line its default, no crash.
  dg::Emit("MACHINES\\M1REEL.CFG", dg::Bytes(700, 0xA7), dg::Req::Optional, dg::Cipher::Plain);
  SetLiveState();
  game.MachineStateFile(true);
  EXPECT_EQ(Machine.Credit, 0);
  EXPECT_EQ(CameraSettings.StoredDistance, 320500);
}

// A machine with a pot reads its stored pot into 0..JackpotMax; a machine without a pot
// keeps the stored value.
TEST_F(StateFiles, AStoredJackpotPotIsHeldWithinTheMaximum) {
  struct Case {
    int32_t max;
    const char* line;
    int32_t want;
  };
  for (const Case& c : {Case{2500, "12000", 2500}, Case{2500, "-40", 0}, Case{2500, "2499", 2499},
                        Case{0, "12000", 12000}}) {
    Select(kReel);
    Machine.JackpotMax = c.max;
    std::vector<std::string> l = GoodState(0);
    l[59] = c.line;
    Put("MACHINES\\M1REEL.CFG", l);
    game.MachineStateFile(true);
    EXPECT_EQ(Machine.JackpotPot, c.want) << c.max << " " << c.line;
  }
}

TEST_F(StateFiles, SpecialPhaseLineTakesEveryBooleanAndIsWrittenAsMinusOne) {
  std::vector<std::string> l = GoodState(0);
  for (auto [line, want] : {std::pair{"True", 1}, {"-1", 1}, {"1", 1}, {"false", 0}, {"0", 0}, {"on", 0}}) {
    l[60] = line;
    Put("MACHINES\\M1REEL.CFG", l);
    game.MachineStateFile(true);
    EXPECT_EQ(Machine.SpecialPhase, want) << line;
  }
}

TEST_F(StateFiles, ReelMachinesTakeTheirBetLevelFromTheJackpotRule) {
  struct Case {
    int jackpotStart;
    std::vector<int> offered;
    const char* stored;
    int want;
  } const cases[] = {
      {500, {2, 4, 6}, "1", 6}, {500, {2, 4, 6}, "8", 6}, {0, {2, 4, 6}, "6", 2},
      {0, {}, "5", 5},          {-1, {3}, "x", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.jackpotStart) + " stored " + c.stored);
    std::vector<std::string> l = GoodState(0);
    l[58] = c.stored;
    Put("MACHINES\\M1REEL.CFG", l);
    Select(kReel);
    Machine.JackpotStart = c.jackpotStart;
    for (int k : c.offered) Machine.BetLevels[k] = 1;
    game.MachineStateFile(true);
    EXPECT_EQ(Machine.BetLevel, c.want);
    EXPECT_EQ(Machine.PrevBetLevel, c.want);
  }
  // The rule holds for a missing file too; disc machines keep the stored level.
  Select(kReel);
  Machine.JackpotStart = 500;
  Machine.BetLevels[2] = Machine.BetLevels[4] = 1;
  std::remove("MACHINES/M1REEL.CFG");
  game.MachineStateFile(true);
  EXPECT_EQ(Machine.BetLevel, 4);
  Put("MACHINES\\M2DISC.CFG", GoodState(3));
  Select(kDisc);
  Machine.BetLevels[2] = 1;
  game.MachineStateFile(true);
  EXPECT_EQ(Machine.BetLevel, 3);
}

TEST_F(StateFiles, NothingIsWrittenWhileAPresetListIsActive) {
  Put("MACHINES\\M1REEL.CFG", GoodState(0));
  const std::string before = kktest::ReadDiskFile(dir.Path() / "MACHINES" / "M1REEL.CFG");
  SetLiveState();
  Machine.ForcedActive = 1;
  game.MachineStateFile(false);
  EXPECT_EQ(kktest::ReadDiskFile(dir.Path() / "MACHINES" / "M1REEL.CFG"), before);
  Select(kDisc);
  Machine.ForcedActive = 1;
  game.MachineStateFile(false);
  EXPECT_FALSE(plat::FileExists("MACHINES\\M2DISC.CFG"));
}

TEST_F(StateFiles, AWriteCutShortByAFullDiskLeavesTheOldFileReadable) {
  SetLiveState();
  game.MachineStateFile(false);
  // The next write runs out of space in the middle of its temporary file.
  Machine.Credit = 1;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 40;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  game.MachineStateFile(false);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  // No temporary file is left behind, and the previous state reads back whole.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "MACHINES")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  Machine.Credit = 0;
  game.MachineStateFile(true);
  EXPECT_EQ(Machine.Credit, 4321);
  EXPECT_EQ(Machine.JackpotPot, 880);

  // A machine folder that is gone: the write is reported, nothing crashes.
  std::filesystem::remove_all(dir.Path() / "MACHINES");
  game.MachineStateFile(false);
  EXPECT_FALSE(plat::FileExists("MACHINES\\M1REEL.CFG"));
}

TEST_F(StateFiles, ReelHiscoreKeepsTheMoneyAndItsDate) {
  std::string text;
  game.HiscoreFile(true, text);
  EXPECT_EQ(text, "$0.00 / --.--.--");
  MoneyHiscore = 1205;
  NewMoneyHiscore = 0;
  game.HiscoreFile(false, text);  // no new hiscore: nothing written
  EXPECT_FALSE(plat::FileExists("MACHINES\\M1REEL.SHI"));
  NewMoneyHiscore = 1;
  game.HiscoreFile(false, text);
  EXPECT_EQ(text, "$12.05 / --.--.--");
  const plat::StringList stored = Stored("MACHINES\\M1REEL.SHI");
  ASSERT_EQ(stored.Count(), 2);
  EXPECT_EQ(stored[0], "1205");
  EXPECT_EQ(stored[1], plat::ShortDateToday());
  MoneyHiscore = 0;
  game.HiscoreFile(true, text);
  EXPECT_EQ(MoneyHiscore, 1205);
  EXPECT_EQ(text, "$12.05 / " + plat::ShortDateToday());
  // A loss shows its amount; a damaged line gives 0.
  for (auto [line, want] : {std::pair{"-307", "$3.07 / 01.02.03"}, {"twelve", "$0.00 / 01.02.03"}}) {
    Put("MACHINES\\M1REEL.SHI", {line, "01.02.03"});
    game.HiscoreFile(true, text);
    EXPECT_EQ(text, want);
  }
  NewMoneyHiscore = 0;
}

TEST_F(StateFiles, DiscHiscoreKeepsTheCompetitionAndShowsItsPoints) {
  Select(kDisc);
  Machine.CreditLimit = 50;
  std::string text;
  HiscorePoints = 77;
  game.HiscoreFile(true, text);
  EXPECT_EQ(text, "0 / --.--.--");
  EXPECT_EQ(HiscorePoints, 0);
  HiscorePoints = 900;
  NewCompetitionHiscore = 1;
  CompetitionGame = 31;
  CompetitionCredit = 7000;  // above the limit of 5000 cents
  CompetitionPoints = 1234;
  game.HiscoreFile(false, text);
  EXPECT_EQ(CompetitionCredit, 5000);
  EXPECT_EQ(text, "900 / --.--.--");  // the points read before
  game.HiscoreFile(true, text);
  EXPECT_EQ(HiscoreGames, 31);
  EXPECT_EQ(HiscoreCredit, 5000);
  EXPECT_EQ(HiscorePoints, 1234);
  EXPECT_EQ(text, "1234 / " + plat::ShortDateToday());
  // Fields beyond their width are clamped, text gives 0, a short file has no date.
  Put("MACHINES\\M2DISC.HI", {"99999", "much", "-3"});
  game.HiscoreFile(true, text);
  EXPECT_EQ(HiscoreGames, 65535);
  EXPECT_EQ(HiscoreCredit, 0);
  EXPECT_EQ(HiscorePoints, 0);
  EXPECT_EQ(text, "0 / --.--.--");
  NewCompetitionHiscore = 0;
}

// A state or hiscore file that is there but cannot be read (a read error, or a folder in its
// place) gives the defaults, is reported once by name however often it is read, and is not
// written over at the end of a game: what it holds is not replaced by defaults.
TEST_F(StateFiles, AFileThatCannotBeReadIsReportedOnceAndKept) {
  struct Case {
    const char* what;
    int machine;
    const char* file;  // under MACHINES
    bool folder;       // a folder in its place, else a read error on a good file
    std::vector<std::string> good;
    void (*read)(TMainGame&);
    void (*write)(TMainGame&);
  };
  auto readState = [](TMainGame& g) { g.MachineStateFile(true); };
  auto writeState = [](TMainGame& g) {
    SetLiveState();
    g.MachineStateFile(false);
  };
  auto readHiscore = [](TMainGame& g) {
    std::string t;
    g.HiscoreFile(true, t);
  };
  auto writeHiscore = [](TMainGame& g) {
    std::string t;
    NewMoneyHiscore = NewCompetitionHiscore = 1;
    MoneyHiscore = CompetitionPoints = 999;
    g.HiscoreFile(false, t);
    NewMoneyHiscore = NewCompetitionHiscore = 0;
  };
  const Case cases[] = {
      {"state file, read error", kReel, "M1REEL.CFG", false, GoodState(0), readState, writeState},
      {"state file, folder", kDisc, "M2DISC.CFG", true, {}, readState, writeState},
      {"reel hiscore, read error", kReel, "M1REEL.SHI", false, {"1205", "01.02.03"}, readHiscore, writeHiscore},
      {"disc hiscore, folder", kDisc, "M2DISC.HI", true, {}, readHiscore, writeHiscore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.machine);
    const std::string path = std::string("MACHINES\\") + c.file;
    const std::filesystem::path disk = dir.Path() / "MACHINES" / c.file;
    if (c.folder) {
      std::filesystem::create_directory(disk);
      kktest::WriteDiskFile(disk / "inside", "kept");
    } else {
      Put(path, c.good);
      plat::SetReadErrorForTests(path);
    }
    const std::string before = c.folder ? "" : kktest::ReadDiskFile(disk);
    testing::internal::CaptureStderr();
    c.read(game);
    EXPECT_EQ(Machine.Credit, 0) << "the defaults";
    c.read(game);  // the machine choice reads it again
    c.write(game);
    const std::string said = testing::internal::GetCapturedStderr();
    plat::SetReadErrorForTests("");
    size_t told = 0;
    for (size_t at = said.find("cannot be read"); at != std::string::npos; at = said.find("cannot be read", at + 1))
      ++told;
    EXPECT_EQ(told, 1u) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_EQ(said.find("could not be saved"), std::string::npos) << said;
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(disk));
      EXPECT_EQ(kktest::ReadDiskFile(disk / "inside"), "kept");
      std::filesystem::remove_all(disk);
    } else {
      EXPECT_TRUE(kktest::ReadDiskFile(disk) == before) << "the file is byte for byte as it was";
    }
  }

  // Once the file reads again it is taken and written as before.
  Select(kReel);
  game.MachineStateFile(true);
  EXPECT_EQ(Machine.Credit, 1234);
  SetLiveState();
  game.MachineStateFile(false);
  EXPECT_EQ(Stored("MACHINES\\M1REEL.CFG")[0], "4321");
}
