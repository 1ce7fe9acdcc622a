/*
 * Sets up a real OpenGL device on its own window for each test and reads the drawn pixels back for
 * comparison. SetUp prepares the window class and the Direct3D object, and Open must follow before
 * a test draws, since the other methods use the device and the width it sets. A test then brackets
 * its draws with Begin and End; End fills the pixel buffer that Pixel looks into.
 */
#include "support/device_gl_fixture.h"

#include <cstdlib>
#include <cstring>

using namespace plat;

namespace device_test {

namespace {
LRESULT FixtureProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
}  // namespace

void GlDeviceTest::SetUp() {
  ASSERT_TRUE(EnsureVideo()) << SDL_GetError();
  // Static, so one registration of the window class serves the tests of the whole process.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FixtureProc;
    wc.lpszClassName = "Device Test Window";
    registered = RegisterClass(&wc);
    ASSERT_TRUE(registered);
  }
  SetDeviceBackend(DeviceBackend::OpenGL);
  SetDirect3DScriptForTests(std::nullopt);
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
}

// The device goes before the Direct3D object and the window it was created on. gtest also runs
// this after a failed SetUp, and a test may never call Open, so the window can still be null.
void GlDeviceTest::TearDown() {
  dev.reset();
  d3d.reset();
  if (window) DestroyWindow(window);
}

void GlDeviceTest::Open(uint32_t w, uint32_t h, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples, bool fullscreen) {
  width = w;
  height = h;
  window = CreateWindow("Device Test Window", "t", WS_CAPTION | WS_SYSMENU, 0, 0, static_cast<int>(w),
                        static_cast<int>(h), nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  D3DPRESENT_PARAMETERS p = plat::WindowedPresentParams(w, h, format);
  p.MultiSampleType = samples;
  p.hDeviceWindow = window;
  p.Windowed = fullscreen ? 0 : 1;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
  // Plain colours: no lighting, no culling surprises unless a test asks for them.
  dev->SetRenderState(D3DRS_LIGHTING, 0);
}

void GlDeviceTest::Read() { ASSERT_TRUE(ReadBackBuffer(*dev, pixels)); }

Rgb GlDeviceTest::Pixel(int x, int y) const {
  // Rows lie top-down without padding: with width 64, pixel (3, 2) is entry 2 * 64 + 3 = 131. An
  // index past the buffer, as before the first Read, makes at() throw.
  uint32_t v = pixels.at(static_cast<size_t>(y) * width + static_cast<size_t>(x));
  return Rgb{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

void GlDeviceTest::ScreenRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float u0, float v0, float u1,
                              float v1, float z) {
  // Bottom-left, top-left, bottom-right, top-right: with x0 < x1 and y0 < y1 this strip order runs
  // clockwise on screen.
  ScreenVertex q[4] = {{x0, y1, z, 1, color, u0, v1},
                       {x0, y0, z, 1, color, u0, v0},
                       {x1, y1, z, 1, color, u1, v1},
                       {x1, y0, z, 1, color, u1, v0}};
  dev->SetVertexShader(0x144);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ScreenVertex)), S_OK);
}

TexturePtr GlDeviceTest::MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, D3DFORMAT format) {
  TexturePtr t;
  EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), S_OK);
  // EXPECT is used here because gtest's ASSERT macros need a void function; the null texture goes
  // to the caller.
  if (!t) return t;
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
  for (uint32_t y = 0; y < h; ++y) {
    // Pitch may be larger than the bytes of w texels, so rows are stepped by it.
    auto* row = static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * static_cast<size_t>(lr.Pitch);
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t c = argb[y * w + x];
      uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        std::memcpy(row + 4 * x, &c, 4);
      } else {
        // Each channel keeps its top bits: 0xFFFF8000 in R5G6B5 becomes 31 << 11 | 32 << 5 | 0 =
        // 0xFC00.
        uint16_t v = 0;
        if (format == D3DFMT_R5G6B5) v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        if (format == D3DFMT_A4R4G4B4)
          v = static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        // Alpha has one bit here, set from 0x80 upwards.
        if (format == D3DFMT_A1R5G5B5)
          v = static_cast<uint16_t>(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        std::memcpy(row + 2 * x, &v, 2);
      }
    }
  }
  EXPECT_EQ(t->UnlockRect(0), S_OK);
  return t;
}

void GlDeviceTest::Begin(D3DCOLOR clear, float z) {
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, z, 0), S_OK);
  ASSERT_EQ(dev->BeginScene(), S_OK);
}

void GlDeviceTest::End() {
  ASSERT_EQ(dev->EndScene(), S_OK);
  Read();
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

}  // namespace device_test
