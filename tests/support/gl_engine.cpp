/*
 * Brings up a window, a GL device and a framework engine in that order, and takes them down in
 * reverse. The shared Engine and Camera pointers are set while it is open, so tests can draw
 * through the framework.
 */
#include "support/gl_engine.h"

#include "framework/u_camera.h"
#include "platform/device_gl.h"

namespace kktest {

bool GlEngine::Open(uint32_t width, uint32_t height) {
  using namespace plat;
  if (!EnsureVideo()) return false;
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GL Engine Test";
    if (!RegisterClass(&wc)) return false;
    registered = true;
  }
  hwnd = CreateWindow("GL Engine Test", "test", WS_CAPTION, 0, 0, int(width), int(height), nullptr, nullptr,
                      GetModuleHandle(nullptr), nullptr);
  if (!hwnd) return false;
  if (CreateGlDevice(hwnd, StandardCaps(), WindowedPresentParams(width, height), &device) != S_OK || !device)
    return false;
  engine = std::make_unique<TKXEngine>();
  engine->Device = device;
  engine->Window = hwnd;
  engine->BackBufferDesc.Width = width;
  engine->BackBufferDesc.Height = height;
  engine->Active = 1;
  engine->FrameDelta = 1.0f / 60;
  // The shared pointer is set before the device callbacks run; the camera is used only after they
  // succeed.
  Engine = engine.get();
  if (engine->DoDeviceCreated() != S_OK || engine->DoDeviceReset() != S_OK) return false;
  Camera->SetProjection(Camera->Fov, float(width) / float(height), 30, 1700);
  return true;
}

void GlEngine::Close() {
  // Another engine may have become the shared one meanwhile, and then it stays. Each pointer is
  // nulled, so the destructor can follow an explicit Close.
  if (Engine == engine.get()) Engine = nullptr;
  delete Camera;
  Camera = nullptr;
  engine.reset();
  device.reset();
  if (hwnd) plat::DestroyWindow(hwnd);
  hwnd = nullptr;
}

}  // namespace kktest
