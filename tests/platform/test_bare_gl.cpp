// The bare OpenGL reference of the machine benchmark draws what the GL device draws: for
// every demo machine the two pictures of one DrawMachine frame agree but for a few pixels,
// so timing one against the other compares the same work.
#include <gtest/gtest.h>

#include "support/bare_gl.h"
#include "support/frame_rig.h"

TEST(BareGl, DrawsTheSamePictureAsTheDeviceForEveryDemoMachine) {
  constexpr uint32_t W = 800, H = 600;
  kktest::MachineRig rig;
  if (!rig.Open(W, H)) GTEST_SKIP() << "no GL device";
  kktest::BareGl bare;
  ASSERT_TRUE(bare.Open(W, H));
  ASSERT_EQ(rig.MachineCount(), 7);
  for (int i = 0; i < rig.MachineCount(); ++i) {
    kktest::CapturedFrame frame;
    const std::string name = rig.Enter(i, &frame);
    SCOPED_TRACE(name);
    EXPECT_GE(frame.draws.size(), 10u);
    rig.Draw();
    const std::vector<uint32_t> device = rig.Read();
    bare.Load(frame);
    bare.Frame(0xFF000000u);
    std::vector<uint32_t> reference;
    bare.Read(reference);
    EXPECT_LT(kktest::PixelDifference(device, reference, 2), 0.001);
    // Not two blank pictures: the machine and its background cover the frame.
    EXPECT_GT(kktest::PixelDifference(device, std::vector<uint32_t>(device.size(), 0xFF000000u), 2), 0.4);
  }
}

// The whole frames: the play frame of every demo machine and the menu frame of the machine
// choice, sprites and lines over the machine. Two standing frames are drawn before the
// picture is read, so a frame that moved on from the captured one shows as a difference.
TEST(BareGl, DrawsTheSamePlayAndMachineChoiceFramesAsTheDevice) {
  using Kind = kktest::FrameRig::Kind;
  constexpr uint32_t W = 800, H = 600;
  kktest::FrameRig rig;
  if (!rig.Open(W, H)) GTEST_SKIP() << "no GL device";
  kktest::BareGl bare;
  ASSERT_TRUE(bare.Open(W, H));
  ASSERT_EQ(rig.MachineCount(), 7);
  for (Kind kind : {Kind::Play, Kind::MachineChoice})
    for (int i = 0; i < rig.MachineCount(); ++i) {
      kktest::CapturedFrame frame;
      const std::string name = rig.Enter(kind, i, &frame);
      SCOPED_TRACE(name + (kind == Kind::Play ? " play" : " machine choice"));
      size_t screenDraws = 0;
      for (const kktest::CapturedDraw& d : frame.draws)
        if ((d.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) ++screenDraws;
      // The machine, and over it at least the cursor; in the choice also the picture
      // twice (behind the machine and over it) and the lines.
      EXPECT_GE(frame.draws.size() - screenDraws, 10u);
      EXPECT_GE(screenDraws, kind == Kind::Play ? 1u : 4u);
      rig.Draw();
      rig.Draw();
      const std::vector<uint32_t> device = rig.Read();
      bare.Load(frame);
      bare.Frame(rig.ClearColour());
      std::vector<uint32_t> reference;
      bare.Read(reference);
      EXPECT_LT(kktest::PixelDifference(device, reference, 2), 0.001);
      EXPECT_GT(kktest::PixelDifference(device, std::vector<uint32_t>(device.size(), 0xFF000000u), 2), 0.4);
    }
}
