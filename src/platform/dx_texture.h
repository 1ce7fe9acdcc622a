// Stands in for D3DX's texture creation from an image file in memory
// (D3DXCreateTextureFromFileInMemoryEx). SDL2_image decodes PNG, JPEG, BMP and TGA,
// recognised by their content, never by a file name. The texture is made at the
// picture's own size (no power-of-two stretch) in A8R8G8B8 when the picture has alpha
// (or a colour key is given) and X8R8G8B8 otherwise; its further mip levels are box
// filtered from the first.
//
// What it does not do: resizing to a requested size or format, palettes, DDS and the
// other D3DX file formats, pictures larger than the device's texture limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d.h"

namespace plat {

constexpr Result D3DXERR_INVALIDDATA = MakeResult(0x88760B59u);
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
};

// What the file says about itself.
struct D3DXIMAGE_INFO {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t Depth = 1;
  uint32_t MipLevels = 1;
  D3DFORMAT Format = D3DFMT_UNKNOWN;  // R8G8B8 for colour only, A8R8G8B8 with alpha
  D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_BMP;
};

// Pictures larger than this on a side are refused before they are decoded.
constexpr uint32_t kMaxPictureSide = 16384;

// A decoded picture: rows top to bottom, 0xAARRGGBB values (B, G, R, A bytes in memory).
struct DecodedPicture {
  D3DXIMAGE_INFO Info;
  bool HasAlpha = false;
  std::vector<uint32_t> Pixels;
};

// Decodes a picture file held in memory. D3DXERR_INVALIDDATA for anything that is not a
// readable PNG, JPEG, BMP or TGA picture of a sane size.
Result DecodePicture(const void* data, size_t size, DecodedPicture& out);

// Creates a texture from a picture file in memory. width and height must be 0 or
// D3DX_DEFAULT (the file's), format D3DFMT_UNKNOWN (taken from the file); mipLevels 0 or
// D3DX_DEFAULT makes the whole chain. colorKey 0 is none; otherwise pixels equal to it
// (alpha included) become transparent black. filter and mipFilter are accepted as given
// (box filtering is always used). info, when given, receives the file's description.
// On failure *out is empty.
Result D3DXCreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                           D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                           D3DXIMAGE_INFO* info, TexturePtr* out);

// The same from a picture decoded beforehand, into a texture of no device
// (MakeDetachedTexture) for Device::AdoptTexture: neither touches anything shared, so
// decoding and this may run on another thread. The picture's pixels are taken; a managed
// texture goes to the backend when adopted (see u_texture AdoptTexture).
Result D3DXCreateDetachedTextureFromPicture(DecodedPicture&& picture, uint32_t mipLevels, uint32_t usage,
                                            D3DFORMAT format, D3DPOOL pool, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, TexturePtr* out);

}  // namespace plat
