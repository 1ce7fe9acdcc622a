// Extra parts on the recording device: the bonus lamps of kind 1 with their switching
// sounds (played on the null audio device), the feature counter of kind 2 and the ladder
// indicator lamps and round-feature sign of kind 3; plus the click sound of a hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "shell/u_Variables.h"
#include "support/audio_fixtures.h"
#include "support/machine_trace.h"

using kktest::MachineScene;

namespace {

std::string Cell(float su, float sv, float ou, float ov) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f,%.4f", su, sv, ou, ov);
  return buf;
}

class Extras : public ::testing::Test {
 protected:
  void SetUp() override {
    Machine.IsReelMachine = 0;
    Extra.Enabled = 1;
    CurrentScreen = 50;
  }
  void TearDown() override {
    FrameTick = 0;
    SoundsOn = 0;
    MusicEngine = nullptr;
  }
  // The cells of each Extra mesh drawn in the last run, in draw order ("Extra0:cell").
  std::vector<std::string> Draw() {
    scene.Clear();
    game.DrawExtras();
    std::vector<std::string> out;
    for (const auto& d : scene.Draws())
      out.push_back(d.model + ":" + Cell(d.cell[0], d.cell[1], d.cell[2], d.cell[3]));
    return out;
  }
  MachineScene scene;
  TMainGame game;
};

// A sound engine on the null device with every machine slot holding a long tone.
class Sounds {
 public:
  bool Open() {
    if (!kktest::AudioAvailable() || engine.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO) != 0) return false;
    const kktest::Bytes wave = kktest::SineWave(3.0);
    for (int i = 1; i <= 30; ++i) engine.LoadSoundFromStream(wave, int(wave.size()), false, 0);
    MusicEngine = &engine;
    SoundsOn = 1;
    return true;
  }
  // The slots playing now; all are stopped for the next look.
  std::vector<int> Playing() {
    std::vector<int> out;
    for (int i = 1; i <= 30; ++i)
      if (engine.IsSoundPlaying(i)) out.push_back(i);
    engine.StopSound(0);
    return out;
  }
  TKXMusicEngine engine;
};

const std::string kLamp0Lit = "Extra0:" + Cell(0.4149219f, 0.5848438f, 0.4224219f, 0.0025f);
const std::string kLamp0Dark = "Extra0:" + Cell(0.4149219f, 0.5848438f, 0.0025f, 0.0025f);
const std::string kLamp1Lit = "Extra1:" + Cell(0.495f, 0.245f, 0.5025f, 0.7525f);
const std::string kLamp1Dark = "Extra1:" + Cell(0.495f, 0.245f, 0.0025f, 0.7525f);

}  // namespace

TEST_F(Extras, BonusLampsBlinkWithTheirSoundsOnlyInPlay) {
  Sounds sounds;
  if (!sounds.Open()) GTEST_SKIP() << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  Extra.Kind = 1;
  Machine.SpecialGamesTarget = 2;
  struct Step {
    uint8_t screen, phase;
    uint32_t tick;
    std::vector<std::string> want;
    std::vector<int> sounds;
  } const steps[] = {
      // On the machine-choice screen the lamps stay dark and silent.
      {49, 0, 280, {kLamp0Dark, kLamp1Dark}, {}},
      {50, 0, 0, {kLamp0Dark, kLamp1Dark}, {}},
      {50, 0, 280, {kLamp0Lit, kLamp1Dark}, {22}},  // switched on
      {50, 0, 300, {kLamp0Lit, kLamp1Dark}, {}},
      {50, 0, 560, {kLamp0Dark, kLamp1Dark}, {21}},  // switched off
      {50, 0, 840, {kLamp0Lit, kLamp1Dark}, {22}},
      {50, 1, 900, {kLamp0Dark, kLamp1Dark}, {}},  // the special-game phase darkens silently
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tick);
    CurrentScreen = s.screen;
    Machine.SpecialPhase = s.phase;
    FrameTick = s.tick;
    EXPECT_EQ(Draw(), s.want);
    EXPECT_EQ(sounds.Playing(), s.sounds);
  }
  // With target 1 the second lamp blinks with the first.
  Machine.SpecialGamesTarget = 1;
  Machine.SpecialPhase = 0;
  FrameTick = 280;
  EXPECT_EQ(Draw(), (std::vector<std::string>{kLamp0Lit, kLamp1Lit}));
  EXPECT_EQ(Extra.SecondLampOn, 1);
  EXPECT_EQ(sounds.Playing(), std::vector<int>{22});
  Machine.SpecialGamesTarget = 0;
  EXPECT_EQ(Draw(), (std::vector<std::string>{kLamp0Dark, kLamp1Dark}));
  EXPECT_EQ(sounds.Playing(), std::vector<int>{});
}

