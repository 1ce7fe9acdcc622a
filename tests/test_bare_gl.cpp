// The bare OpenGL reference of the machine benchmark draws what the GL device draws: for
// every demo machine the two pictures of one DrawMachine frame agree but for a few pixels,
// so timing one against the other compares the same work.
#include <gtest/gtest.h>

#include "support/bare_gl.h"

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
