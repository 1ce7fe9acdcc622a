// The machine definition reader: the seven generated demo machines read back, the
// edge cases of the line layout, and malformed files.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "datagen/machine_source.h"
#include "framework/u_Encrypt.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace m = dg::machine;

namespace {

const std::string kMachines = std::string(KK_SOURCE_DIR) + "/data/machines";

// Loads the readable source of a demo machine from the source tree. A test can change single keys
// of the result with Set or Erase before LinesOf turns it into file lines.
m::Source Demo(const std::string& name) { return m::Load(kMachines + "/" + name + ".machine"); }

plat::StringList LinesOf(const m::Source& src) {
  plat::StringList l;
  for (const auto& s : m::Emit(src).lines) l.Add(s);
  return l;
}
plat::StringList LinesOf(const std::string& name) { return LinesOf(Demo(name)); }

// The reader writes into global records, and by design some fields keep what the machine before
// left there. Without this reset a value from an earlier test or pass could satisfy a check
// although the reader never stored it.
void ResetRecords() {
  Machine = TMachineState{};
  Extra = TExtra{};
  for (auto& b : ReelBounce) b = TReelBounce{};
  Nudge = TNudgeState{};
  MachineSounds = TMachineSounds{};
  TextureMipLevels[0] = TextureMipLevels[1] = 0;
  CameraSettings = TCameraSettings{};
  SceneLight = TSceneLight{};
}

class MachineFile : public ::testing::Test {
 protected:
  void SetUp() override { ResetRecords(); }
  void TearDown() override { ResetRecords(); }

  // Feeds the lines straight to the reader. The file name is only there for the error messages,
  // which the malformed-file test compares; no such file is opened.
  bool Read(const plat::StringList& lines) { return text_.ReadMachineLines(lines, "Machines\\TEST.txt", title_); }
  void Patch(plat::StringList& lines, int line, const std::string& text) { lines[line - 1] = text; }

  TMenuText text_;
  std::string title_;
};

template <typename T>
std::vector<uint8_t> Bytes(const T& v) {
  // A raw byte image lets a whole record be compared in one step, padding included. This suits
  // only types that may be copied byte by byte; Extra holds vectors, whose bytes are pointers, so
  // its contents are compared separately.
  std::vector<uint8_t> b(sizeof(T));
  std::memcpy(b.data(), &v, sizeof(T));
  return b;
}

}  // namespace

