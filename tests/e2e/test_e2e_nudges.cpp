// The nudge phase of each demo machine that offers nudges, ended by its END control as a
// player ends it: games are started with SPACE until nudges are granted (the nudge lamps
// light), then the END button is clicked where the game draws it (its place in the machine
// file, seen through the play camera), and the lamps go dark with the nudges left unused.
// The session's copy of the machine file grants nudges after every game without a win
// (weights 0, ..., 0, 1: all or all but one of them), so few games are needed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datagen/machines/machine_source.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/session.h"

namespace {

constexpr int kCentre = 400;
constexpr int kStartMachine = 217;  // main menu line 1: start the selected machine

struct NudgeMachine {
  const char* name;
  int index;  // in the sorted machine list
};

// Design pixel (800 x 600) of a point of the machine seen from the start camera of a
// play screen: the machine file's farthest distance, the reel machines' pitch of 17
// degrees, no yaw, looking at the camera target height.
struct Point {
  int x, y;
};
Point OnScreen(const dg::machine::Source& src, float x, float y, float z) {
  TCamera cam;
  const float pitch = 17 * 3.14159265f / 180, distance = static_cast<float>(src.Num("max_distance"));
  cam.Target = D3DXVECTOR3(0, static_cast<float>(src.Num("camera_target_height")), 0);
  cam.Eye = cam.Target + D3DXVECTOR3(0, distance * std::sin(pitch), -distance * std::cos(pitch));
  cam.ApplyView();
  cam.SetProjection(cam.Fov, 800.0f / 600.0f, 30, 1700);
  const D3DXMATRIX vp = cam.View * cam.Projection;
  D3DXVECTOR3 p(x, y, z), n;
  D3DXVec3TransformCoord(&n, &p, &vp);
  return {static_cast<int>((n.x + 1) / 2 * 800), static_cast<int>((1 - n.y) / 2 * 600)};
}

// The machine file of the generated data with nudge weights that always grant nudges,
// enciphered as the game reads it.
std::string AlwaysNudging(const std::string& name, int maxNudges) {
  const std::string path = "Machines\\" + name + ".txt";
  std::vector<uint8_t> bytes = plat::ReadFile(std::string(KK_DATAS_DIR) + "/MACHINES/" + name + ".txt");
  TEncrypt cipher;
  const int32_t seed = cipher.NameSeed(path, FixedBaseSeed, false);
  cipher.CryptMemory(bytes, 1, false, seed);
  plat::StringList lines;
  lines.LoadFromBytes(bytes);
  for (int i = 0; i <= maxNudges; ++i) lines[790 + 3 * maxNudges + i - 1] = i == maxNudges ? "1" : "0";
  bytes = lines.ToBytes();
  cipher.CryptMemory(bytes, 0, false, seed);
  return std::string(bytes.begin(), bytes.end());
}

bool LitAmber(int r, int g, int b) { return r > 200 && g > 120 && b < 140; }

class EndToEndNudges : public ::testing::TestWithParam<NudgeMachine> {};

TEST_P(EndToEndNudges, TheEndControlEndsTheNudgePhase) {
  const NudgeMachine& nm = GetParam();
  const auto sources = dg::machine::LoadAll(std::string(KK_SOURCE_DIR) + "/data/machines");
  const dg::machine::Source* src = nullptr;
  for (const auto& s : sources)
    if (s.name == nm.name) src = &s;
  ASSERT_NE(src, nullptr);
  const int maxNudges = static_cast<int>(src->Int("max_nudges"));
  ASSERT_GT(maxNudges, 0);
  ASSERT_FALSE(src->Flag("nudge_auto_end")) << "a machine with nudges has its end button";
  auto at = [&](const char* key, size_t i) {
    return OnScreen(*src, static_cast<float>(src->Num(key, i, 0)), static_cast<float>(src->Num(key, i, 1)),
                    static_cast<float>(src->Num(key, i, 2)) - 2);  // the face of the cap
  };
  const Point end = at("nudge_buttons", 0), lamp = at("nudge_buttons", 1);
  const kktest::DesignRect lampArea{lamp.x - 2, lamp.y - 2, lamp.x + 3, lamp.y + 3};

  // An English player whose selected machine (the twelfth settings line) is this one.
  std::vector<std::string> settings = {"1608000600", "0", "0", "0", "0", "0", "29", "0", "0", "0", "0",
                                       std::to_string(nm.index), "0", "0"};
  kktest::Session s({.name = std::string("nudges_") + nm.name, .stepped = true,
                     .files = {{"FIRSTINT.CFG", kktest::SettingsFile(settings)},
                               {std::string("MACHINES/") + nm.name + ".txt", AlwaysNudging(nm.name, maxNudges)}}});
  ASSERT_TRUE(s.Start()) << s.Error();
  ASSERT_TRUE(s.WaitFrames(101 + 60)) << s.Stderr();
  s.Click(kCentre, kStartMachine);
  s.Move(795, 595);
  ASSERT_TRUE(s.WaitFrames(150));
  const kktest::Shot ready = s.Screenshot("01_ready");
  EXPECT_LT(ready.Share(lampArea, LitAmber), 0.2) << "the nudge lamps are dark before a game";

  // Games until nudges are granted: a win may lead to the risk ladder first.
  bool nudging = false;
  for (int game = 0; game < 8 && !nudging; ++game) {
    s.Key("F5");  // money in where the machine counts a credit
    s.WaitFrames(30);
    s.Key("space");
    ASSERT_TRUE(s.WaitFrames(330, std::chrono::seconds(120)));
    const kktest::Shot shot = s.Screenshot("02_game_" + std::to_string(game));
    nudging = shot.Share(lampArea, LitAmber) > 0.3;
    if (!nudging) s.WaitFrames(450, std::chrono::seconds(120));  // a risk ladder or a count runs out
  }
  ASSERT_TRUE(nudging) << "no nudges were granted";
  s.WaitFrames(60);  // the count display has reached the nudges granted
  const kktest::Shot granted = s.Screenshot("03_nudging");
  EXPECT_GT(granted.Share(lampArea, LitAmber), 0.3) << "the nudges are still there";

  // END, clicked where it is drawn (the pointer rests there first, so the game's pick ray
  // is on it when the button goes down).
  s.Move(end.x, end.y);
  s.WaitFrames(4);
  s.Click(end.x, end.y);
  s.Move(795, 595);
  s.WaitFrames(40);
  const kktest::Shot ended = s.Screenshot("04_ended");
  EXPECT_LT(ended.Share(lampArea, LitAmber), 0.2) << "the nudges left are given up";
  // The machine goes on to the next game.
  s.WaitFrames(200);
  s.Key("F5");
  s.WaitFrames(30);
  const kktest::Shot before = s.Screenshot("05_before_next");
  s.Key("space");
  s.WaitFrames(40);
  const kktest::Shot next = s.Screenshot("06_next_game");
  EXPECT_GT(next.Changed(before, kktest::DesignRect{200, 150, 600, 330}), 0.02) << "the next game runs";
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
}

INSTANTIATE_TEST_SUITE_P(NudgeMachines, EndToEndNudges,
                         ::testing::Values(NudgeMachine{"M2REEL4", 1}, NudgeMachine{"M3REEL5", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
