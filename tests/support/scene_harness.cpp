/*
 * Scripts the graphics adapters that the platform layer reports and queues synthetic window
 * events. The script is global state, so DeviceScript objects must not overlap: the first one to
 * end would remove the other's adapters.
 */
#include "support/scene_harness.h"

namespace kktest {

plat::AdapterDescription TestAdapter(bool canRenderWindowed) {
  plat::AdapterDescription a;
  a.Desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  a.Modes = {{640, 480, 60, D3DFMT_R5G6B5},
             {640, 480, 60, D3DFMT_X8R8G8B8},
             {800, 600, 60, D3DFMT_R5G6B5},
             {800, 600, 60, D3DFMT_X8R8G8B8}};
  a.DeviceFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  a.DepthFormats = {D3DFMT_D16};
  a.MultiSampleCounts = {2, 4};
  a.Caps = plat::StandardCaps();
  // Clears this one bit and keeps the other standard capabilities.
  if (!canRenderWindowed) a.Caps.Caps2 &= ~D3DCAPS2_CANRENDERWINDOWED;
  return a;
}

DeviceScript::DeviceScript(plat::DeviceBackend backend, std::vector<plat::AdapterDescription> adapters) {
  plat::SetDeviceBackend(backend);
  plat::SetDirect3DScriptForTests(std::move(adapters));
}

DeviceScript::~DeviceScript() {
  plat::SetDirect3DScriptForTests(std::nullopt);
  // Also undoes a creation failure that the test itself switched on.
  plat::SetDirect3DCreateFailsForTests(false);
}

void PushWindowEvent(plat::HWND hwnd, SDL_WindowEventID id, int data1, int data2) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // SDL events name their window by id, so the handle is translated first.
  e.window.windowID = SDL_GetWindowID(plat::SdlWindowOf(hwnd));
  e.window.event = static_cast<Uint8>(id);
  e.window.data1 = data1;
  e.window.data2 = data2;
  SDL_PushEvent(&e);
}

}  // namespace kktest