// Every demo machine as the build generated it into DATAS: read through the cipher by
// its list entry, it yields what its source says.
TEST_F(MachineFile, DemoMachinesReadBackFromDatas) {
  // One row per demo machine, in the order of the sorted file list. A type of 3 or more is a reel
  // machine. The field startOrExtra is checked against the start button for reel machines and
  // against the extra button for the others.
  struct Expect {
    const char* name;
    const char* title;
    int type, reels, discs, cylinders, ladderLamps, chaseFields, buttons, jackpotDigits;
    bool twoRisk, startOrExtra;
  };
  const Expect table[] = {
      {"M1REEL3", "M1 REEL 3", 3, 3, 3, 0, 8, 0, 3, 4, true, true},
      {"M2REEL4", "M2 REEL 4", 3, 4, 3, 0, 0, 0, 4, 0, false, false},
      {"M3REEL5", "M3 REEL 5", 3, 5, 3, 0, 10, 0, 5, 3, false, true},
      {"M4DISC3", "M4 DISC 3", 0, 0, 3, 0, 16, 6, 2, 0, false, true},
      {"M5CYL3", "M5 CYLINDER 3", 1, 0, 3, 1, 20, 8, 3, 0, false, true},
      {"M6CYL5", "M6 CYLINDER 5", 2, 0, 5, 1, 20, 8, 1, 0, false, true},
      {"M7DISC1", "M7 DISC 1", 1, 0, 1, 0, 0, 0, 1, 0, false, false},
  };
  // The files are found relative to the current folder, so the test moves into the generated one
  // and goes back at the end.
  const std::string here = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(KK_DATAS_DIR));
  plat::StringList list;
  TEncrypt().ListFiles("Machines\\*.txt", list);
  // Sorting makes list index i agree with row i of the table; the order in which a folder is
  // listed is not something to rely on.
  list.Sort();
  ASSERT_EQ(list.Count(), 7);
  plat::StringList* savedList = MachineList;
  // The global points at a list local to this test, so the earlier pointer has to be put back
  // before the test ends.
  MachineList = &list;
  BaseSeed = FixedBaseSeed;
  for (int i = 0; i < 7; ++i) {
    const Expect& e = table[i];
    SCOPED_TRACE(e.name);
    // Clears what the previous machine left, so each machine is checked on the values of its own
    // file.
    ResetRecords();
    ASSERT_EQ(list[i], std::string(e.name) + ".txt");
    MachineIndex = static_cast<uint8_t>(i);
    std::string title;
    // Asking for text 102 has the side effect the test needs: it reads the selected machine's file
    // into the global records and returns the title.
    text_.GetValueText(102, title);
    EXPECT_EQ(MachineFileError, "");
    EXPECT_EQ(title, e.title);
    const m::Source src = Demo(e.name);
    const bool reel = e.type >= 3;
    EXPECT_EQ(Machine.MachineType, e.type);
    EXPECT_EQ(Machine.IsReelMachine, reel ? 1 : 0);
    EXPECT_EQ(Machine.ReelCount, e.reels);
    EXPECT_EQ(Machine.DiscCount, e.discs);
    EXPECT_EQ(Machine.CylinderReels, e.cylinders);
    EXPECT_EQ(Machine.LadderLampCount, e.ladderLamps);
    EXPECT_EQ(Machine.ChaseFieldCount, e.chaseFields);
    EXPECT_EQ(Machine.ButtonCount, e.buttons);
    EXPECT_EQ(Machine.JackpotDigits, e.jackpotDigits);
    EXPECT_EQ(Machine.TwoRiskButtons, e.twoRisk ? 1 : 0);
    EXPECT_EQ(reel ? Machine.HasStartButton : Machine.HasExtraButton, e.startOrExtra ? 1 : 0);
    EXPECT_EQ(reel ? Machine.HasExtraButton : Machine.HasStartButton, 0);  // each family sets only its own
    // Raw values against the source.
    EXPECT_FLOAT_EQ(Machine.ReelStepAngle[1], 360.0f / static_cast<float>(src.Int("symbols_reel1")));
    for (int p = 0; p < 24; ++p) EXPECT_EQ(Machine.ReelStrip[2][p], static_cast<uint32_t>(src.Int("strip2", p)));
    for (int j = 0; j < 24; ++j) EXPECT_EQ(Machine.RiskLadder[j], src.Int("risk_ladder", j));
    for (int b = 0; b < 9; ++b) EXPECT_FLOAT_EQ(Machine.ButtonY[b], static_cast<float>(src.Num("buttons", b, 1)));
    // The position of the extra digit is not in the file. It continues the spacing of digits 2 and
    // 3, which is 2 * X3 - X2: 10 and 14 would give 18.
    EXPECT_FLOAT_EQ(Machine.ExtraDigitX,
                    static_cast<float>(2 * src.Num("digits", 3, 0) - src.Num("digits", 2, 0)));
    // The record holds a minimum and a range, not two limits, both times 10. Limits of -15 and 15
    // would give a range of 30 and thus 300 here.
    EXPECT_EQ(Machine.TrayArea[1], (src.Int("tray_x_max") - src.Int("tray_x_min")) * 10);
    EXPECT_EQ(Nudge.MaxNudges, src.Int("max_nudges"));
    EXPECT_FLOAT_EQ(CameraSettings.MaxDistance, static_cast<float>(src.Num("max_distance")));
    EXPECT_FLOAT_EQ(SceneLight.Diffuse.g, static_cast<float>(src.Num("diffuse")));
    EXPECT_EQ(Extra.ValueCount, src.Count("extra_values"));
    ASSERT_EQ(Extra.Values.size(), src.Count("extra_values"));
    // back() on an empty vector is undefined, so a machine without extra values is checked by the
    // count alone.
    if (!Extra.Values.empty()) {
      EXPECT_FLOAT_EQ(Extra.Values.back(), static_cast<float>(src.Num("extra_values", Extra.Values.size() - 1)));
    }
    if (src.Count("event_sounds") > 0) {
      EXPECT_EQ(MachineSounds.EventSounds[35], src.Int("event_sounds", 35));
    }
    EXPECT_FLOAT_EQ(Machine.RiskLampAtlas[0], static_cast<float>(src.Num("risk_lamp_atlas", 0)));
  }
  // A few values particular to one machine each.
  EXPECT_EQ(Nudge.MaxNudges, 0);  // M7 read last
  EXPECT_EQ(Machine.SpecialCounterIsDrum, 1);
  EXPECT_EQ(Machine.ReelStartInterval, 0);
  // From here on the records are not reset between reads. Each block therefore checks only after
  // its own machine has been read over the one before.
  MachineIndex = 0;  // M1: hold rules "10100", two risk buttons inverted
  text_.GetValueText(102, title_);
  EXPECT_EQ(Machine.HoldsAllClearRule, 1);
  EXPECT_EQ(Machine.HoldOffOnWin, 0);
  EXPECT_EQ(Machine.HoldOfferRule, 1);
  EXPECT_EQ(Machine.HoldKeepOnBetChange, 0);
  EXPECT_EQ(Machine.RiskButtonsInverted, 1);
  EXPECT_EQ(Machine.ReelStartInterval, 200);
  MachineIndex = 3;  // M4: both toggles, rule 1, the counter with its third digit
  text_.GetValueText(102, title_);
  EXPECT_EQ(Machine.OffersAutoStop + Machine.OffersAutoRisk, 2);
  EXPECT_EQ(Machine.SpecialGameRule1, 1);
  EXPECT_EQ(Machine.SpecialGameRule2, 0);
  EXPECT_EQ(Machine.CounterDisplay, 1);
  EXPECT_EQ(Machine.ThirdCounterDigit, 1);
  EXPECT_EQ(Machine.ExtraButtonOption, 7);
  EXPECT_EQ(Machine.StopDelayMin, 150);
  // This array is indexed by the code itself: the first value of the line group belongs to code
  // 91. The symbol bonus works the same way with 92 as its first index, so index 99 is its eighth
  // value.
  EXPECT_EQ(Machine.PayoutCodeValue[91], 2);
  EXPECT_EQ(Machine.SymbolBonus[99], 20);
  EXPECT_EQ(Machine.SpecialEntries[3], -400506);
  EXPECT_EQ(Machine.LampFieldMesh[13], 2);
  MachineIndex = 4;  // M5: risk toggle only, rule 2
  text_.GetValueText(102, title_);
  EXPECT_EQ(Machine.OffersAutoStop, 0);
  EXPECT_EQ(Machine.OffersAutoRisk, 1);
  EXPECT_EQ(Machine.SpecialGameRule2, 1);
  EXPECT_EQ(Machine.FirstDiscToStart, 2);
  MachineIndex = 1;  // M2: weights 12, 6, 3, 1 stored as running sums
  text_.GetValueText(102, title_);
  EXPECT_EQ(std::vector<int32_t>(Nudge.Weights, Nudge.Weights + 4), (std::vector<int32_t>{12, 18, 21, 22}));
  EXPECT_EQ(Nudge.StepTime, 120);
  EXPECT_EQ(Machine.NeutralPicture, 1);
  MachineIndex = 2;  // M3: one bet level, the hundreds digit only; line 23 overruled
  text_.GetValueText(102, title_);
  EXPECT_EQ(Machine.StakeDigitsLow, 0);
  EXPECT_EQ(Machine.StakeDigitsHigh, 1);
  EXPECT_EQ(Machine.BetLevel, 4);
  EXPECT_EQ(Machine.RiskLadderOption, 0);
  EXPECT_EQ(Nudge.AutoEndOnWin, 1);
  MachineIndex = 5;  // M6
  text_.GetValueText(102, title_);
  EXPECT_FLOAT_EQ(Machine.ReelTilt, 4.712389f);
  EXPECT_EQ(Machine.CashOutAmount, -20);
  EXPECT_EQ(Machine.SpecialPhaseThreshold, 60);
  EXPECT_EQ(Extra.Kind, 3);
  MachineList = savedList;
  MachineIndex = 0;
  plat::SetCurrentDir(here);
}

