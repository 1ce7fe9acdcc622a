// The machine definition reader: the seven generated demo machines read back, the
// edge cases of the line layout, and malformed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datagen/machines/machine_source.h"
#include "framework/u_Encrypt.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace m = dg::machine;

namespace {

// The tests take their expected values from these readable sources, not from the generated files,
// so a mistake in generating or in reading shows up as a difference.
const std::string kMachines = std::string(KK_SOURCE_DIR) + "/data/machines";

m::Source Demo(const std::string& name) { return m::Load(kMachines + "/" + name + ".machine"); }

// Emits a source as the lines of a definition file, held in memory. Most tests start from such a
// list and change single lines, which avoids the disk and the cipher. The list counts from 0, so
// file line n is entry n - 1.
plat::StringList LinesOf(const m::Source& src) {
  plat::StringList l;
  for (const auto& s : m::Emit(src).lines) l.Add(s);
  return l;
}
plat::StringList LinesOf(const std::string& name) { return LinesOf(Demo(name)); }

// The reader writes into these global records and on purpose leaves some fields as they were, such
// as ladder lamps 16 to 23 or bet levels beyond the line. Without a reset, values from another
// machine would reach the next test. A record that the reader newly fills belongs in this list
// too.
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

  // Hands the lines straight to the parser. The file name is made up and matters only because
  // error messages quote it, and title_ receives the machine's title.
  bool Read(const plat::StringList& lines) { return text_.ReadMachineLines(lines, "Machines\\TEST.txt", title_); }
  // Takes the line number as the file format and the error messages count it, from 1. The line
  // must already exist, since the text is replaced and not inserted.
  void Patch(plat::StringList& lines, int line, const std::string& text) { lines[line - 1] = text; }

  TMenuText text_;
  std::string title_;
};

template <typename T>
std::vector<uint8_t> Bytes(const T& v) {
  // Copies the raw memory so that whole records can be compared without naming each field. This
  // suits only types that may be copied with memcpy, so Extra, which holds vectors, is never
  // passed here and has its vectors compared directly.
  std::vector<uint8_t> b(sizeof(T));
  std::memcpy(b.data(), &v, sizeof(T));
  return b;
}

}  // namespace

