// Pictures as textures: the TKXTexture record (width, height and format of the image
// file, and the managed texture).
#pragma once
#include <cstdint>

#include "platform/d3d.h"

struct TKXTexture {
  int32_t Width = 0;   // of the image as stored, not of the texture the device made
  int32_t Height = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  plat::TexturePtr Texture;  // empty when loading failed; clearing it releases the texture
};