TEST_F(MachineFile, ReadingTwiceGivesTheSameRecord) {
  const plat::StringList lines = LinesOf("M6CYL5");
  // The second read below runs over the filled records without a reset. It would show any value
  // that is added to instead of set, such as running sums that start from their old contents.
  ASSERT_TRUE(Read(lines));
  const auto machine = Bytes(Machine), nudge = Bytes(Nudge), sounds = Bytes(MachineSounds),
             bounce = Bytes(ReelBounce), light = Bytes(SceneLight), camera = Bytes(CameraSettings);
  const std::vector<float> values = Extra.Values;
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Bytes(Machine), machine);
  EXPECT_EQ(Bytes(Nudge), nudge);
  EXPECT_EQ(Bytes(MachineSounds), sounds);
  EXPECT_EQ(Bytes(ReelBounce), bounce);
  EXPECT_EQ(Bytes(SceneLight), light);
  EXPECT_EQ(Bytes(CameraSettings), camera);
  // Extra is compared by its values because its vectors' own bytes hold addresses.
  EXPECT_EQ(Extra.Values, values);
  EXPECT_EQ(title_, "M6 CYLINDER 5");
}

TEST_F(MachineFile, NudgeBlockSetsTheAnchor) {
  // No nudges: the light direction is line 790. Two nudges: 801, the weights summed.
  m::Source s = Demo("M2REEL4");
  s.Set("light_direction", "1.5 2.5 3.5");
  s.Set("max_nudges", "2");
  // There is one more entry than the greatest number of nudges, since the entries run from 0 up to
  // that number: two nudges need three positions and three weights.
  s.Set("nudge_buttons", "1 2 3, 4 5 6, 7 8 9");
  s.Set("nudge_weights", "0, 5, 3");
  s.Set("nudge_step_time", "-40");
  plat::StringList lines = LinesOf(s);
  // First makes sure that the emitted lines have the expected layout. The block for two nudges
  // pushes the light direction 11 lines down, from 790 to 801, and what follows it moves along.
  ASSERT_EQ(lines[801 - 1], "1.5");
  ASSERT_TRUE(Read(lines));
  EXPECT_FLOAT_EQ(SceneLight.Direction.x, 1.5f);
  EXPECT_FLOAT_EQ(SceneLight.Direction.z, 3.5f);
  // The weights 0, 5, 3 become 0, 0 + 5 = 5 and 5 + 3 = 8, so the last entry is the total.
  EXPECT_EQ(std::vector<int32_t>(Nudge.Weights, Nudge.Weights + 3), (std::vector<int32_t>{0, 5, 8}));
  EXPECT_FLOAT_EQ(Nudge.ButtonPosZ[2], 9.0f);
  EXPECT_EQ(Nudge.StepTime, -40);

  s.Set("max_nudges", "0");
  for (const char* k : {"nudge_buttons", "nudge_weights", "nudge_step_time", "nudge_auto_end"}) s.Erase(k);
  lines = LinesOf(s);
  ASSERT_EQ(lines[790 - 1], "1.5");
  Patch(lines, 785, "not read");  // lines 785-789 are skipped without nudges
  ResetRecords();
  ASSERT_TRUE(Read(lines)) << MachineFileError;
  EXPECT_FLOAT_EQ(SceneLight.Direction.y, 2.5f);
  EXPECT_EQ(Nudge.MaxNudges, 0);
}

