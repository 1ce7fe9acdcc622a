// Picture transitions on the recording device: what loads, what each effect draws frame by
// frame (pictures, alpha, angles, the rolled row) and when the pictures swap.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dx_texture.h"
#include "shell/u_Effects.h"
#include "shell/u_Variables.h"
#include "support/menu_scene.h"

namespace {

using kktest::Quad;

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.AddPicture("DEFAULT.ZQG", 8, 6);
    scene.AddPicture("G-1.ZQG", 10, 6);
    scene.AddPicture("G-2.ZQG", 12, 600);
  }
  // Starts with A shown and nothing running.
  void Show(const std::string& name) {
    fx.StartTransition(name, 0, 0, 0, false);
    ASSERT_EQ(TransitionState, 0);
  }
  std::vector<Quad> FrameAt(uint32_t ms, int p1 = 0, int p2 = 1, int p3 = 1) {
    FrameTick = 1000 + ms;
    return scene.Frame([&] { fx.DrawTransition(p1, p2, p3); });
  }
  static float Degrees(const Quad& q) {  // direction of the picture's top edge on screen
    return static_cast<float>(std::atan2(q.y[1] - q.y[0], q.x[1] - q.x[0]) * 180.0 / M_PI);
  }

  kktest::MenuScene scene;
  TEffects fx;
};

TEST_F(Transitions, TheSamePictureInAnyCaseStartsNothingUnlessForced) {
  Show("G-1.ZQG");
  TransitionState = 1;  // a running roll stays as it is
  TransitionRange = 600;
  auto* before = IncomingPicture.Texture.get();
  fx.StartTransition("g-1.zqg", 3, 500, 6, false);
  EXPECT_EQ(fx.Tag, 6);
  EXPECT_EQ(TransitionState, 1);
  EXPECT_EQ(TransitionRange, 600u);
  EXPECT_EQ(IncomingPicture.Texture.get(), before);
  EXPECT_EQ(PictureName, "G-1.ZQG");

  fx.StartTransition("g-1.zqg", 3, 500, 6, true);
  EXPECT_EQ(TransitionState, 3);
  EXPECT_EQ(TransitionTime, 500u);
  EXPECT_EQ(TransitionRange, 0u);
  EXPECT_NE(IncomingPicture.Texture.get(), before) << "reloaded";
  EXPECT_EQ(PictureName, "g-1.zqg");
}

TEST_F(Transitions, AFadeLoadsNothingAndKeepsThePictureName) {
  Show("G-1.ZQG");
  auto* incoming = IncomingPicture.Texture.get();
  fx.StartTransition("X", 4, 350, 0, false);
  EXPECT_EQ(TransitionState, 4);
  EXPECT_EQ(TransitionTime, 350u);
  EXPECT_EQ(PictureName, "G-1.ZQG");
  EXPECT_EQ(IncomingPicture.Texture.get(), incoming);
}

TEST_F(Transitions, AMissingPictureFallsBackToDefaultOnce) {
  Show("G-1.ZQG");
  fx.StartTransition("NOTHERE.ZQG", 3, 500, 0, false);
  EXPECT_EQ(PictureName, "DEFAULT.ZQG");
  EXPECT_EQ(TransitionState, 3);
  EXPECT_EQ(IncomingPicture.Width, 8);

  // Already on the default: nothing at all happens, the running state stays.
  TransitionState = 0;
  fx.StartTransition("NOTHERE.ZQG", 2, 1500, 4, true);
  EXPECT_EQ(TransitionState, 0);
  EXPECT_EQ(fx.Tag, 4);

  // Even the fallback missing: the effect runs on an empty picture and draws nothing of it.
  Show("G-1.ZQG");
  scene.Remove("GRAPHICS\\DEFAULT.ZQG");
  fx.StartTransition("NOTHERE.ZQG", 3, 500, 0, false);
  EXPECT_EQ(TransitionState, 3);
  EXPECT_FALSE(IncomingPicture.Texture);
  FrameAt(0);
  auto quads = FrameAt(200);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].picture, "G-1.ZQG");
}

