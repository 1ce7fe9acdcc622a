// Test helpers for the scene and the engine: a scripted adapter, the recording backend,
// and synthetic SDL window events for the message pump.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/d3d.h"
#include "platform/window.h"

namespace kktest {

// Desktop 1024 x 768 in X8R8G8B8; modes 640 x 480 and 800 x 600 in R5G6B5 and X8R8G8B8.
plat::AdapterDescription TestAdapter(bool canRenderWindowed = true);

// Selects a backend and a scripted adapter list for the test's duration; restores the
// defaults at the end.
class DeviceScript {
 public:
  explicit DeviceScript(plat::DeviceBackend backend,
                        std::vector<plat::AdapterDescription> adapters = {TestAdapter()});
  ~DeviceScript();
  DeviceScript(const DeviceScript&) = delete;
  DeviceScript& operator=(const DeviceScript&) = delete;
};

// Pushes one SDL window event for the window; the pump turns it into messages.
void PushWindowEvent(plat::HWND hwnd, SDL_WindowEventID id, int data1 = 0, int data2 = 0);

}  // namespace kktest