TEST_F(Extras, AHoldClickPlaysItsSound) {
  Sounds sounds;
  if (!sounds.Open()) GTEST_SKIP() << "no OpenAL device (run with ALSOFT_DRIVERS=null)";
  TKXInputEngine input(nullptr);
  input.Ready = 1;
  input.MouseState.rgbButtons[1] = 0x80;  // the right button toggles too
  Engine->InputEngine = &input;
  Machine.IsReelMachine = 1;
  Machine.ButtonCount = 1;
  Machine.ButtonX[0] = 5;
  Machine.HoldOffered = 1;
  Machine.GameState = 5;
  Engine->PickRay = {{5, 0, -400}, {0, 0, 1}};
  game.DrawButtons();
  Engine->InputEngine = nullptr;
  EXPECT_EQ(Machine.HoverFlags[19], 1);
  EXPECT_EQ(sounds.Playing(), std::vector<int>{15});
}

TEST_F(Extras, FeatureCounterShowsTheCountersUnlessSpecialGamesRun) {
  Extra.Kind = 2;
  Extra.Values.resize(27);
  for (size_t i = 0; i < 27; ++i) Extra.Values[i] = 0.01f * float(i) + 0.001f;
  const std::vector<float>& V = Extra.Values;
  Extra.Counters = {2, 1, 0};
  auto at = [&](const char* mesh, int su, int sv, float ou, float ov) {
    return std::string(mesh) + ":" + Cell(V[size_t(su)], V[size_t(sv)], ou, ov);
  };
  // No special games: counter columns 2 C0 = 4 and 2 C1 + 1 = 3; meshes 1 and 3 dark.
  FrameTick = 0;
  EXPECT_EQ(Draw(), (std::vector<std::string>{at("Extra0", 2, 3, V[4] + 4 * V[6], V[5]),
                                              at("Extra0", 2, 3, V[4] + 3 * V[6], V[5]),
                                              at("Extra1", 12, 13, V[16], V[15]), at("Extra3", 17, 18, V[19], V[21]),
                                              at("Extra2", 7, 8, V[9], V[11]), at("Extra4", 22, 23, V[24], V[25])}));
  const auto draws = scene.Draws();
  EXPECT_FLOAT_EQ(draws[0].world._41, V[0]);
  EXPECT_FLOAT_EQ(draws[1].world._41, V[1]);
  EXPECT_FLOAT_EQ(draws[2].world._41, 0);
  EXPECT_TRUE(draws[5].alpha);
  const auto events = scene.Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "T0:EXTRA"), 1);
  EXPECT_EQ(events[events.size() - 3], "T0:RLICHTER");
  // Special games running: the first two columns, meshes 1 and 3 in turn; the offer
  // state lights mesh 2; target 5 outside the special phase (or 7) lights mesh 4.
  Machine.SpecialGames = 3;
  Machine.GameState = 107;
  Machine.SpecialGamesTarget = 5;
  const auto even = Draw();
  EXPECT_EQ(even[0], at("Extra0", 2, 3, V[4], V[5]));
  EXPECT_EQ(even[1], at("Extra0", 2, 3, V[4] + V[6], V[5]));
  EXPECT_EQ(even[2], at("Extra1", 12, 13, V[14], V[15]));
  EXPECT_EQ(even[3], at("Extra3", 17, 18, V[19], V[21]));
  EXPECT_EQ(even[4], at("Extra2", 7, 8, V[9], V[10]));
  EXPECT_EQ(even[5], at("Extra4", 22, 23, V[24], V[26]));
  FrameTick = 500;
  Machine.SpecialPhase = 1;
  const auto odd = Draw();
  EXPECT_EQ(odd[2], at("Extra1", 12, 13, V[16], V[15]));
  EXPECT_EQ(odd[3], at("Extra3", 17, 18, V[19], V[20]));
  EXPECT_EQ(odd[5], at("Extra4", 22, 23, V[24], V[25]));
  Machine.SpecialGamesTarget = 7;
  EXPECT_EQ(Draw()[5], at("Extra4", 22, 23, V[24], V[26]));
  // Too few values or counters for the kind: nothing.
  Extra.Counters.resize(2);
  EXPECT_TRUE(Draw().empty());
}