// Every demo machine as the build generated it into DATAS: read through the cipher by
// its list entry, it yields what its source says.
TEST_F(MachineFile, DemoMachinesReadBackFromDatas) {
  struct Expect {
    const char* name;
    const char* title;
    // Types 3 and up are the reel family, below that are the disc and cylinder machines. The
    // counts are what the record should hold after reading, so the reel machines list no cylinders
    // but still have 3 discs.
    int type, reels, discs, cylinders, ladderLamps, chaseFields, buttons, jackpotDigits;
    // The last flag has two meanings: the start button for a reel machine and the extra button for
    // the other family. The check below picks the field by type.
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
  // The search pattern and the machine files are given relative to the current folder, so the test
  // moves into the data folder and returns to this one at its end.
  const std::string here = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(KK_DATAS_DIR));
  plat::StringList list;
  TEncrypt().ListFiles("Machines\\*.txt", list);
  // Row i of the table is compared with entry i of the list, so the names have to be in
  // alphabetical order. The name check inside the loop confirms the pairing before any value is
  // compared.
  list.Sort();
  ASSERT_EQ(list.Count(), 7);
  // MachineList is pointed at a local list for the length of the test. The saved pointer has to be
  // put back before that list goes out of scope.
  plat::StringList* savedList = MachineList;
  MachineList = &list;
  BaseSeed = FixedBaseSeed;
  for (int i = 0; i < 7; ++i) {
    const Expect& e = table[i];
    SCOPED_TRACE(e.name);
    // Starts each machine from empty records, so that a value which the reader fails to set cannot
    // pass by being left over from the machine before.
    ResetRecords();
    ASSERT_EQ(list[i], std::string(e.name) + ".txt");
    MachineIndex = static_cast<uint8_t>(i);
    std::string title;
    // Asking for value 102 reads the file of the selected machine into the global records and
    // returns its title. All checks that follow in the loop rest on this one call.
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
    // This digit has no line of its own. It continues the step from digit 2 to digit 3 once more:
    // x3 + (x3 - x2) = 2 * x3 - x2.
    EXPECT_FLOAT_EQ(Machine.ExtraDigitX,
                    static_cast<float>(2 * src.Num("digits", 3, 0) - src.Num("digits", 2, 0)));
    // The tray is kept as minimum and range, both times 10. For M1REEL3, -15 to 15 becomes -150
    // and 300.
    EXPECT_EQ(Machine.TrayArea[1], (src.Int("tray_x_max") - src.Int("tray_x_min")) * 10);
    EXPECT_EQ(Nudge.MaxNudges, src.Int("max_nudges"));
    EXPECT_FLOAT_EQ(CameraSettings.MaxDistance, static_cast<float>(src.Num("max_distance")));
    EXPECT_FLOAT_EQ(SceneLight.Diffuse.g, static_cast<float>(src.Num("diffuse")));
    EXPECT_EQ(Extra.ValueCount, src.Count("extra_values"));
    // This has to be an ASSERT, because the next lines use the length to index the source's last
    // value.
    ASSERT_EQ(Extra.Values.size(), src.Count("extra_values"));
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
  MachineIndex = 0;  // M1: hold rules "10100", two risk buttons inverted
  // Only the side effect matters from here on: each call reads another machine into the records,
  // with no reset in between, and the title is ignored.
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
  // This table and the next are indexed by the code itself and not from 0. The first value in the
  // source lands at 91 here and at 92 for SymbolBonus, so SymbolBonus[99] is the eighth value.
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
  // Each entry adds its own weight to the sum before it: 12, 12 + 6 = 18, 18 + 3 = 21, 21 + 1 =
  // 22. The last entry is thus the total of all weights.
  EXPECT_EQ(std::vector<int32_t>(Nudge.Weights, Nudge.Weights + 4), (std::vector<int32_t>{12, 18, 21, 22}));
  EXPECT_EQ(Nudge.StepTime, 120);
  EXPECT_EQ(Machine.NeutralPicture, 1);
  MachineIndex = 2;  // M3: one bet level, the hundreds digit only; line 23 overruled
  text_.GetValueText(102, title_);
  EXPECT_EQ(Machine.StakeDigitsLow, 0);
  EXPECT_EQ(Machine.StakeDigitsHigh, 1);
  EXPECT_EQ(Machine.BetLevel, 4);
  EXPECT_EQ(Machine.RiskLadderOption, 0);
  EXPECT_EQ(Nudge.AutoEndOnWin, 0);  // its end button is drawn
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
  ASSERT_TRUE(Read(lines));
  // The first result is kept as copies, then the same lines are read over the filled records.
  // Anything the reader adds up or appends, such as the running sums of the weights or the extra
  // values, would come out different if it did not start afresh.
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
  EXPECT_EQ(Extra.Values, values);
  EXPECT_EQ(title_, "M6 CYLINDER 5");
}

TEST_F(MachineFile, NudgeBlockSetsTheAnchor) {
  // No nudges: the light direction is line 790. Two nudges: 801, the weights summed.
  m::Source s = Demo("M2REEL4");
  s.Set("light_direction", "1.5 2.5 3.5");
  // A limit of n nudges needs n + 1 buttons and n + 1 weights, so two nudges come with three of
  // each.
  s.Set("max_nudges", "2");
  s.Set("nudge_buttons", "1 2 3, 4 5 6, 7 8 9");
  // The weights 0, 5, 3 are stored as 0, 5, 8. A first weight of 0 is allowed and keeps its place
  // in the table.
  s.Set("nudge_weights", "0, 5, 3");
  s.Set("nudge_step_time", "-40");
  plat::StringList lines = LinesOf(s);
  ASSERT_EQ(lines[801 - 1], "1.5");
  ASSERT_TRUE(Read(lines));
  EXPECT_FLOAT_EQ(SceneLight.Direction.x, 1.5f);
  EXPECT_FLOAT_EQ(SceneLight.Direction.z, 3.5f);
  EXPECT_EQ(std::vector<int32_t>(Nudge.Weights, Nudge.Weights + 3), (std::vector<int32_t>{0, 5, 8}));
  EXPECT_FLOAT_EQ(Nudge.ButtonPosZ[2], 9.0f);
  EXPECT_EQ(Nudge.StepTime, -40);

  s.Set("max_nudges", "0");
  // These four keys belong to the nudge block, which a machine without nudges does not have, so
  // they are taken out of the source before it is emitted again.
  for (const char* k : {"nudge_buttons", "nudge_weights", "nudge_step_time", "nudge_auto_end"}) s.Erase(k);
  lines = LinesOf(s);
  ASSERT_EQ(lines[790 - 1], "1.5");
  Patch(lines, 785, "not read");  // lines 785-789 are skipped without nudges
  // The first read already left 1.5, 2.5, 3.5 in the light direction. Without this reset the check
  // below would pass even if the second read looked at the wrong lines.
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
  // Lamp 1 is in the middle of the row, and lamps 2 to 15 still count, so the result is 16 - 1 =
  // 15. The number is a count of used lamps, not the position of the last one.
  ASSERT_TRUE(Read(lines));
  EXPECT_EQ(Machine.LadderLampCount, 15);
  // A zero with a decimal point is a common Z: 24 pairs.
  m::Source s = Demo("M5CYL3");
  // The layout depends on the text of the line, not on its value: "0" means that each lamp has its
  // own Z, while "0.0" is a Z of zero shared by all.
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
  // Each row gives the code and the three values it must lead to. Codes 2 and 5 lead to the same
  // values, and none of the three depends on the machine type here, since all rows patch the same
  // disc machine.
  const Case cases[] = {{'0', 0, 3, 0}, {'1', 1, 3, 0}, {'2', 1, 5, 4.712389f},
                        {'3', 1, 1, 4.712389f}, {'4', 0, 1, 0}, {'5', 1, 5, 4.712389f}};
  plat::StringList lines = LinesOf("M4DISC3");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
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
  EXPECT_EQ(Machine.DiscStopOrder, 1);
}

TEST_F(MachineFile, ExtraButtonOptionOnlyForModeOne) {
  plat::StringList lines = LinesOf("M5CYL3");
  // The 5 is a marker. M5CYL3 itself would set 7, so a 5 that survives shows that modes 0 and 2
  // leave the field alone.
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
  // Four characters cover bet levels 1 to 4 and offer levels 2 and 3. Levels 5 to 8 have no
  // character on this line, so the loop below gives them known values, with 6 the only one on.
  Patch(lines, 107, "0110");
  for (int k = 5; k <= 8; ++k) Machine.BetLevels[k] = k == 6;
  // Level 1 is not among the offered levels 2, 3 and 6, so both the current and the previous level
  // must move to 2, the lowest one offered.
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
  EXPECT_EQ(Machine.BetLevel, 2);
  EXPECT_EQ(Machine.PrevBetLevel, 2);
  // An offered level stays, and so does the previous one.
  Machine.BetLevel = 3;
  // Level 6 is not on the line but was kept from before, and that is enough for it to count as
  // offered.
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
  // M2REEL4 gives all eight characters, and the last one turns on level 8. M7DISC1, read after it,
  // has no bet levels of its own and so leaves them, together with the stake digits worked out
  // from them.
  EXPECT_EQ(Machine.BetLevels[8], 1);  // M2's "11011101"
  EXPECT_EQ(Machine.StakeDigitsHigh, 1);
}

TEST_F(MachineFile, SoundListsAndRiskLadderOption) {
  // Empty lists put P at N + 26; entries the lists do not cover keep their values.
  m::Source s = Demo("M4DISC3");
  for (const char* k : {"event_sounds", "sound_list2", "sound_list3"}) s.Set(k, "");
  s.Set("win_sound_waits", "11, 22, 33, 44");
  // The same option is on two lines, 23 and N + 12. The source gives them opposite values so that
  // the result shows which one counts.
  s.Set("early_risk_ladder_option", "1");
  s.Set("risk_ladder_option", "0");
  // 99 and 98 are markers at the first entry of one list and the last checked entry of another. An
  // empty list must not clear either of them.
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
  Patch(lines, 11, "20");
  // With X at 10 for digit 2 and 14 for digit 3, the derived extra digit belongs at 2 * 14 - 10 =
  // 18.
  Patch(lines, 373 + 2 * 2, "10");  // DigitX[2]
  Patch(lines, 373 + 2 * 3, "14");  // DigitX[3]
  // The camera distance is not in the file but must fit its limits after reading: 500 is pulled
  // down to the maximum of 330, and the 10 set further below is raised to the minimum of 150.
  CameraSettings.Distance = 500;
  ASSERT_TRUE(Read(lines));
  EXPECT_FLOAT_EQ(Machine.ReelStepAngle[4], 18.0f);
  EXPECT_FLOAT_EQ(Machine.ExtraDigitX, 18.0f);
  EXPECT_FLOAT_EQ(CameraSettings.Distance, 330.0f);
  EXPECT_EQ(Machine.ButtonCount, 3);  // line 10 says 1; the reel machine counts its places
  // The first four values are minimum and range for X and Z, each times 10. The last two are
  // heights and are taken over without that factor.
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
  // The digits are counted from the number as it is written, sign included: "2500" gives 4 and
  // "-50" gives 3. A jackpot of 0 gives no digits at all.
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
    // Compared for exact equality on purpose. Rounding to float too early in degrees x pi / 180
    // can end one step beside the nearest float, which a tolerant comparison would let through.
    EXPECT_EQ(Machine.ReelAngleOffset, o.radians) << o.text;
  }
  // The extra arrays follow their counts; entries within the new length stay.
  Extra.Counters = {5, 6, 7, 8};
  // The counters held four entries. M5CYL3 asks for three, so the 8 is cut off, and M6CYL5 then
  // asks for one and leaves only the 5.
  ASSERT_TRUE(Read(LinesOf("M5CYL3")));
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{5, 6, 7}));
  ASSERT_TRUE(Read(LinesOf("M6CYL5")));
  EXPECT_EQ(Extra.Counters, (std::vector<uint8_t>{5}));
  EXPECT_EQ(Extra.Values.size(), 11u);
}

