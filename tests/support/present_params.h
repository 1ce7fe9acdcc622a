// Presentation parameters of a windowed test device: one X8R8G8B8 back buffer with D16 depth.
#pragma once
#include "platform/d3d.h"

namespace kktest {

inline D3DPRESENT_PARAMETERS WindowedPresentParams(uint32_t width, uint32_t height,
                                                   D3DFORMAT format = D3DFMT_X8R8G8B8) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = format;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = 1;
  p.EnableAutoDepthStencil = 1;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

}  // namespace kktest