TEST_F(Extras, LadderIndicatorsBlinkForTheirSymbolsAndTheSignForTheRoundFeature) {
  Extra.Kind = 3;
  Extra.Values = {5, 6, 7, 8, 9, 0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.01f};
  Machine.LadderLampX[0] = 1;
  Machine.LadderLampZ[1] = -7;
  Machine.ChaseFieldX[3] = 2;
  Machine.ChaseFieldY[0] = 3;
  Machine.SymD = 98, Machine.SymB = 91, Machine.SymE = 98, Machine.SymA = 0, Machine.SymC = 0;
  auto lamp = [](int row, bool on) { return "ZRISIKO:" + Cell(0.1f, 0.2f, on ? 0.35f : 0.3f, 0.4f + 0.01f * row); };
  struct Case {
    uint8_t state;
    uint32_t tick;
    std::vector<std::string> want;
  } const cases[] = {
      {105, 0, {lamp(0, false), lamp(3, false), lamp(2, true), lamp(4, false), lamp(1, false)}},
      {105, 300, {lamp(0, false), lamp(3, false), lamp(2, false), lamp(4, false), lamp(1, false)}},
      {106, 0, {lamp(0, false), lamp(3, false), lamp(2, false), lamp(4, false), lamp(1, false)}},
  };
  for (const Case& c : cases) {
    Machine.GameState = c.state;
    FrameTick = c.tick;
    EXPECT_EQ(Draw(), c.want) << int(c.state) << " " << c.tick;
  }
  const auto draws = scene.Draws();
  const float want[5][2] = {{1, 5}, {6, 7}, {2, 9}, {8, 7}, {2, 3}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(draws[size_t(i)].world._41, want[i][0]) << i;
    EXPECT_FLOAT_EQ(draws[size_t(i)].world._42, want[i][1]) << i;
    EXPECT_FLOAT_EQ(draws[size_t(i)].world._43, -7) << i;
  }
  // Row 0 blinks for the special-game targets 13 and 17 before state 105; rows 4 and 1
  // for their own symbols.
  Machine.SpecialGamesTarget = 17;
  Machine.GameState = 102;
  Machine.SymD = 0, Machine.SymA = 97, Machine.SymC = 97, Machine.SymE = 0;
  EXPECT_EQ(Draw(), (std::vector<std::string>{lamp(0, true), lamp(3, false), lamp(2, false), lamp(4, false),
                                              lamp(1, true)}));
  // The round feature sign: the whole texture in even 280 ms phases, nothing in odd ones.
  Extra.RoundFeatureFlag = 1;
  FrameTick = 280 * 4;
  auto withSign = Draw();
  ASSERT_EQ(withSign.size(), 6u);
  EXPECT_EQ(withSign[5], "Extra0:" + Cell(1, 1, 0, 0));
  EXPECT_TRUE(scene.Draws()[5].alpha);
  FrameTick = 280 * 5;
  EXPECT_EQ(Draw().size(), 5u);
  // Any other kind draws nothing.
  Extra.Kind = 4;
  EXPECT_TRUE(Draw().empty());
}
