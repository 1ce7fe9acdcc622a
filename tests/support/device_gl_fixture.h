// A GL device on a hidden window for pixel read-back tests (SDL offscreen driver, Mesa).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d.h"
#include "platform/device_gl.h"

namespace device_test {

// Position, normal, diffuse, one texture coordinate set ($152, 36 bytes).
struct LitVertex {
  float x, y, z, nx, ny, nz;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(LitVertex) == 36);

// Screen position with reciprocal w, diffuse, one texture coordinate set ($144, 28 bytes).
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

struct Rgb {
  int r, g, b;
};

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates the device (windowed unless fullscreen) with this back buffer.
  void Open(uint32_t width, uint32_t height, D3DFORMAT format = D3DFMT_X8R8G8B8,
            D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE, bool fullscreen = false);
  // Reads the back buffer; Pixel(x, y) is top-down like Direct3D.
  void Read();
  Rgb Pixel(int x, int y) const;
  // Draws a screen rectangle as a triangle strip (clockwise on screen) through DrawPrimitiveUP.
  void ScreenRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float u0 = 0, float v0 = 0, float u1 = 1,
                  float v1 = 1, float z = 0);
  // A solid texture of one colour per texel, rows top-down, ARGB values.
  plat::TexturePtr MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb,
                               D3DFORMAT format = D3DFMT_A8R8G8B8);
  void Begin(D3DCOLOR clear = 0xFF000000, float z = 1.0f);
  void End();

  plat::HWND window = nullptr;
  plat::Direct3DPtr d3d;
  plat::DevicePtr dev;
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// |a - b| <= tolerance per channel.
::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 3);

}  // namespace device_test