TEST_F(MachineFile, LadderLayoutByLine148) {
  // "0": sixteen lamps with their own Z; lamps 16..23 keep what they held.
  Machine.LadderLampX[20] = 7;
  ASSERT_TRUE(Read(LinesOf("M4DISC3")));
  EXPECT_EQ(Machine.LadderLampCount, 16);
  EXPECT_FLOAT_EQ(Machine.LadderLampZ[15], -23.0f);
  EXPECT_FLOAT_EQ(Machine.LadderLampY[15], 100.0f);
  EXPECT_FLOAT_EQ(Machine.LadderLampX[20], 7.0f);
  // A lamp counts while any of its coordinates is not 0.
  plat::StringList lines = LinesOf("M4DISC3");
  Patch(lines, 149, "0");  // lamp 0: X 0, Y and Z stay
  Patch(lines, 149 + 3, "0");  // lamp 1: X, Y 0, Z stays
  Patch(lines, 150 + 3, "0");
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.LadderLampCount, 16);
  Patch(lines, 151 + 3, "0.0");  // lamp 1 now all zero
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.LadderLampCount, 15);
  // A zero with a decimal point is a common Z: 24 pairs.
  m::Source s = Demo("M5CYL3");
  s.Set("ladder_z", "0.0");
  ASSERT_TRUE(Read(LinesOf(s)));
  EXPECT_EQ(Machine.LadderLampCount, 20);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(Machine.LadderLampZ[i], 0.0f);
  EXPECT_FLOAT_EQ(Machine.LadderLampX[20], 0.0f);
  EXPECT_FLOAT_EQ(Machine.LadderLampY[19], 100.0f);
  lines = LinesOf("M5CYL3");  // Z -23.0 for all
  Patch(lines, 149 + 2 * 3, "0");  // lamp 3: X 0, Y stays
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.LadderLampCount, 20);
  Patch(lines, 150 + 2 * 3, "0");  // Z alone does not count in this layout
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.LadderLampCount, 19);
}