// A texture made ahead (as the start-up makes the hand-over's picture) is what the next
// load of its own file takes, and only that: another file drops it.
TEST_F(Transitions, AnOfferedPictureServesTheNextLoadOfItsFileOnly) {
  auto made = [] {
    plat::TexturePtr t;
    EXPECT_EQ(plat::MakeDetachedTexture(20, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), plat::S_OK);
    return t;
  };
  plat::D3DXIMAGE_INFO info;
  info.Width = 20;
  info.Height = 4;
  Show("DEFAULT.ZQG");
  const plat::TexturePtr ahead = made();
  fx.OfferPicture("GRAPHICS\\G-1.ZQG", ahead, info);
  fx.StartTransition("G-1.ZQG", 3, 500, 0, false);
  EXPECT_EQ(IncomingPicture.Texture, ahead);
  EXPECT_EQ(IncomingPicture.Width, 20);
  EXPECT_NE(ahead->Owner(), nullptr) << "given to the device";

  fx.OfferPicture("GRAPHICS\\G-1.ZQG", made(), info);
  fx.StartTransition("G-2.ZQG", 3, 500, 0, false);
  EXPECT_EQ(IncomingPicture.Width, 12) << "another file: read from it";
  fx.StartTransition("G-1.ZQG", 3, 500, 0, false);
  EXPECT_EQ(IncomingPicture.Width, 10) << "the offer went with the load before";
}

TEST_F(Transitions, EffectZeroSwapsAtOnce) {
  Show("G-1.ZQG");
  fx.StartTransition("G-2.ZQG", 0, 500, 0, false);
  EXPECT_EQ(TransitionState, 0);
  EXPECT_EQ(ShownPicture.Width, 12);
  EXPECT_EQ(ShownPicture.Texture, IncomingPicture.Texture);
}

TEST_F(Transitions, CrossFadeFramesAtZeroTwoHundredAndFiveHundredMs) {
  Show("G-1.ZQG");
  fx.StartTransition("G-2.ZQG", 3, 500, 6, false);

  auto first = FrameAt(0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].picture, "G-1.ZQG");
  EXPECT_EQ(first[0].alpha, 255u);
  EXPECT_EQ(TransitionRange, 255u);

  auto mid = FrameAt(200);  // p = 102
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_EQ(mid[0].picture, "G-2.ZQG");
  EXPECT_EQ(mid[0].alpha, 255u);
  EXPECT_EQ(mid[1].picture, "G-1.ZQG");
  EXPECT_EQ(mid[1].alpha, 153u);
  EXPECT_FLOAT_EQ(mid[1].x[3], 800);
  EXPECT_FLOAT_EQ(mid[1].y[3], 600);

  auto last = FrameAt(500);
  EXPECT_TRUE(last.empty());
  EXPECT_EQ(TransitionState, 0);
  EXPECT_EQ(ShownPicture.Width, 12);
}

