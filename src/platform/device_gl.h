// The HAL device on OpenGL 2.1 (compatibility profile, fixed function): the back buffer is
// a framebuffer object (RGB8, or RGB565 for 16-bit formats; D16 depth; multisampled when
// asked), Present blits it stretched onto the window. The render and stage states live in
// the device's shadow and are applied lazily at draw time; GL never loses the device.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/d3d.h"

namespace plat {

struct GlLimits {
  bool valid = false;
  uint32_t maxTextureSize = 0;
  uint32_t maxTextureUnits = 0;
  std::vector<uint32_t> sampleCounts;  // supported multisample counts >= 2
};

// Limits of the GL implementation, probed once (with a hidden window when no GL device
// exists yet). invalid when no GL context can be made.
GlLimits QueryGlLimits();

Result CreateGlDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, DevicePtr* out);

// Reads the resolved back buffer of a GL device as top-down rows of 0xAARRGGBB values
// (width x height of the back buffer). False for other devices.
bool ReadBackBuffer(Device& device, std::vector<uint32_t>& pixels);

}  // namespace plat