TEST_F(MachineFile, CabinetCodes) {
  struct Case {
    char code;
    int cylinders, discs;
    float tilt;
  };
  const Case cases[] = {{'0', 0, 3, 0}, {'1', 1, 3, 0}, {'2', 1, 5, 4.712389f},
                        {'3', 1, 1, 4.712389f}, {'4', 0, 1, 0}, {'5', 1, 5, 4.712389f}};
  plat::StringList lines = LinesOf("M4DISC3");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The second character is the stop order; "0" leaves it off in each of these cases.
    Patch(lines, 5, std::string(1, c.code) + "0");
    ASSERT_TRUE(Read(lines));
    EXPECT_EQ(Machine.CylinderReels, c.cylinders);
    EXPECT_EQ(Machine.DiscCount, c.discs);
    EXPECT_EQ(Machine.ReelTilt, c.tilt);
    EXPECT_EQ(Machine.DiscStopOrder, 0);
  }
  // Code 7 keeps what the machine before left (here code 3), the second character still counts.
  Patch(lines, 5, "3x");
  ASSERT_TRUE(Read(lines));
  Patch(lines, 5, "7x");
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.CylinderReels, 1);
  EXPECT_EQ(Machine.DiscCount, 1);
  EXPECT_EQ(Machine.ReelTilt, 4.712389f);
  // The "x" in second place switches the stop order on, so the character is read even when the
  // first one is a code that changes nothing.
  EXPECT_EQ(Machine.DiscStopOrder, 1);
}

TEST_F(MachineFile, ExtraButtonOptionOnlyForModeOne) {
  plat::StringList lines = LinesOf("M5CYL3");
  Machine.ExtraButtonOption = 5;
  for (const char* mode : {"0", "2"}) {
    Patch(lines, 17, mode);
    ASSERT_TRUE(Read(lines));
    EXPECT_EQ(Machine.ExtraButtonOption, 5) << mode;
  }
  Patch(lines, 17, "1");
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.ExtraButtonOption, 7);
  EXPECT_EQ(Machine.ExtraButtonMode, 1);
}

