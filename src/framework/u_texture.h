// Pictures as textures: the TKXTexture record (width, height and format of the image
// file, and the managed texture), and the loader of enciphered picture files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d.h"

namespace plat {
struct D3DXIMAGE_INFO;
}

struct TKXTexture {
  int32_t Width = 0;   // of the image as stored, not of the texture the device made
  int32_t Height = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  plat::TexturePtr Texture;  // empty when loading failed; clearing it releases the texture
};

// Reads the picture file (Windows path relative to the current directory), deciphers it
// (Seed from NameSeed(FileName, Seed, False) when UseNameSeed; nothing when the seed is
// 0) and makes Tex's texture from it on the engine's device. A missing file throws
// plat::FileOpenError; a picture that cannot be read leaves Tex without texture and with
// its previous Width, Height and Format, and returns the failure.
plat::Result LoadTexture(const std::string& FileName, D3DCOLOR ColorKey, int32_t MipLevels, TKXTexture& Tex,
                         uint8_t Direction, int32_t Seed, bool TableMode, bool UseNameSeed);

// Makes Tex's texture from the first Size bytes of Stream (a picture file): the old
// texture is released first; on success Width, Height and Format are the file's.
// MipLevels 0 (or any negative count, read unsigned) makes the whole chain. Needs the
// engine's device.
plat::Result TextureFromStream(const std::vector<uint8_t>& Stream, int32_t Size, D3DCOLOR ColorKey, TKXTexture& Tex,
                               int32_t MipLevels);

// Makes the picture file's texture off any device, for a worker thread: reads FileName,
// deciphers it with Seed and decodes it into a managed texture of MipLevels levels (0:
// the whole chain). Touches no shared state; nullptr when the file is missing or does not
// decode, so that the normal load meets and reports the same failure.
plat::TexturePtr MakeDetachedPictureTexture(const std::string& FileName, int32_t Seed, uint32_t MipLevels,
                                            plat::D3DXIMAGE_INFO& Info);

// Tex takes a texture made off the device (plat::D3DXCreateDetachedTextureFromPicture,
// Info from it) as TextureFromStream would have made it: the old texture is released
// first, the engine's device adopts it unless it did already, and without a device, or
// over its limits, Tex is left without texture.
plat::Result AdoptTexture(const plat::TexturePtr& Texture, const plat::D3DXIMAGE_INFO& Info, TKXTexture& Tex);
