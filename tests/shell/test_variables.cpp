// The shared state: start values and the finalization.
#include <gtest/gtest.h>

#include <memory>

#include "platform/d3d.h"
#include "shell/u_Variables.h"
#include "support/scene_harness.h"

using namespace plat;

namespace {

// Checks the shared globals at both ends of their life. The first test sets nothing up, so it
// holds only if nothing earlier in the same process has changed these variables. The second fills
// textures, strings, menu lines and hints, lets the device go, calls FinalizeVariables and checks
// what was cleared and what was kept.
TEST(Variables, StartZeroedWithNothingLoaded) {
  EXPECT_EQ(ProgramPhase, PhaseStartup);
  EXPECT_EQ(Language, 0) << "English before the settings are read";
  EXPECT_EQ(SoundsOn, 0) << "nothing plays before the settings are read";
  EXPECT_EQ(HoveredLine, 0);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(DisplayModeList, nullptr);
  EXPECT_EQ(MachineList, nullptr);
  EXPECT_EQ(MusicEngine, nullptr);
  EXPECT_FALSE(ShownPicture.Texture);
  EXPECT_FALSE(MachineTextures.Sphere2.Texture);
  EXPECT_EQ(MachineModels.Automat, nullptr);
  EXPECT_EQ(MachineModels.SmallParts[2], nullptr);
  EXPECT_EQ(Lines.size(), 26u) << "lines 1..25 index the table directly";
  EXPECT_EQ(Lines[25].Kind, 0);
  EXPECT_TRUE(WindowCaption.empty());
  EXPECT_EQ(Gamma, 0);
}

TEST(Variables, FinalizationReleasesPicturesStringsLinesAndHintsAfterTheDeviceIsGone) {
  // Weak pointers watch the textures without owning them; shared ones would keep them alive and
  // expired() could never become true.
  std::weak_ptr<Texture> shown, sphere2, cursor;
  {
    kktest::DeviceScript script(DeviceBackend::Recording);
    Direct3DPtr d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.Windowed = 1;
    DevicePtr dev;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &dev), S_OK);
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ShownPicture.Texture), S_OK);
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &MachineTextures.Sphere2.Texture),
              S_OK);
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &CursorTexture.Texture), S_OK);
    // From here the globals hold the textures, so these outlive the local device and are still
    // there at finalization.
    shown = ShownPicture.Texture;
    sphere2 = MachineTextures.Sphere2.Texture;
    cursor = CursorTexture.Texture;
    // A marker value in the same record as the texture, to show that the record itself is not
    // reset.
    ShownPicture.Width = 300;
  }  // the device and Direct3D go first
  WindowCaption = "KLIMPERKASTE 3";
  PictureName = "DEFAULT.ZQG";
  ChosenModeCode = "9908000600";
  Lines[1].Text = "START";
  Lines[25].Kind = 3;
  Hints.Text[1] = "HINT";
  Hints.Alpha = 0.5f;
  MachineIndex = 2;

  // This drops the textures after their device has gone, an order the release has to cope with.
  FinalizeVariables();
  EXPECT_TRUE(shown.expired());
  EXPECT_TRUE(sphere2.expired());
  EXPECT_TRUE(cursor.expired());
  EXPECT_EQ(ShownPicture.Width, 300) << "only the texture is released";
  EXPECT_TRUE(WindowCaption.empty());
  EXPECT_TRUE(PictureName.empty());
  EXPECT_TRUE(ChosenModeCode.empty());
  EXPECT_TRUE(Lines[1].Text.empty());
  EXPECT_EQ(Lines[25].Kind, 0);
  EXPECT_TRUE(Hints.Text[1].empty());
  // The hints are reset as a whole, so the alpha of 0.5 goes together with the text.
  EXPECT_EQ(Hints.Alpha, 0.0f);
  EXPECT_EQ(MachineIndex, 2) << "nothing else is touched";
  FinalizeVariables();  // again: nothing left to release
}

}  // namespace