TEST_F(MachineFile, BetLevelsOfReelMachines) {
  plat::StringList lines = LinesOf("M3REEL5");
  // Four characters describe levels 1 to 4 only. Levels 5 to 8 keep what the record held, and the
  // loop below leaves just level 6 switched on, so the levels offered after the read are 2, 3 and
  // 6.
  Patch(lines, 107, "0110");
  for (int k = 5; k <= 8; ++k) Machine.BetLevels[k] = k == 6;
  Machine.BetLevel = 1;
  Machine.PrevBetLevel = 1;
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.BetLevels[1], 0);
  EXPECT_EQ(Machine.BetLevels[2], 1);
  EXPECT_EQ(Machine.BetLevels[3], 1);
  EXPECT_EQ(Machine.BetLevels[4], 0);
  EXPECT_EQ(Machine.BetLevels[6], 1);  // beyond the line: kept
  EXPECT_EQ(Machine.BetLevels[7], 0);
  EXPECT_EQ(Machine.StakeDigitsLow, 1);
  EXPECT_EQ(Machine.StakeDigitsHigh, 1);  // from the kept level 6
  // Level 1 is not offered any more, so the current and the previous level both move to the lowest
  // one offered, which is 2.
  EXPECT_EQ(Machine.BetLevel, 2);
  EXPECT_EQ(Machine.PrevBetLevel, 2);
  // An offered level stays, and so does the previous one.
  Machine.BetLevel = 3;
  // The previous level is left alone as long as the current one is offered; 6 stays here although
  // the line itself does not mention it.
  Machine.PrevBetLevel = 6;
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.BetLevel, 3);
  EXPECT_EQ(Machine.PrevBetLevel, 6);
  // A stored level beyond the eight falls back like one that is not offered.
  Machine.BetLevel = 9;
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.BetLevel, 2);
  // The reel machine clears the stop delays; a disc machine afterwards keeps the bet
  // levels and clears the neutral picture.
  EXPECT_EQ(Machine.StopDelayMax, 0);
  ASSERT_TRUE(Read(LinesOf("M2REEL4")));
  EXPECT_EQ(Machine.NeutralPicture, 1);
  ASSERT_TRUE(Read(LinesOf("M7DISC1")));
  EXPECT_EQ(Machine.NeutralPicture, 0);
  EXPECT_EQ(Machine.StopDelayMax, 500);
  // The last character of M2's line set level 8, and the disc machine read after it did not touch
  // the levels.
  EXPECT_EQ(Machine.BetLevels[8], 1);  // M2's "11011101"
  EXPECT_EQ(Machine.StakeDigitsHigh, 1);
}

TEST_F(MachineFile, SoundListsAndRiskLadderOption) {
  // Empty lists put P at N + 26; entries the lists do not cover keep their values.
  m::Source s = Demo("M4DISC3");
  // With all three lists empty only their fixed lines remain, and P, the start of the sound waits,
  // lies at 790 + 26 = 816. Longer lists push P and what follows further down.
  for (const char* k : {"event_sounds", "sound_list2", "sound_list3"}) s.Set(k, "");
  s.Set("win_sound_waits", "11, 22, 33, 44");
  s.Set("early_risk_ladder_option", "1");
  s.Set("risk_ladder_option", "0");
  // Markers in entries that an empty list does not reach; they must still be there after the read.
  MachineSounds.EventSounds[0] = 99;
  MachineSounds.List3[24] = 98;
  plat::StringList lines = LinesOf(s);
  ASSERT_EQ(lines[790 + 26 - 1], "11");
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(MachineSounds.Waits[0], 11);
  EXPECT_EQ(MachineSounds.Waits[3], 44);
  EXPECT_EQ(MachineSounds.EventSounds[0], 99);
  EXPECT_EQ(MachineSounds.List3[24], 98);
  EXPECT_EQ(Machine.RiskLadderOption, 0);
  // Line N + 12 decides either way.
  Patch(lines, 23, "False");
  Patch(lines, 790 + 12, "TRUE");
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.RiskLadderOption, 1);
}