TEST_F(MachineFile, CommaIsNoDecimalSeparatorWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The text behind the pointer from setlocale may change with the next call, so it has to be
  // copied before the locale is switched.
  const std::string saved = old ? old : "C";
  // setlocale returns null and changes nothing where this locale is not installed. The test then
  // still runs, and its last line logs that the check was made in the C locale only.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  plat::StringList lines = LinesOf("M1REEL3");
  // Under a German locale, library functions such as strtod take "-22,5" as a number and stop at
  // the point of "-22.5". The reader has to do the opposite in every locale.
  Patch(lines, 405, "-22,5");
  EXPECT_FALSE(Read(lines));
  EXPECT_NE(MachineFileError.find("line 405"), std::string::npos) << MachineFileError;
  Patch(lines, 405, "-22.5");
  EXPECT_TRUE(Read(lines)) << MachineFileError;
  EXPECT_FLOAT_EQ(Machine.GlassZ, -22.5f);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!german) GTEST_LOG_(INFO) << "no German locale here; checked in the C locale only";
}

TEST_F(MachineFile, MalformedFilesStopAtTheFaultyLine) {
  struct Case {
    int line;
    const char* text;  // nullptr: cut the file before this line
  };
  // Each row spoils one line of a good M1REEL3 file. The rows cover limits of the number type,
  // narrower limits of a single field, wrong characters, wrong lengths and a missing line. For the
  // tray row, -4000 x 10 = -40000 lies below the smallest 16-bit value, -32768.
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
    // The records were filled by the case before. Starting from zero keeps the cases independent
    // of their order.
    ResetRecords();
    plat::StringList lines = good;
    if (c.text) {
      Patch(lines, c.line, c.text);
    } else {
      while (lines.Count() >= c.line) lines.Delete(lines.Count() - 1);
    }
    EXPECT_FALSE(Read(lines));
    EXPECT_NE(MachineFileError.find("Machines\\TEST.txt, line " + std::to_string(c.line) + ":"), std::string::npos)
        << MachineFileError;
    if (c.text) {
      EXPECT_NE(MachineFileError.find(std::string("\"") + c.text + "\""), std::string::npos);
    }
    EXPECT_EQ(title_, "M1 REEL 3");  // the title is read before any value
  }
  // Values before the faulty line stay, those after it are not read.
  ResetRecords();
  plat::StringList lines = good;
  Patch(lines, 52, "abc");
  // The reader writes into the global records as it goes and takes nothing back on failure. The
  // records are then a mixture, so a caller has to read a good machine again before using them.
  EXPECT_FALSE(Read(lines));
  EXPECT_FLOAT_EQ(Machine.RiskLampAtlas[6], 0.0f);
  EXPECT_FLOAT_EQ(Machine.RiskLampAtlas[2], 0.2f);
  EXPECT_EQ(Machine.JackpotMax, 2500);
  EXPECT_EQ(Machine.RiskBlinkInterval, 0);
  EXPECT_EQ(Machine.ReelStrip[0][0], 0u);
  // An empty file reports line 3; the box goes to stderr in headless runs.
  testing::internal::CaptureStderr();
  // With no lines at all the reader must report the fault and not index into the list. title_
  // still holds the title from the read before, and the check below shows that it is cleared.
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
  // The old text must be gone after a failed read, so that a caller does not show the title of
  // another machine.
  std::string s = "old";
  text_.GetValueText(102, s);
  EXPECT_EQ(s, "");
  EXPECT_NE(MachineFileError.find("Machines\\NOSUCH.txt"), std::string::npos) << MachineFileError;
  // The list has one entry, so index 1 is the first one outside it. Like the null list below, this
  // must give false and not an access to the list.
  MachineIndex = 1;  // beyond the list
  EXPECT_FALSE(text_.ReadMachineFile(s));
  MachineList = nullptr;
  EXPECT_FALSE(text_.ReadMachineFile(s));
  MachineList = saved;
  MachineIndex = 0;
}

