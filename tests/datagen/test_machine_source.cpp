// The machine sources of the generator: parsing, validation, the emitted line layout
// with its count-dependent anchors, the preset list check, and what the seven demo
// machines cover together.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "datagen/machines/machine_cht.h"
#include "datagen/machines/machine_source.h"

namespace m = dg::machine;

namespace {

const std::string kMachines = std::string(KK_SOURCE_DIR) + "/data/machines";

m::Source Demo(const std::string& name) { return m::Load(kMachines + "/" + name + ".machine"); }

// The message of the error the call throws, or "" when it does not throw.
template <typename F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(MachineSource, EveryDemoMachineEmitsItsLayout) {
  const auto all = m::LoadAll(kMachines);
  ASSERT_EQ(all.size(), 7u);
  for (const auto& src : all) {
    SCOPED_TRACE(src.name);
    const m::Emitted e = m::Emit(src);
    const int n = static_cast<int>(src.Int("max_nudges"));
    EXPECT_EQ(e.N, n == 0 ? 790 : 793 + 4 * n);
    const int k1 = static_cast<int>(src.Count("event_sounds"));
    const int k2 = static_cast<int>(src.Count("sound_list2"));
    const int k3 = static_cast<int>(src.Count("sound_list3"));
    EXPECT_EQ(e.P, e.N + 26 + k1 + k2 + k3);
    const int v = static_cast<int>(src.Count("extra_values"));
    ASSERT_EQ(static_cast<int>(e.lines.size()), e.P + 35 + v);
    // A few lines at their places, counted from 1.
    auto line = [&](int l) { return e.lines.at(static_cast<size_t>(l - 1)); };
    EXPECT_EQ(line(3), src.Text("title"));
    EXPECT_EQ(line(11), src.Token("symbols"));
    EXPECT_EQ(line(784), std::to_string(n));
    EXPECT_EQ(line(e.N + 20), std::to_string(k1));
    EXPECT_EQ(line(e.P + 35), std::to_string(v));
    EXPECT_EQ(line(e.N + 6), src.Token("min_distance"));
    EXPECT_EQ(line(727), src.Token("back_wall_z"));
    EXPECT_EQ(line(448 + 24 * 2 + 1), src.Token("strip2", 1));
    EXPECT_EQ(src.name, e.lines[1]);
    EXPECT_EQ(m::DefinitionPath(src), "Machines\\" + src.name + ".txt");
  }
}

TEST(MachineSource, CountDependentAnchors) {
  // Nudge counts 0 and 2, sound lists empty or not, extra values.
  m::Source s = Demo("M2REEL4");
  s.Set("max_nudges", "2");
  s.Set("nudge_buttons", "1 2 3, 4 5 6, 7 8 9");
  s.Set("nudge_weights", "0, 5, 3");
  s.Set("nudge_step_time", "-7");
  m::Emitted e = m::Emit(s);
  EXPECT_EQ(e.N, 801);
  EXPECT_EQ(e.lines[785 - 1], "1");
  EXPECT_EQ(e.lines[791 - 1], "7");          // third nudge button X at 785 + 3 * 2
  EXPECT_EQ(e.lines[795 - 1], "0");          // AutoEndOnWin at 789 + 3n
  EXPECT_EQ(e.lines[796 - 1], "0");          // the weights from 790 + 3n, as written
  EXPECT_EQ(e.lines[798 - 1], "3");
  EXPECT_EQ(e.lines[799 - 1], "-7");         // StepTime at 791 + 4n
  EXPECT_EQ(e.P, 801 + 26);                  // the reel machines ship empty sound lists

  s.Set("max_nudges", "0");
  s.Erase("nudge_buttons");
  s.Erase("nudge_weights");
  s.Erase("nudge_step_time");
  s.Erase("nudge_auto_end");
  s.Set("event_sounds", "8, 9");
  s.Set("sound_list3", "10");
  e = m::Emit(s);
  EXPECT_EQ(e.N, 790);
  EXPECT_EQ(e.lines[e.N + 20 - 1], "2");
  EXPECT_EQ(e.lines[e.N + 22 + 2 - 1], "0");   // k2 after the first list and its heading
  EXPECT_EQ(e.lines[e.N + 24 + 2 - 1], "1");   // k3
  EXPECT_EQ(e.P, 790 + 26 + 3);
}

TEST(MachineSource, LadderLayouts) {
  m::Source s = Demo("M4DISC3");  // the "0" layout: 16 triples
  m::Emitted e = m::Emit(s);
  EXPECT_EQ(e.lines[148 - 1], "0");
  EXPECT_EQ(e.lines[149 + 3 * 15 + 2 - 1], "-23");  // Z of lamp 15
  s = Demo("M5CYL3");  // a common Z: 24 pairs, unused lamps written as 0
  e = m::Emit(s);
  EXPECT_EQ(e.lines[148 - 1], "-23.0");
  EXPECT_EQ(e.lines[149 + 2 * 19 + 1 - 1], "100");  // Y of lamp 19
  EXPECT_EQ(e.lines[149 + 2 * 23 - 1], "0");
  // A zero Z written with a point keeps the pair layout.
  s.Set("ladder_z", "0.0");
  EXPECT_EQ(m::Emit(s).lines[148 - 1], "0.0");
}

TEST(MachineSource, CharacterLinesAndFamilies) {
  const m::Emitted reel = m::Emit(Demo("M1REEL3"));
  EXPECT_EQ(reel.lines[4 - 1], "10");
  EXPECT_EQ(reel.lines[10 - 1], "11001");   // button count, 200 ms as "10", first disc, inverted
  EXPECT_EQ(reel.lines[107 - 1], "11111111");
  EXPECT_EQ(reel.lines[108 - 1], "10100");
  const m::Emitted money = m::Emit(Demo("M4DISC3"));
  EXPECT_EQ(money.lines[5 - 1], "01");
  EXPECT_EQ(money.lines[6 - 1], "10");
  EXPECT_EQ(money.lines[7 - 1], "11");
  EXPECT_EQ(money.lines[10 - 1], "23000");
  EXPECT_EQ(money.lines[107 - 1], "150");   // stop delays on disc machines
  EXPECT_EQ(money.lines[108 - 1], "450");
}

TEST(MachineSource, ValidationNamesTheFault) {
  struct Case {
    const char* key;
    const char* value;
    const char* expect;
  };
  const Case cases[] = {
      {"symbols", "0", "out of range"},                 // the step angle divides by it
      {"symbols", "25", "out of range"},                // 24 strip positions
      {"glass_z", "-22,5", "items"},                    // a comma splits items
      {"glass_z", "1e3", "not a decimal number"},
      {"credit_limit", "40000", "out of range"},        // signed 16 bits
      {"strip0", "1, 2, x", "not an integer"},
      {"reel_start_interval", "210", "multiple of 20"},
      {"buttons", "1 2 3", "needs 2 parts"},
      {"lamp_field", "1 2 3", "out of range"},         // mesh 0..2
      {"max_nudges", "16", "out of range"},
      {"max_nudges", "1", "nudge_buttons"},             // the block needs n + 1 items
      {"title", "m2 reel 4", "upper case"},
      {"stop_delay_min", "100", "money machines only"},
      {"tray_x_max", "3300", "16 bits"},
      {"ladder_z", "0", "X Y Z per lamp"},              // "0" switches to the triple layout
      {"extra_mesh_count", "6", "out of range"},
      {"lamp_group_ends", "3, 12, 99, 99", "lamp 0..11 or is 99"},  // the game rejects such a file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    m::Source s = Demo("M2REEL4");
    s.Set(c.key, c.value);
    if (std::string(c.key) == "ladder_z") s.Set("ladder_lamps", "1 2");
    const std::string err = ErrorOf([&] { m::Emit(s); });
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
  // Parse errors name the file and line.
  const std::string err = ErrorOf([] { m::Parse("[machine]\nno_such_key = 1\n", "X", "x.machine"); });
  EXPECT_NE(err.find("x.machine:2"), std::string::npos) << err;
  EXPECT_NE(ErrorOf([] { m::Parse("[money]\ntitle = A\n", "X", "x.machine"); }).find("section [machine]"),
            std::string::npos);
  EXPECT_NE(ErrorOf([] { m::Parse("[machine]\nmachine_type = 3\n", "X", "x.machine").Text("title"); })
                .find("required"),
            std::string::npos);
}

TEST(MachineSource, PresetListIsCheckedAgainstTheDiscs) {
  const m::Source m6 = Demo("M6CYL5");
  const std::vector<std::string> good = {"3000", "0", "FFFFFFFFFFFF", "", "000000", "151515"};
  EXPECT_EQ(ErrorOf([&] { m::CheckPresetList(m6, good, "p.cht"); }), "");
  struct Case {
    std::vector<std::string> lines;
    const char* expect;
  };
  const Case cases[] = {
      {{"3000", "0", ""}, "at least four lines"},
      {{"3,00", "0", "", ""}, "credit"},
      {{"3000", "70000", "", ""}, "special games"},
      {{"3000", "0", "", "", "001600"}, "disc 1 has no position 16"},
      {{"3000", "0", "", "", "00000"}, "six digits"},
  };
  for (const auto& c : cases) EXPECT_NE(ErrorOf([&] { m::CheckPresetList(m6, c.lines, "p.cht"); }).find(c.expect),
                                        std::string::npos)
      << c.expect;
  EXPECT_NE(ErrorOf([&] { m::CheckPresetList(Demo("M1REEL3"), good, "p.cht"); }).find("disc machines"),
            std::string::npos);
}

TEST(MachineSource, DemoMachinesCoverEveryKind) {
  std::set<int64_t> types, cabinets, specialCounters, extraKinds, toggles;
  std::set<bool> counterDisplay, ladder, tripleLadder, nudges, autoEnd, thirdDigit, panelInfo, stopOrder;
  std::set<size_t> reelCounts;
  for (const auto& s : m::LoadAll(kMachines)) {
    types.insert(s.Int("machine_type"));
    cabinets.insert(s.Int("cabinet"));
    counterDisplay.insert(s.Flag("counter_display"));
    specialCounters.insert(s.Int("special_counter"));
    extraKinds.insert(s.Flag("extra_enabled") ? s.Int("extra_kind") : 0);
    ladder.insert(s.Flag("has_risk_ladder"));
    tripleLadder.insert(s.Token("ladder_z") == "0");
    nudges.insert(s.Int("max_nudges") > 0);
    if (s.Int("max_nudges") > 0) autoEnd.insert(s.Flag("nudge_auto_end"));
    thirdDigit.insert(s.Flag("third_counter_digit"));
    panelInfo.insert(s.Int("panel_variant") == 1);
    stopOrder.insert(s.Flag("disc_stop_order"));
    toggles.insert(s.Int("auto_toggles"));
    if (s.IsReelMachine()) {
      size_t reels = 0;
      for (size_t i = 0; i < 5; ++i)
        reels += s.Num("cylinders", i, 0) != 0 || s.Num("cylinders", i, 1) != 0 || s.Num("cylinders", i, 2) != 0;
      reelCounts.insert(reels);
    }
  }
  EXPECT_EQ(types, (std::set<int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(cabinets, (std::set<int64_t>{0, 1, 2, 4}));
  EXPECT_EQ(reelCounts, (std::set<size_t>{3, 4, 5}));
  EXPECT_EQ(specialCounters, (std::set<int64_t>{0, 1, 2}));  // none, rollers or counter, drum
  EXPECT_EQ(extraKinds, (std::set<int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(toggles, (std::set<int64_t>{0, 2, 3}));
  // Every machine with nudges has its end button, so none ends its nudges by itself.
  EXPECT_EQ(autoEnd, (std::set<bool>{false}));
  for (const auto* both : {&counterDisplay, &ladder, &tripleLadder, &nudges, &thirdDigit, &panelInfo,
                           &stopOrder})
    EXPECT_EQ(both->size(), 2u);
}