TEST_F(MachineFile, DerivedValues) {
  plat::StringList lines = LinesOf("M1REEL3");
  // Twenty symbols on the reels give a step of 360 / 20 = 18 degrees.
  Patch(lines, 11, "20");
  Patch(lines, 373 + 2 * 2, "10");  // DigitX[2]
  Patch(lines, 373 + 2 * 3, "14");  // DigitX[3]
  // The camera distance is not a value of the file but is held within the machine's limits after
  // the read: 500 comes down to 300, and the 10 set further below goes up to 150.
  CameraSettings.Distance = 500;
  ASSERT_TRUE(Read(lines));
  EXPECT_FLOAT_EQ(Machine.ReelStepAngle[4], 18.0f);
  EXPECT_FLOAT_EQ(Machine.ExtraDigitX, 18.0f);
  EXPECT_FLOAT_EQ(CameraSettings.Distance, 300.0f);
  EXPECT_EQ(Machine.ButtonCount, 3);  // line 10 says 1; the reel machine counts its places
  // Two pairs of minimum and range, each times 10, followed by two heights taken as they are: -150
  // and 300 come from limits of -15 and 15, and -380 and 80 from -38 and -30.
  const int16_t tray[6] = {-150, 300, -380, 80, -88, -100};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Machine.TrayArea[i], tray[i]) << i;
  // Bounce records 3 and 4 repeat 0 and 1; the running parts start at rest.
  EXPECT_EQ(Bytes(ReelBounce[3]), Bytes(ReelBounce[0]));
  EXPECT_EQ(Bytes(ReelBounce[4]), Bytes(ReelBounce[1]));
  EXPECT_EQ(ReelBounce[2].Direction, 1);
  EXPECT_EQ(ReelBounce[2].KeepSign, 1);  // "True"
  struct Jackpot {
    const char* text;
    int digits;
  };
  // The number of digits follows the written length of the value and not its size: "2500" gives 4,
  // "-50" gives 3 because the sign takes a place, and "0" gives none.
  for (const Jackpot& j : {Jackpot{"0", 0}, Jackpot{"2500", 4}, Jackpot{"-50", 3}}) {
    Patch(lines, 34, j.text);
    ASSERT_TRUE(Read(lines));
    EXPECT_EQ(Machine.JackpotDigits, j.digits) << j.text;
  }
  CameraSettings.Distance = 10;
  ASSERT_TRUE(Read(lines));
  EXPECT_FLOAT_EQ(CameraSettings.Distance, 150.0f);
  // The reel angle offset in radians is the float nearest to degrees x pi / 180.
  struct Offset {
    const char* text;
    float radians;
  };
  for (const Offset& o : {Offset{"90", 1.57079637f}, Offset{"-359.9", -6.28143978f}, Offset{"12.35", 0.215548158f},
                          Offset{"45.5", 0.794124782f}}) {
    Patch(lines, 110, o.text);
    ASSERT_TRUE(Read(lines));
    // Compared exactly and not with a tolerance, so a change in how the conversion rounds shows up
    // even in the last bit.
    EXPECT_EQ(Machine.ReelAngleOffset, o.radians) << o.text;
  }
  // The extra arrays follow their counts; entries within the new length stay.
  Extra.Counters = {5, 6, 7, 8};
  // The counters shrink to the count in the file and keep their first entries: four become 5, 6, 7
  // here, and the next machine with a count of one leaves just the 5. There is no reset in
  // between.
  ASSERT_TRUE(Read(LinesOf("M5CYL3")));
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{5, 6, 7}));
  ASSERT_TRUE(Read(LinesOf("M6CYL5")));
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{5}));
  EXPECT_EQ(Extra.Values.size(), 11u);
}

TEST_F(MachineFile, CommaIsNoDecimalSeparatorWhateverTheLocale) {
  // A null locale only asks for the current one. The answer is copied into a string because the
  // next setlocale call may overwrite the text behind the pointer.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // Returns null and changes nothing when the locale is not installed; the checks then run in the
  // locale already set, and the log says so.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  plat::StringList lines = LinesOf("M1REEL3");
  // Under a German locale the C library's own number functions would take this for -22.5. The
  // reader must refuse it, and must still accept the decimal point in the same line.
  Patch(lines, 405, "-22,5");
  EXPECT_FALSE(Read(lines));
  EXPECT_NE(MachineFileError.find("line 405"), std::string::npos) << MachineFileError;
  Patch(lines, 405, "-22.5");
  EXPECT_TRUE(Read(lines)) << MachineFileError;
  EXPECT_FLOAT_EQ(Machine.GlassZ, -22.5f);
  // The locale belongs to the whole process, so tests that run later would inherit the German one.
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!german) GTEST_LOG_(INFO) << "no German locale here; checked in the C locale only";
}