// The line-to-field mapping, pinned key by key: a source in which neighbouring lines
// hold different values is emitted, read, and every schema key compared with the
// record field it lands in. The passes alternate the two families and the ladder
// layout and give each Boolean line a different bit of its running number, so that
// two Boolean lines exchanged differ in at least one pass.
namespace {

// Even passes build a reel machine and odd ones the other family, and pass / 2 is the bit used for
// Booleans. Six passes therefore give each family the bits 0, 1 and 2, which tells apart two
// Booleans whose running numbers differ modulo 8. The pass also serves as cabinet code, which
// covers codes 0 to 5.
constexpr int kPasses = 6;

const char* kBounceKey[3] = {"bounce0_", "bounce1_", "bounce2_"};

// The value itself when all are equal, else NaN, which no comparison accepts.
template <typename... T>
double Same(T... values) {
  // Used where one line feeds several fields: the getter returns the shared value, and one field
  // that differs turns the result into NaN. The final comparison is false for NaN, so the key is
  // reported as wrong.
  const double v[] = {static_cast<double>(values)...};
  for (double x : v)
    if (x != v[0]) return std::nan("");
  return v[0];
}

// Chooses the field for part c of an item. Both values must have the same type, so callers cast
// when they mix types, and each c other than 0 selects the second value.
template <typename T>
double Pick(size_t c, const T& a, const T& b) {
  return c == 0 ? a : b;
}
template <typename T>
double Pick(size_t c, const T& a, const T& b, const T& z) {
  return c == 0 ? a : c == 1 ? b : z;
}

// Compares the text and not the number, as the reader does: "0.0" selects the layout with a common
// Z.
bool Triples(const m::Source& s) { return s.Token("ladder_z") == "0"; }

// Number range of one part, as the source checks it.
std::pair<double, double> PartRange(const m::Field& f, size_t c) {
  double lo = -2147483648.0, hi = 2147483647.0;
  switch (f.parts[c]) {
    case m::Type::U8:
      lo = 0, hi = 255;
      break;
    case m::Type::S8:
      lo = -128, hi = 127;
      break;
    case m::Type::U16:
      lo = 0, hi = 65535;
      break;
    case m::Type::S16:
      lo = -32768, hi = 32767;
      break;
    // Only the lower limit changes. The upper one stays at 2147483647, which is below the type's
    // own maximum.
    case m::Type::U32:
      lo = 0;
      break;
    case m::Type::Digit:
      lo = 0, hi = 9;
      break;
    default:
      break;
  }
  // The limits in the schema describe the first part of an item. They are applied to parts of the
  // same type, while a part of another type keeps just the range of its type.
  if (f.parts[c] == f.parts[0]) lo = std::max(lo, f.min), hi = std::min(hi, f.max);
  return {lo, hi};
}

// One token for running number k: neighbours always differ, Booleans take bit `bit` of k.
std::string Token(const m::Field& f, size_t c, int k, int bit) {
  switch (f.parts[c]) {
    case m::Type::Float:
      // The sign alternates and the size grows with k, so 4 gives 4.25 and 5 gives -5.25. A
      // quarter is exact in binary, so the token itself adds no rounding.
      return std::to_string((k % 2 ? -1 : 1) * (k + 0.25));
    case m::Type::Bool:
    case m::Type::Flag:
      return std::to_string((k >> bit) & 1);
    case m::Type::Interval:
      return std::to_string(20 * (k % 100));
    case m::Type::Levels: {
      std::string s;
      // Builds eight flags from eight successive running numbers. With k = 3 and bit 0 the result
      // is "10101010", and with bit 1 it is "10011001".
      for (int j = 0; j < 8; ++j) s += static_cast<char>('0' + (((k + j) >> bit) & 1));
      return s;
    }
    case m::Type::IntFloat:
      return std::to_string(k * 3 - 500);
    default: {
      auto [lo, hi] = PartRange(f, c);
      const double span = hi - lo + 1;
      // Small ranges wrap around, so k = 300 in a range of 0 to 255 gives 44. Large ranges start
      // at their lower limit, but not below -1000, and rise by 7 for each k, so 16 signed bits
      // with k = 10 give -930.
      const double v = span <= 1000 ? lo + std::fmod(k, span) : std::max(lo, -1000.0) + 7.0 * k;
      return std::to_string(static_cast<int64_t>(v));
    }
  }
}

// Writes the list form of the sources: a blank between the parts of an item and a comma between
// items, so {1, 2} and {3, 4} become "1 2, 3 4".
std::string Join(const std::vector<std::vector<std::string>>& items) {
  std::string s;
  for (const auto& item : items) {
    if (!s.empty()) s += ", ";
    for (size_t c = 0; c < item.size(); ++c) s += (c ? " " : "") + item[c];
  }
  return s;
}

// Every key of the family with its own running value; the keys whose values depend on
// each other or are limited by the layout are given here.
m::Source DistinctSource(int pass) {
  const bool reel = pass % 2 == 0;
  const int bit = pass / 2;
  m::Source s;
  s.name = "ROUNDTRIP";
  s.path = "roundtrip pass " + std::to_string(pass);
  // The running number starts one higher in each pass, so a key gets other values from pass to
  // pass as well as from its neighbours.
  int k = 3 + pass;
  for (const m::Field& f : m::Schema()) {
    // Skips keys of the other family, which this machine type does not have, and keys whose
    // position depends on counts. The latter are set further below, once their counts are known.
    if (f.anchor == m::Anchor::Variable || (f.family == m::Family::Reel && !reel) ||
        (f.family == m::Family::Money && reel))
      continue;
    std::vector<std::vector<std::string>> items(static_cast<size_t>(f.count));
    for (auto& item : items)
      for (size_t c = 0; c < f.parts.size(); ++c, ++k) {
        std::string t = Token(f, c, k, bit);
        // Three groups have narrower limits than the schema range used by Token gives: the mesh
        // number stays within 0 to 2, the group ends within 0 to 11, and the tray within -150 to
        // 149. The tray is stored times 10, and its range of at most 299 then still fits into 16
        // bits.
        if (std::string(f.key) == "lamp_field" && c == 2) t = std::to_string(k % 3);
        if (std::string(f.key) == "lamp_group_ends") t = std::to_string(k % 12);
        if (std::string(f.key).rfind("tray_", 0) == 0) t = std::to_string(k % 300 - 150);
        item.push_back(t);
      }
    s.Set(f.key, Join(items));
  }
  s.Set("title", "ROUND TRIP " + std::to_string(pass));
  // Reel passes 0, 2 and 4 get types 3, 5 and 7, and the other passes get 1, 0 and 2. The type has
  // to agree with the family whose keys were written above.
  s.Set("machine_type", std::to_string(reel ? 3 + pass : pass % 3));
  s.Set("cabinet", std::to_string(pass));
  s.Set("special_counter", std::to_string(pass));
  s.Set("special_rule", std::to_string(1 + pass % 2));
  // Replaces the running value from the loop, like the other lines of this group. The step angle
  // is 360 divided by this number and a strip has 24 places, so it must lie between 1 and 24. Here
  // it runs from 7 to 12, and for reel 1 from 16 to 21.
  s.Set("symbols", std::to_string(7 + pass));
  s.Set("symbols_reel1", std::to_string(16 + pass));
  s.Set("auto_toggles", std::to_string(pass % 4));
  // Count-dependent parts: nudges, ladder layout, sound lists, extra values.
  auto run = [&](int count, int parts, int step) {
    std::vector<std::vector<std::string>> items(static_cast<size_t>(count));
    for (auto& item : items)
      for (int c = 0; c < parts; ++c, ++k) item.push_back(std::to_string(k * step % 256));
    return Join(items);
  };
  // Like run above, this continues the shared k, so the values go on changing from list to list.
  // Halves are used here, again exact in binary.
  auto floats = [&](int count, int parts) {
    std::vector<std::vector<std::string>> items(static_cast<size_t>(count));
    for (auto& item : items)
      for (int c = 0; c < parts; ++c, ++k) item.push_back(std::to_string((k % 2 ? -1 : 1) * (k + 0.5)));
    return Join(items);
  };
  // One to six nudges, so the nudge block has a different length in each pass and moves all lines
  // behind it. A position counted from a wrong anchor then reads a wrong value.
  const int n = 1 + pass;
  s.Set("max_nudges", std::to_string(n));
  s.Set("nudge_buttons", floats(n + 1, 3));
  s.Set("nudge_weights", run(n + 1, 1, 3));
  s.Set("nudge_auto_end", std::to_string(1 - pass % 2));
  s.Set("nudge_step_time", std::to_string(-40 - pass));
  // True in passes 0 and 3, one of each family, so both ladder layouts are read for both families.
  // The number of lamps and parts below has to follow the same choice: 16 of three or 24 of two.
  const bool triples = pass % 3 == 0;
  s.Set("ladder_z", triples ? "0" : std::to_string(-20.75 - pass));
  s.Set("ladder_lamps", floats(triples ? 16 : 24, triples ? 3 : 2));
  s.Set("event_sounds", run(3 + pass, 1, 1));
  s.Set("sound_list2", run(5, 1, 1));
  s.Set("sound_list3", run(2 + pass, 1, 1));
  s.Set("extra_values", floats(4 + pass, 1));
  return s;
}

// A schema key and where its value lands: the record value of item i, part c, in the
// units of the source. `want` converts where the reader derives a value from the
// line; without it the source's number itself is expected. A key without `get` is
// read but kept nowhere.
struct KeyField {
  std::string key;
  std::function<double(const m::Source&, size_t i, size_t c)> get;
  std::function<double(const m::Source&, size_t i, size_t c)> want;
};

// For a key with a single value, where item and part are ignored. The getter is stored and called
// only at the comparison, so it sees the records as the latest read left them.
template <typename F>
KeyField One(const char* key, F f) {
  return {key, [f](const m::Source&, size_t, size_t) { return static_cast<double>(f()); }, nullptr};
}
// For a key that is a list of single values: the item number selects the array entry and the part
// is ignored.
template <typename F>
KeyField Each(const char* key, F f) {
  return {key, [f](const m::Source&, size_t i, size_t) { return static_cast<double>(f(i)); }, nullptr};
}
// For a key whose items have several parts, such as X, Y and Z. The comparison asks only for items
// and parts that the source holds, so a getter need not guard against more.
template <typename F>
KeyField Parts(const char* key, F f) {
  return {key, [f](const m::Source&, size_t i, size_t c) { return static_cast<double>(f(i, c)); }, nullptr};
}

std::vector<KeyField> KeyFields() {
  TMachineState& M = Machine;
  std::vector<KeyField> t = {
      {"title", nullptr, nullptr},  // the reader's result text, compared on its own
      One("has_risk_ladder", [&] { return M.HasRiskLadder; }),
      One("panel_variant", [&] { return M.PanelVariant; }),
      {"cabinet",
       [&](const m::Source&, size_t, size_t) { return M.CylinderReels * 100 + M.DiscCount * 10 + (M.ReelTilt != 0); },
       [](const m::Source& s, size_t, size_t) {
         // Cylinders, discs and tilt are packed into one number as hundreds, tens and ones,
         // because a single line sets all three. Cabinet 3 means one cylinder reel, one disc and a
         // tilt, so 111, and cabinet 0 means no cylinders and three discs, so 30.
         const int code[6] = {30, 130, 151, 111, 10, 151};
         return static_cast<double>(code[s.Int("cabinet")]);
       }},
      One("disc_stop_order", [&] { return M.DiscStopOrder; }),
      One("counter_display", [&] { return M.CounterDisplay; }),
      One("machine_type", [&] { return M.MachineType; }),
      {"special_counter",
       [&](const m::Source&, size_t, size_t) { return M.HasSpecialGames + 2 * M.SpecialCounterIsDrum; },
       [](const m::Source& s, size_t, size_t) {
         // A value other than 0 turns the special games on, and only 2 makes the counter a drum.
         // Thus 2 is expected as 1 + 2 = 3 and 4 as 1.
         return (s.Int("special_counter") != 0) + 2.0 * (s.Int("special_counter") == 2);
       }},
      {"special_rule", [&](const m::Source&, size_t, size_t) { return M.SpecialGameRule1 + 2 * M.SpecialGameRule2; },
       nullptr},
      One("risk_special_game_limit", [&] { return M.RiskSpecialGameLimit; }),
      One("joker_enters_risk", [&] { return M.JokerEntersRisk; }),
      // Reel machines count their button places instead.
      {"button_count", [&](const m::Source&, size_t, size_t) { return M.ButtonCount; },
       [](const m::Source& s, size_t, size_t) { return s.IsReelMachine() ? 5.0 : s.Num("button_count"); }},
      One("reel_start_interval", [&] { return M.ReelStartInterval; }),
      One("first_disc", [&] { return M.FirstDiscToStart; }),
      One("risk_buttons_inverted", [&] { return M.RiskButtonsInverted; }),
      One("symbols",
          [&] {
            // One line sets four symbol counts and their step angles, and reel 1 has its own line.
            // The angle is turned back into a count, and rounding removes the float error: 360 /
            // (360 / 7) comes back as 7.
            return Same(M.ReelSymbolCount[0], M.ReelSymbolCount[2], M.ReelSymbolCount[3], M.ReelSymbolCount[4],
                        std::round(360.0f / M.ReelStepAngle[0]), std::round(360.0f / M.ReelStepAngle[4]));
          }),
      One("symbols_reel1", [&] { return Same(M.ReelSymbolCount[1], std::round(360.0f / M.ReelStepAngle[1])); }),
      One("spin_speed", [&] { return M.SpinSpeed; }),
      One("preview_height", [&] { return M.PreviewHeight; }),
      {"auto_toggles", [&](const m::Source&, size_t, size_t) { return M.OffersAutoStop + 2 * M.OffersAutoRisk; },
       nullptr},
      One("extra_button_mode", [&] { return M.ExtraButtonMode; }),
      One("special_value_min", [&] { return M.SpecialValueMin; }),
      One("special_value_max", [&] { return M.SpecialValueMax; }),
      One("extra_kind", [&] { return Extra.Kind; }),
      {"unused_signed", nullptr, nullptr},
      One("special_option", [&] { return M.SpecialOption; }),
      {"early_risk_ladder_option", nullptr, nullptr},  // line N + 12 overwrites it
      Each("end_waits", [&](size_t i) { return M.EndWaits[i]; }),
      One("risk_blink_interval", [&] { return M.RiskBlinkInterval; }),
      One("risk_blinks_to_collect", [&] { return M.RiskBlinksToCollect; }),
      One("chase_step_time", [&] { return M.ChaseStepTime; }),
      One("chase_steps", [&] { return M.ChaseSteps; }),
      One("risk_step_wait", [&] { return M.RiskStepWait; }),
      One("credit_limit", [&] { return M.CreditLimit; }),
      One("credit_cap", [&] { return M.CreditCap; }),
      One("cash_out_amount", [&] { return M.CashOutAmount; }),
      One("jackpot_base", [&] { return M.JackpotBase; }),
      One("jackpot_range", [&] { return M.JackpotRange; }),
      One("jackpot_max", [&] { return M.JackpotMax; }),
      One("jackpot_start", [&] { return M.JackpotStart; }),
      One("cost_per_game", [&] { return M.CostPerGame; }),
      // The tray keeps minimum x 10 and range x 10.
      One("tray_x_min", [&] { return M.TrayArea[0] / 10.0; }),
      One("tray_x_max", [&] { return (M.TrayArea[0] + M.TrayArea[1]) / 10.0; }),
      One("tray_z_min", [&] { return M.TrayArea[2] / 10.0; }),
      One("tray_z_max", [&] { return (M.TrayArea[2] + M.TrayArea[3]) / 10.0; }),
      One("tray_height_limit", [&] { return M.TrayArea[4]; }),
      One("tray_base_height", [&] { return M.TrayArea[5]; }),
      Each("risk_lamp_atlas", [&](size_t i) { return M.RiskLampAtlas[i]; }),
      One("risk_row_split", [&] { return M.RiskRowSplit; }),
      Each("risk_row_atlas", [&](size_t i) { return M.RiskRowAtlas[i]; }),
      Each("mip_levels", [&](size_t i) { return TextureMipLevels[i]; }),
      One("bet_levels",
          [&] {
            // Folds the flags of levels 1 to 8 into one decimal number, since the source's token
            // also reads as a number: "10101010" becomes 10101010.
            double v = 0;
            for (int j = 1; j <= 8; ++j) v = v * 10 + M.BetLevels[j];
            return v;
          }),
      One("stop_delay_min", [&] { return M.StopDelayMin; }),
      One("stop_delay_max", [&] { return M.StopDelayMax; }),
      One("hold_all_clear", [&] { return M.HoldsAllClearRule; }),
      One("hold_off_on_win", [&] { return M.HoldOffOnWin; }),
      One("hold_offer_rule", [&] { return M.HoldOfferRule; }),
      One("hold_keep_on_bet_change", [&] { return M.HoldKeepOnBetChange; }),
      One("neutral_picture", [&] { return M.NeutralPicture; }),
      {"reel_angle_offset",
       [&](const m::Source&, size_t, size_t) { return M.ReelAngleOffset * 180.0 / 3.14159265358979323846; }, nullptr},
      One("gold_lamp_z", [&] { return M.GoldLampZ; }),
      Parts("gold_lamps", [&](size_t i, size_t c) { return Pick(c, M.GoldLampX[i], M.GoldLampY[i]); }),
      One("lamp_count", [&] { return M.LampCount; }),
      Each("lamp_symbols", [&](size_t i) { return M.LampSymbol[i]; }),
      Each("lamp_group_ends", [&](size_t i) { return M.LampGroupEnd[i]; }),
      Each("lamp_group_special_games", [&](size_t i) { return M.LampGroupSpecialGames[i]; }),
      One("special_games_max", [&] { return M.SpecialGamesMax; }),
      {"ladder_z",
       [&](const m::Source& s, size_t, size_t) {
         // With three coordinates for each lamp, the token "0" only selects the layout and no
         // common Z exists, so the expected zero is returned as it is.
         if (Triples(s)) return 0.0;
         double z = M.LadderLampZ[0];
         // One line gives the Z of all 24 lamps, so each must equal the first. Once a lamp
         // differs, z becomes NaN and stays so through the rest of the loop.
         for (float v : M.LadderLampZ) z = v == M.LadderLampZ[0] ? z : std::nan("");
         return z;
       },
       nullptr},
      Parts("ladder_lamps",
            [&](size_t i, size_t c) { return Pick(c, M.LadderLampX[i], M.LadderLampY[i], M.LadderLampZ[i]); }),
      Each("risk_ladder", [&](size_t i) { return M.RiskLadder[i]; }),
      One("lamp_field_count", [&] { return M.LampFieldCount; }),
      One("lamp_field_z", [&] { return M.LampFieldZ; }),
      Parts("lamp_field",
            [&](size_t i, size_t c) {
              // The mesh number is an integer while the two coordinates are floats, and Pick needs
              // one common type.
              return Pick(c, M.LampFieldX[i], M.LampFieldY[i], static_cast<float>(M.LampFieldMesh[i]));
            }),
      One("button_z", [&] { return M.ButtonZ; }),
      Parts("buttons", [&](size_t i, size_t c) { return Pick(c, M.ButtonX[i], M.ButtonY[i]); }),
      One("third_counter_digit", [&] { return M.ThirdCounterDigit; }),
      Each("digit_row_z", [&](size_t i) { return M.DigitRowZ[i]; }),
      Parts("digits", [&](size_t i, size_t c) { return Pick(c, M.DigitX[i], M.DigitY[i]); }),
      Parts("cylinders", [&](size_t i, size_t c) { return Pick(c, M.CylinderX[i], M.CylinderY[i], M.CylinderZ[i]); }),
      One("risk_info_z0", [&] { return M.RiskInfoZ[0]; }),
      One("glass_z", [&] { return M.GlassZ; }),
      One("risk_info_z1", [&] { return M.RiskInfoZ[1]; }),
      Parts("coin_lamps",
            [&](size_t i, size_t c) { return Pick(c, M.CoinLampPos.X[i], M.CoinLampPos.Y[i], M.CoinLampPos.Z[i]); }),
      Parts("coin_slots",
            [&](size_t i, size_t c) { return Pick(c, M.CoinSlotPos.X[i], M.CoinSlotPos.Y[i], M.CoinSlotPos.Z[i]); }),
      Parts("money_tray", [&](size_t, size_t c) { return M.MoneyTrayPos[c]; }),
      One("camera_target_height", [&] { return M.CameraTargetHeight; }),
      Parts("cash_out_trays",
            [&](size_t i, size_t c) { return Pick(c, M.CashOutPos.X[i], M.CashOutPos.Y[i], M.CashOutPos.Z[i]); }),
      One("cash_out_yaw_min", [&] { return M.CashOutYawMin; }),
      One("back_wall_z", [&] { return M.BackWallZ; }),
      Each("strip0", [&](size_t p) { return M.ReelStrip[0][p]; }),
      Each("strip1", [&](size_t p) { return M.ReelStrip[1][p]; }),
      Each("strip2", [&](size_t p) { return M.ReelStrip[2][p]; }),
      Each("win_plan", [&](size_t i) { return M.WinPlan[i]; }),
      One("risk_row_z", [&] { return M.RiskRowZ; }),
      Parts("chase_fields",
            [&](size_t g, size_t c) {
              const float v[4] = {M.ChaseFieldX[g], M.ChaseFieldY[g], static_cast<float>(M.ChasePrize[g]),
                                  static_cast<float>(M.ChaseWeight[g])};
              return v[c];
            }),
      Parts("special_entries",
            [&](size_t i, size_t c) {
              return c == 0 ? static_cast<double>(M.SpecialEntryCounts[i]) : M.SpecialEntries[i];
            }),
      Each("payout_code_values", [&](size_t i) { return M.PayoutCodeValue[91 + static_cast<int>(i)]; }),
      Each("symbol_bonus", [&](size_t i) { return M.SymbolBonus[92 + static_cast<int>(i)]; }),
      Each("bonus_entries", [&](size_t i) { return M.BonusEntries[i]; }),
      One("special_game_win", [&] { return M.SpecialGameWin; }),
      Parts("nudge_up",
            [&](size_t j, size_t c) {
              return Pick(c, Nudge.NudgeUpPosX[j], Nudge.NudgeUpPosY[j], Nudge.NudgeUpPosZ[j]);
            }),
      Parts("nudge_down",
            [&](size_t j, size_t c) {
              return Pick(c, Nudge.NudgeDownPosX[j], Nudge.NudgeDownPosY[j], Nudge.NudgeDownPosZ[j]);
            }),
      One("max_nudges", [&] { return Nudge.MaxNudges; }),
      Parts("nudge_buttons",
            [&](size_t i, size_t c) { return Pick(c, Nudge.ButtonPosX[i], Nudge.ButtonPosY[i], Nudge.ButtonPosZ[i]); }),
      One("nudge_auto_end", [&] { return Nudge.AutoEndOnWin; }),
      // Kept as running sums.
      Each("nudge_weights", [&](size_t i) { return Nudge.Weights[i] - (i ? Nudge.Weights[i - 1] : 0); }),
      One("nudge_step_time", [&] { return Nudge.StepTime; }),
      Parts("light_direction",
            [&](size_t, size_t c) {
              return Pick(c, SceneLight.Direction.x, SceneLight.Direction.y, SceneLight.Direction.z);
            }),
      One("diffuse", [&] { return Same(SceneLight.Diffuse.r, SceneLight.Diffuse.g, SceneLight.Diffuse.b); }),
      One("ambient", [&] { return Same(SceneLight.Ambient.r, SceneLight.Ambient.g, SceneLight.Ambient.b); }),
      One("reflections", [&] { return M.ReflectionsOn; }),
      One("min_distance", [&] { return CameraSettings.MinDistance; }),
      One("max_distance", [&] { return CameraSettings.MaxDistance; }),
      One("stop_hotspot_alt", [&] { return M.StopHotspotAlt; }),
      One("special_option2", [&] { return M.SpecialOption2; }),
      One("all_risk_row_lamps_lit", [&] { return M.AllRiskRowLampsLit; }),
      One("risk_ladder_option", [&] { return M.RiskLadderOption; }),
      One("respin_variant", [&] { return M.RespinVariant; }),
      One("counter_delay_down", [&] { return M.CounterDelayDown; }),
      One("counter_delay_up", [&] { return M.CounterDelayUp; }),
      One("special_phase_threshold", [&] { return M.SpecialPhaseThreshold; }),
      One("limit_check_next_step", [&] { return M.LimitCheckNextStep; }),
      One("wait_option", [&] { return M.WaitOption; }),
      Each("event_sounds", [&](size_t i) { return MachineSounds.EventSounds[i]; }),
      Each("sound_list2", [&](size_t i) { return MachineSounds.List2[i]; }),
      Each("sound_list3", [&](size_t i) { return MachineSounds.List3[i]; }),
      Each("win_sound_waits", [&](size_t i) { return MachineSounds.Waits[i]; }),
      Each("risk_tones", [&](size_t i) { return M.RiskToneFrequency[i]; }),
      One("extra_enabled", [&] { return Extra.Enabled; }),
      One("extra_mesh_count", [&] { return Extra.MeshCount; }),
      One("extra_texture_count", [&] { return Extra.TextureCount; }),
      One("extra_counter_count",
          [&] { return Same(static_cast<double>(Extra.CounterCount), static_cast<double>(Extra.Counters.size())); }),
      Each("extra_values", [&](size_t i) { return i < Extra.Values.size() ? Extra.Values[i] : std::nan(""); }),
  };
  // The flags a line sets from a number or digit.
  for (auto& e : t) {
    // One number on the line sets two flags. The getter adds them up as 1 and 2, so the expected
    // value is built in the same way: rule 1 gives 1, rule 2 gives 2, and another number gives 0.
    if (e.key == "special_rule")
      e.want = [](const m::Source& s, size_t, size_t) {
        return (s.Int("special_rule") == 1) + 2.0 * (s.Int("special_rule") == 2);
      };
    if (e.key == "auto_toggles")
      e.want = [](const m::Source& s, size_t, size_t) {
        const int64_t v = s.Int("auto_toggles");
        // Here 1 and 2 turn on one toggle each and 3 turns on both, so 3 is expected as 1 + 2 = 3.
        // The passes use all values from 0 to 3.
        return (v == 1 || v == 3) + 2.0 * (v == 2 || v == 3);
      };
  }
  // Bounce records 0..2; records 3 and 4 repeat 0 and 1.
  for (int r = 0; r < 3; ++r) {
    auto both = [r](auto field) {
      return [r, field](const m::Source&, size_t, size_t c) {
        // Record 0 is checked together with 3, and 1 with 4. For record 2 the partner would be 5,
        // which does not exist among the five, so it is compared with itself.
        const int copy = r + 3 < 5 ? r + 3 : r;
        return Same(static_cast<double>(field(ReelBounce[r], c)), static_cast<double>(field(ReelBounce[copy], c)));
      };
    };
    const std::string p = kBounceKey[r];
    t.push_back({p + "swings", both([](const TReelBounce& b, size_t c) { return Pick(c, b.SwingsMin, b.SwingsMax); }),
                 nullptr});
    // The running direction has no line of its own. After a read it must equal the fixed
    // direction, and Same checks both fields under the one key.
    t.push_back({p + "fixed_direction", both([](const TReelBounce& b, size_t) {
                   return Same(static_cast<double>(b.FixedDirection), static_cast<double>(b.Direction));
                 }),
                 nullptr});
    t.push_back({p + "amplitude",
                 both([](const TReelBounce& b, size_t c) { return Pick(c, b.AmplitudeMin, b.AmplitudeMax); }),
                 nullptr});
    t.push_back(
        {p + "speed", both([](const TReelBounce& b, size_t c) { return Pick(c, b.SpeedMin, b.SpeedMax); }), nullptr});
    t.push_back({p + "damping",
                 both([](const TReelBounce& b, size_t c) { return Pick(c, b.DampingMin, b.DampingMax); }), nullptr});
    t.push_back({p + "end_amplitude", both([](const TReelBounce& b, size_t) { return b.EndAmplitude; }), nullptr});
    t.push_back({p + "sign", both([](const TReelBounce& b, size_t) { return b.Sign; }), nullptr});
    t.push_back({p + "keep_sign", both([](const TReelBounce& b, size_t) { return b.KeepSign; }), nullptr});
  }
  return t;
}

}  // namespace

