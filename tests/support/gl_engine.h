// An engine on a GL device in a hidden window, with its camera and default states, for
// tests that draw through the framework and read the back buffer.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "framework/kx_engine.h"
#include "platform/d3d.h"
#include "platform/window.h"

namespace kktest {

class GlEngine {
 public:
  // Opens the window, the device and the engine (camera created, device reset run, the
  // projection set for the back buffer's aspect). False when this machine has no GL device;
  // the caller skips then.
  bool Open(uint32_t width, uint32_t height);
  void Close();
  ~GlEngine() { Close(); }

  plat::HWND hwnd = nullptr;
  plat::DevicePtr device;
  std::unique_ptr<TKXEngine> engine;
};

}  // namespace kktest
