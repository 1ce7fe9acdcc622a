// Helpers of the texture, sprite and font tests: a recording device that also keeps the
// vertices and a few states of every draw, textures filled by a function, the global
// engine pointed at a test device, and a headless GL device that can be read back.
#pragma once
#include <SDL.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_texture.h"
#include "platform/d3d.h"
#include "platform/device_gl.h"
#include "platform/device_record.h"
#include "platform/dx_sprite.h"
#include "platform/window.h"

namespace spritetest {

inline D3DPRESENT_PARAMETERS WindowedParams(uint32_t w, uint32_t h) {
  return plat::WindowedPresentParams(w, h);
}

// One draw as the device saw it: the vertices in index order and the states that matter.
struct CapturedDraw {
  std::vector<plat::SpriteVertex> vertices;  // three per triangle
  plat::Texture* texture = nullptr;
  uint32_t fvf = 0;
  uint32_t alphaBlend = 0, srcBlend = 0, destBlend = 0, zEnable = 0, cull = 0;
  uint32_t texTransformFlags = 0, colorOp = 0;
};

class CaptureDevice : public plat::RecordingDevice {
 public:
  CaptureDevice(uint32_t w = 640, uint32_t h = 480)
      : plat::RecordingDevice(nullptr, plat::StandardCaps(), WindowedParams(w, h)) {}
  std::vector<CapturedDraw> draws;

 protected:
  plat::Result DoDraw(const DrawCall& call) override {
    CapturedDraw d;
    uint32_t n = call.indices ? call.indexCount : plat::VertexCountOf(call.type, call.primCount);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t k = i;
      if (call.indices)
        k = call.indexSize == 2 ? reinterpret_cast<const uint16_t*>(call.indices)[i]
                                : reinterpret_cast<const uint32_t*>(call.indices)[i];
      if (fvf_ == 0x144 && call.stride >= sizeof(plat::SpriteVertex))
        d.vertices.push_back(*reinterpret_cast<const plat::SpriteVertex*>(call.vertices + k * call.stride));
    }
    d.texture = textures_[0].get();
    d.fvf = fvf_;
    d.alphaBlend = renderStates_[D3DRS_ALPHABLENDENABLE];
    d.srcBlend = renderStates_[D3DRS_SRCBLEND];
    d.destBlend = renderStates_[D3DRS_DESTBLEND];
    d.zEnable = renderStates_[D3DRS_ZENABLE];
    d.cull = renderStates_[D3DRS_CULLMODE];
    d.texTransformFlags = stageStates_[0][D3DTSS_TEXTURETRANSFORMFLAGS];
    d.colorOp = stageStates_[0][D3DTSS_COLOROP];
    draws.push_back(std::move(d));
    return plat::RecordingDevice::DoDraw(call);
  }
};

// A managed A8R8G8B8 texture of w x h whose texel (x, y) is f(x, y) as 0xAARRGGBB.
inline plat::TexturePtr MakeTexture(plat::Device& dev, uint32_t w, uint32_t h,
                                    const std::function<uint32_t(uint32_t, uint32_t)>& f) {
  plat::TexturePtr t;
  if (plat::Failed(dev.CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t))) return nullptr;
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + static_cast<ptrdiff_t>(y) * lr.Pitch)[x] = f(x, y);
  t->UnlockRect(0);
  return t;
}

inline TKXTexture MakeRecord(plat::Device& dev, uint32_t w, uint32_t h, uint32_t argb = 0xFFFFFFFFu) {
  TKXTexture t;
  t.Texture = MakeTexture(dev, w, h, [argb](uint32_t, uint32_t) { return argb; });
  t.Width = static_cast<int32_t>(w);
  t.Height = static_cast<int32_t>(h);
  t.Format = D3DFMT_A8R8G8B8;
  return t;
}

// Points the global Engine at an engine holding the device, for the time of a test.
class EngineScope {
 public:
  explicit EngineScope(plat::DevicePtr dev) {
    previous_ = Engine;
    engine_ = std::make_unique<TKXEngine>();
    engine_->Device = std::move(dev);
    Engine = engine_.get();
  }
  ~EngineScope() {
    Engine = previous_;
    engine_->Device = nullptr;
  }
  TKXEngine& engine() { return *engine_; }

 private:
  TKXEngine* previous_ = nullptr;
  std::unique_ptr<TKXEngine> engine_;
};

// A GL device on a hidden window (SDL's offscreen driver in the tests), or nothing when
// GL is not available here.
inline plat::LRESULT CALLBACK_GlTargetProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
  return plat::DefWindowProc(h, m, w, l);
}

struct GlTarget {
  plat::HWND window = nullptr;
  plat::Direct3DPtr d3d;
  plat::DevicePtr device;
  uint32_t width, height;

  GlTarget(uint32_t w, uint32_t h) : width(w), height(h) {
    using namespace plat;
    if (!EnsureVideo()) return;
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = CALLBACK_GlTargetProc;
      wc.lpszClassName = "Sprite Test Window";
      registered = RegisterClass(&wc);
    }
    // The Direct3D object first, then the window, as the scene does it.
    SetDirect3DScriptForTests(std::nullopt);
    SetDeviceBackend(DeviceBackend::OpenGL);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return;
    window = CreateWindow("Sprite Test Window", "sprites", WS_POPUP, 0, 0, static_cast<int>(w), static_cast<int>(h),
                          nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    if (!window) return;
    D3DPRESENT_PARAMETERS p = WindowedParams(w, h);
    Result r = d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    if (Failed(r)) {
      std::fprintf(stderr, "no GL device: %08x %s\n", static_cast<unsigned>(r), SDL_GetError());
      device = nullptr;
    }
  }
  ~GlTarget() {
    device = nullptr;
    d3d = nullptr;
    if (window && plat::IsWindow(window)) plat::DestroyWindow(window);
  }
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;
  bool Ok() const { return device != nullptr; }
  // Top-down 0xAARRGGBB pixels of the back buffer.
  std::vector<uint32_t> Read() const {
    std::vector<uint32_t> px;
    if (device) plat::ReadBackBuffer(*device, px);
    return px;
  }
  uint32_t At(const std::vector<uint32_t>& px, uint32_t x, uint32_t y) const { return px[y * width + x] | 0xFF000000u; }
};

}  // namespace spritetest