TEST_F(Transitions, SwingAngleAndFadeAtSixHundredOfFifteenHundredMs) {
  struct Case {
    int p1, p2;
    const char* under;
    const char* turned;
    float degrees;
    uint32_t alpha;
    float pivotX, pivotY;
    int corner;  // the corner of the turned picture that stays on the pivot
  };
  const Case cases[] = {
      {1, 1, "G-2.ZQG", "G-1.ZQG", 36, 153, 0, 600, 2},   // old swings away about bottom-left
      {0, 0, "G-1.ZQG", "G-2.ZQG", 54, 102, 0, 0, 0},     // new swings in about top-left
      {7, 0, "G-1.ZQG", "G-2.ZQG", 54, 102, 800, 600, 3}, // any other corner value: bottom-right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p1);
    Show("G-1.ZQG");
    fx.StartTransition("G-2.ZQG", 2, 1500, 4, false);
    auto first = FrameAt(0, c.p1, c.p2, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].picture, "G-1.ZQG");
    auto q = FrameAt(600, c.p1, c.p2, 1);  // p = 360
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].picture, c.under);
    EXPECT_EQ(q[0].alpha, 255u);
    EXPECT_EQ(q[1].picture, c.turned);
    EXPECT_EQ(q[1].alpha, c.alpha);
    EXPECT_NEAR(std::fabs(Degrees(q[1])), c.degrees, 0.01);
    EXPECT_NEAR(q[1].x[c.corner], c.pivotX, 0.01);
    EXPECT_NEAR(q[1].y[c.corner], c.pivotY, 0.01);
    EXPECT_TRUE(FrameAt(1500, c.p1, c.p2, 1).empty());
    EXPECT_EQ(TransitionState, 0);
  }
  // Without the fade flag the turned picture is opaque coming in and invisible going away.
  Show("G-1.ZQG");
  fx.StartTransition("G-2.ZQG", 2, 1500, 4, false);
  FrameAt(0, 0, 0, 0);
  EXPECT_EQ(FrameAt(600, 0, 0, 0)[1].alpha, 255u);
  EXPECT_EQ(FrameAt(700, 0, 1, 0)[1].alpha, 255u) << "255 - 0";
}

TEST_F(Transitions, RollStretchesTheRowAtTheEdgeUpToTheTop) {
  Show("G-1.ZQG");
  fx.StartTransition("G-2.ZQG", 1, 600, 2, false);  // 600 px high picture, 600 design lines
  EXPECT_TRUE(FrameAt(0).empty()) << "the first frame only starts the clock";
  EXPECT_EQ(TransitionRange, 600u);
  auto q = FrameAt(150);  // p = 150, r = 450
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].picture, "G-2.ZQG");
  EXPECT_FLOAT_EQ(q[0].y[3], 600);
  EXPECT_EQ(q[1].picture, "G-2.ZQG");
  EXPECT_NEAR(q[1].v[0], 449.0 / 600, 1e-5);
  EXPECT_NEAR(q[1].v[3], 450.0 / 600, 1e-5);
  EXPECT_FLOAT_EQ(q[1].y[0], 0);
  EXPECT_FLOAT_EQ(q[1].y[3], 450);
  EXPECT_FLOAT_EQ(q[1].x[3], 800);
  // A long pause ends the effect in that frame.
  EXPECT_TRUE(FrameAt(100000).empty());
  EXPECT_EQ(TransitionState, 0);
  EXPECT_EQ(ShownPicture.Width, 12);
}

TEST_F(Transitions, FadeEndsAsSoonAsTheProgressPassesItsLimit) {
  Show("G-1.ZQG");
  fx.StartTransition("X", 4, 255, 0, false);  // p = ms
  auto first = FrameAt(0, 100, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].alpha, 255u);
  auto at100 = FrameAt(100, 100, 1);
  ASSERT_EQ(at100.size(), 1u);
  EXPECT_EQ(at100[0].alpha, 155u);
  EXPECT_EQ(TransitionState, 4);
  EXPECT_TRUE(FrameAt(101, 100, 1).empty());
  EXPECT_EQ(TransitionState, 0);
  EXPECT_EQ(ShownPicture.Width, 10) << "a fade never swaps pictures";

  // Fading in: nothing in the first frame, then the picture at alpha p, and at the end.
  fx.StartTransition("X", 4, 255, 0, false);
  EXPECT_TRUE(FrameAt(0, 255, 0).empty());
  EXPECT_EQ(FrameAt(60, 255, 0)[0].alpha, 60u);
  auto end = FrameAt(400, 255, 0);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].alpha, 255u);
  EXPECT_EQ(TransitionState, 0);
}

}  // namespace