TEST_F(MachineFile, EveryKeyLandsInItsField) {
  const std::vector<KeyField> table = KeyFields();
  std::map<std::string, const KeyField*> byKey;
  // The map holds pointers into table, so the table must neither grow nor go away while the map is
  // in use.
  for (const auto& e : table) byKey[e.key] = &e;
  for (const m::Field& f : m::Schema()) {
    // Keys that serve only the assets never reach the record and are left out. Every other schema
    // key needs an entry in KeyFields, so adding a key to the schema makes this test fail until
    // its field is named there.
    if (f.anchor != m::Anchor::AssetOnly) {
      EXPECT_TRUE(byKey.count(f.key)) << "no record field for key " << f.key;
    }
  }

  for (int pass = 0; pass < kPasses; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    const m::Source src = DistinctSource(pass);
    ResetRecords();
    ASSERT_TRUE(Read(LinesOf(src))) << MachineFileError;
    EXPECT_EQ(title_, src.Text("title"));
    EXPECT_EQ(Extra.Values.size(), src.Count("extra_values"));
    for (const auto& [key, value] : src.values) {
      const KeyField* e = byKey.count(key) ? byKey[key] : nullptr;
      // Skips keys without an entry and keys that are read but not kept. The title is one of these
      // and is compared on its own above.
      if (!e || !e->get) continue;
      for (size_t i = 0; i < value.items.size(); ++i)
        for (size_t c = 0; c < value.items[i].size(); ++c) {
          const double want = e->want ? e->want(src, i, c) : src.Num(key, i, c);
          const double got = e->get(src, i, c);
          // The tolerance is 1e-5 for values up to 1 and grows with the expected value beyond
          // that, which covers the loss from decimal text to float. Written as "less or equal",
          // the test fails for NaN, and Same and the length check of the extra values rely on
          // that.
          EXPECT_TRUE(std::fabs(got - want) <= 1e-5 * std::max(1.0, std::fabs(want)))
              << key << " item " << i << " part " << c << ": read " << got << ", source " << want;
        }
    }
  }
}