TEST_F(MachineFile, MalformedFilesStopAtTheFaultyLine) {
  struct Case {
    int line;
    const char* text;  // nullptr: cut the file before this line
  };
  // Each entry spoils one line of a good M1 file, so a new limit in the reader should get its row
  // here. For the tray, -4000 fits 16 bits itself, but ten times that is -40000, below the minimum
  // of -32768. The last two lines are counted from N and P, which are 790 and 816 for this
  // machine.
  const Case cases[] = {
      {601, nullptr},   // a missing line
      {11, "0"},        // the step angle would divide by it
      {12, "25"},       // beyond the 24 strip positions
      {29, "40000"},    // signed 16 bits
      {52, "abc"},      // text in a number line
      {21, "200"},      // unused, but it must fit
      {4, "1"},         // a character line too short
      {10, "1x001"},    // no digits for the start interval
      {107, "111111111"},
      {108, "1010"},
      {138, "12"},      // no lamp 12 and not 99
      {198, "41"},
      {202, "3"},       // no fourth small-part mesh
      {408, "13"},
      {448, "-1"},      // unsigned 32 bits
      {37, "-4000"},    // the tray area x 10 leaves 16 bits
      {727, "34.0"},    // an integer line
      {784, "16"},
      {810, "37"},      // first sound list count (N = 790)
      {816 + 32, "6"},  // extra mesh count (P = 816)
  };
  const plat::StringList good = LinesOf("M1REEL3");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResetRecords();
    plat::StringList lines = good;
    // Without a text the file is cut from the end until c.line - 1 lines remain, so the named line
    // is the first one missing.
    if (c.text) {
      Patch(lines, c.line, c.text);
    } else {
      while (lines.Count() >= c.line) lines.Delete(lines.Count() - 1);
    }
    EXPECT_FALSE(Read(lines));
    EXPECT_NE(MachineFileError.find("Machines\\TEST.txt, line " + std::to_string(c.line) + ":"), std::string::npos)
        << MachineFileError;
    // A missing line has no text to quote, so the faulty text is looked for only where there is
    // one.
    if (c.text) {
      EXPECT_NE(MachineFileError.find(std::string("\"") + c.text + "\""), std::string::npos);
    }
    EXPECT_EQ(title_, "M1 REEL 3");  // the title is read before any value
  }
  // Values before the faulty line stay, those after it are not read.
  ResetRecords();
  plat::StringList lines = good;
  Patch(lines, 52, "abc");
  // The reader stores as it goes and takes nothing back on failure: the jackpot maximum and the
  // first atlas values are new, while the reel strips still hold their reset value. After a failed
  // read the record is a mixture, and a whole machine must be read before it is used.
  EXPECT_FALSE(Read(lines));
  EXPECT_FLOAT_EQ(Machine.RiskLampAtlas[6], 0.0f);
  EXPECT_FLOAT_EQ(Machine.RiskLampAtlas[2], 0.2f);
  EXPECT_EQ(Machine.JackpotMax, 2500);
  EXPECT_EQ(Machine.RiskBlinkInterval, 0);
  EXPECT_EQ(Machine.ReelStrip[0][0], 0u);
  // An empty file reports line 3; the box goes to stderr in headless runs.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Read(plat::StringList{}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("line 3: the line is missing"), std::string::npos) << err;
  EXPECT_EQ(title_, "");
}

TEST_F(MachineFile, MissingFileOrSelection) {
  plat::StringList* saved = MachineList;
  plat::StringList list{"NOSUCH.txt"};
  MachineList = &list;
  MachineIndex = 0;
  // A text that must not survive: on failure the caller gets an empty title and not the old one.
  std::string s = "old";
  text_.GetValueText(102, s);
  EXPECT_EQ(s, "");
  EXPECT_NE(MachineFileError.find("Machines\\NOSUCH.txt"), std::string::npos) << MachineFileError;
  // Index 1 in a list of one entry and, further below, no list at all must both come back as a
  // failure before the list is accessed.
  MachineIndex = 1;  // beyond the list
  EXPECT_FALSE(text_.ReadMachineFile(s));
  MachineList = nullptr;
  EXPECT_FALSE(text_.ReadMachineFile(s));
  // The list is local to this test, so the global may not keep pointing at it.
  MachineList = saved;
  MachineIndex = 0;
}
