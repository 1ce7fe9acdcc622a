// The brightness overlay on the OpenGL device (headless): drawn over a grey back buffer it
// darkens and brightens by its level as the two blend modes say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/kx_engine.h"
#include "platform/device_gl.h"
#include "support/scene_harness.h"

using namespace plat;

namespace {

TKXEngine* engine = nullptr;
void DrawOverlay() { engine->DrawBrightness(); }

TEST(OverlayGl, DarkensAndBrightensTheBackBuffer) {
  kktest::DeviceScript script(DeviceBackend::OpenGL);
  auto e = std::make_unique<TKXEngine>();
  engine = e.get();
  e->Width = 160;
  e->Height = 120;
  e->Fullscreen = 0;
  e->OnDrawFrame = DrawOverlay;
  ASSERT_EQ(e->Start(), S_OK);
  e->ClearColor = 0xFF808080u;

  struct Case {
    int32_t level;
    int want;  // each colour channel of the result, from a grey of 128
  } cases[] = {
      {0, 128},     // alpha 0 added: unchanged
      {64, 192},    // 64/255 of white added
      {255, 255},   // full white added, saturated
      {-1, 128},    // alpha 0: unchanged
      {-18, 119},   // alpha 17: 128 x (1 - 17/255)
      {-128, 64},   // alpha 127
      {-256, 0},    // alpha 255: black
  };
  for (const Case& c : cases) {
    e->SetBrightness(c.level);
    ASSERT_EQ(e->DoDraw(), S_OK);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadBackBuffer(*e->Device, pixels));
    ASSERT_EQ(pixels.size(), 160u * 120u);
    for (size_t i : {size_t{0}, size_t{159}, pixels.size() / 2, pixels.size() - 1}) {
      const uint32_t p = pixels[i];
      for (int shift : {16, 8, 0}) {
        const int channel = static_cast<int>((p >> shift) & 0xFF);
        EXPECT_NEAR(channel, c.want, 2) << "level " << c.level << " pixel " << i << " shift " << shift;
      }
    }
  }
  engine = nullptr;
}

}  // namespace
