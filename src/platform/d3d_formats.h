// The format classes the device and the Direct3D object's checks share: which formats a
// back buffer, a texture and a depth buffer may have.
#pragma once
#include "platform/d3d_types.h"

namespace plat {

bool IsBackBufferFormat(D3DFORMAT f);
bool IsTextureFormat(D3DFORMAT f);
bool IsDepthFormat(D3DFORMAT f);

}  // namespace plat
