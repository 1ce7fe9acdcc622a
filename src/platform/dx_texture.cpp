#include "platform/dx_texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace plat {

namespace {

// Pictures with more pixels than this are refused before decoding (a 4096 x 4096 picture).
constexpr uint64_t kMaxPicturePixels = 4096ull * 4096ull;

uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
uint32_t Le16(const uint8_t* p) { return (uint32_t{p[1]} << 8) | p[0]; }
uint32_t Le32(const uint8_t* p) { return (Le16(p + 2) << 16) | Le16(p); }

// Recognises the picture's kind by its content and reads its size from the header.
bool Sniff(const uint8_t* d, size_t n, D3DXIMAGE_FILEFORMAT& kind, uint32_t& w, uint32_t& h) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 24 && std::memcmp(d, kPng, 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
    kind = D3DXIFF_PNG;
    w = Be32(d + 16);
    h = Be32(d + 20);
    return true;
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
    // Walk the marker segments up to the first frame header.
    size_t pos = 2;
    while (pos + 4 <= n) {
      if (d[pos] != 0xFF) return false;
      uint8_t marker = d[pos + 1];
      if (marker == 0xFF) {
        ++pos;
        continue;
      }
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
        pos += 2;
        continue;
      }
      if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan before any frame
      uint32_t len = Be16(d + pos + 2);
      if (len < 2) return false;
      bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (pos + 9 > n) return false;
        kind = D3DXIFF_JPG;
        h = Be16(d + pos + 5);
        w = Be16(d + pos + 7);
        return true;
      }
      pos += 2 + len;
    }
    return false;
  }
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    uint32_t header = Le32(d + 14);
    kind = D3DXIFF_BMP;
    if (header == 12) {
      w = Le16(d + 18);
      h = Le16(d + 20);
      return true;
    }
    if (header < 40 || n < 26) return false;
    auto sw = static_cast<int32_t>(Le32(d + 18)), sh = static_cast<int32_t>(Le32(d + 22));
    if (sw <= 0 || sh == 0 || sh == INT32_MIN) return false;
    w = static_cast<uint32_t>(sw);
    h = static_cast<uint32_t>(sh < 0 ? -sh : sh);
    return true;
  }
  // TGA has no signature: accept only headers whose fields are all valid.
  if (n >= 18) {
    uint8_t mapType = d[1], type = d[2], bpp = d[16];
    bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    bool mapped = type == 1 || type == 9;
    bool bppOk = bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
    bool mapOk = mapType == 0 ? !mapped : (mapType == 1 && (d[7] == 15 || d[7] == 16 || d[7] == 24 || d[7] == 32));
    if (typeOk && bppOk && mapOk) {
      kind = D3DXIFF_TGA;
      w = Le16(d + 12);
      h = Le16(d + 14);
      // Uncompressed pictures must hold all their pixels (the decoder would pad them).
      if (type <= 3) {
        uint64_t mapBytes = mapType ? uint64_t{Le16(d + 5)} * ((d[7] + 7u) / 8u) : 0;
        uint64_t need = 18u + d[0] + mapBytes + uint64_t{w} * h * ((bpp + 7u) / 8u);
        if (n < need) return false;
      }
      return true;
    }
  }
  return false;
}

// Every chunk of a PNG lies within the data, up to and including IEND. The PNG reader
// behind SDL_image does not see the end of a memory source: a chunk that claims more bytes
// than there are is read on past the end, inflating garbage for as long as the claim
// (seconds for a claim of 2 GB), and a missing IEND has it read a header from beyond.
bool PngChunksFit(const uint8_t* d, size_t n) {
  size_t pos = 8;  // after the signature
  while (n - pos >= 12) {
    const uint32_t len = Be32(d + pos);
    if (len > 0x7FFFFFFFu || len > n - pos - 12) return false;
    if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + static_cast<size_t>(len);
  }
  return false;
}

bool SaneSize(uint64_t w, uint64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

// One level down: each pixel the mean of its 2 x 2 block (edges repeat on odd sizes).
// src is the level above as the texture holds it (B, G, R, A bytes, pitch w x 4).
std::vector<uint32_t> HalveLevel(const uint8_t* src, uint32_t w, uint32_t h, uint32_t nw, uint32_t nh) {
  auto at = [&](uint32_t x, uint32_t y) {
    const uint8_t* b = src + (static_cast<size_t>(y) * w + x) * 4;
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  };
  std::vector<uint32_t> out(static_cast<size_t>(nw) * nh);
  for (uint32_t y = 0; y < nh; ++y)
    for (uint32_t x = 0; x < nw; ++x) {
      uint32_t x0 = std::min(w - 1, 2 * x), x1 = std::min(w - 1, 2 * x + 1);
      uint32_t y0 = std::min(h - 1, 2 * y), y1 = std::min(h - 1, 2 * y + 1);
      uint32_t p[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
      uint32_t v = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t s = 2;  // rounds to nearest
        for (uint32_t q : p) s += (q >> shift) & 0xFF;
        v |= (s / 4) << shift;
      }
      out[static_cast<size_t>(y) * nw + x] = v;
    }
  return out;
}

Result WriteLevel(Texture& tex, uint32_t level, const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h,
                  bool forceOpaque) {
  D3DLOCKED_RECT lr{};
  Result r = tex.LockRect(level, &lr, nullptr, 0);
  if (Failed(r)) return r;
  for (uint32_t y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(lr.pBits) + static_cast<ptrdiff_t>(y) * lr.Pitch;
    const uint32_t* src = &pixels[static_cast<size_t>(y) * w];
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t v = forceOpaque ? (src[x] | 0xFF000000u) : src[x];
      row[4 * x] = static_cast<uint8_t>(v);
      row[4 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(v >> 16);
      row[4 * x + 3] = static_cast<uint8_t>(v >> 24);
    }
  }
  return tex.UnlockRect(level);
}

}  // namespace

Result DecodePicture(const void* data, size_t size, DecodedPicture& out) {
  out = DecodedPicture{};
  if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return D3DXERR_INVALIDDATA;
  const auto* bytes = static_cast<const uint8_t*>(data);
  D3DXIMAGE_FILEFORMAT kind{};
  uint32_t w = 0, h = 0;
  if (!Sniff(bytes, size, kind, w, h) || !SaneSize(w, h)) return D3DXERR_INVALIDDATA;
  if (kind == D3DXIFF_PNG && !PngChunksFit(bytes, size)) return D3DXERR_INVALIDDATA;

  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return D3DXERR_INVALIDDATA;
  SDL_Surface* s = nullptr;
  switch (kind) {
    case D3DXIFF_PNG:
      s = IMG_LoadPNG_RW(rw);
      break;
    case D3DXIFF_JPG:
      s = IMG_LoadJPG_RW(rw);
      break;
    case D3DXIFF_BMP:
      s = IMG_LoadBMP_RW(rw);
      break;
    case D3DXIFF_TGA:
      s = IMG_LoadTGA_RW(rw);
      break;
  }
  SDL_RWclose(rw);
  if (!s) return D3DXERR_INVALIDDATA;
  bool alpha = SDL_ISPIXELFORMAT_ALPHA(s->format->format) || SDL_HasColorKey(s) == SDL_TRUE;
  if (s->format->palette)
    for (int i = 0; i < s->format->palette->ncolors; ++i)
      if (s->format->palette->colors[i].a != 255) alpha = true;
  SDL_Surface* argb = SaneSize(static_cast<uint32_t>(std::max(s->w, 0)), static_cast<uint32_t>(std::max(s->h, 0)))
                          ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)
                          : nullptr;
  SDL_FreeSurface(s);
  if (!argb) return D3DXERR_INVALIDDATA;

  out.Info.Width = static_cast<uint32_t>(argb->w);
  out.Info.Height = static_cast<uint32_t>(argb->h);
  out.Info.ImageFileFormat = kind;
  out.Pixels.resize(static_cast<size_t>(out.Info.Width) * out.Info.Height);
  SDL_LockSurface(argb);
  for (uint32_t y = 0; y < out.Info.Height; ++y)
    std::memcpy(&out.Pixels[static_cast<size_t>(y) * out.Info.Width],
                static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch,
                static_cast<size_t>(out.Info.Width) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  if (!alpha)
    for (uint32_t& p : out.Pixels) p |= 0xFF000000u;
  out.HasAlpha = alpha;
  out.Info.Format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
  return S_OK;
}

namespace {

// The colour key applied and the format chosen as the file's picture asks.
D3DFORMAT PrepareFormat(DecodedPicture& pic, D3DFORMAT format, D3DCOLOR colorKey) {
  if (colorKey != 0)
    for (uint32_t& p : pic.Pixels)
      if (p == colorKey) p = 0;
  if (format != D3DFMT_UNKNOWN) return format;
  return (pic.HasAlpha || colorKey != 0) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// The picture into the texture's levels, the further ones box filtered from the first.
Result FillLevels(Texture& tex, DecodedPicture&& pic, D3DXIMAGE_INFO* info) {
  const uint32_t w = pic.Info.Width, h = pic.Info.Height;
  const bool opaque = tex.Format() == D3DFMT_X8R8G8B8;
  Result r = WriteLevel(tex, 0, pic.Pixels, w, h, opaque);
  // Each further level is made from the one above as the texture holds it: the decoded
  // pixels go as soon as the first level has them. (Forcing the alpha of an opaque format
  // first changes no colour channel of the means.)
  std::vector<uint32_t>().swap(pic.Pixels);
  for (uint32_t l = 1; Succeeded(r) && l < tex.GetLevelCount(); ++l) {
    const uint32_t nw = tex.Width(l), nh = tex.Height(l);
    std::vector<uint32_t> level = HalveLevel(tex.LevelData(l - 1), tex.Width(l - 1), tex.Height(l - 1), nw, nh);
    r = WriteLevel(tex, l, level, nw, nh, opaque);
  }
  if (Failed(r)) return r;
  if (info) {
    *info = pic.Info;
    info->MipLevels = 1;
  }
  return S_OK;
}

}  // namespace

Result D3DXCreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                           D3DPOOL pool, uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                           D3DXIMAGE_INFO* info, TexturePtr* out) {
  (void)filter;
  (void)mipFilter;
  if (!out) return D3DERR_INVALIDCALL;
  out->reset();
  if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
  if ((width != 0 && width != D3DX_DEFAULT) || (height != 0 && height != D3DX_DEFAULT)) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
    return D3DERR_INVALIDCALL;

  DecodedPicture pic;
  Result r = DecodePicture(data, size, pic);
  if (Failed(r)) return r;
  const D3DFORMAT texFormat = PrepareFormat(pic, format, colorKey);
  TexturePtr tex;
  r = device->CreateTexture(pic.Info.Width, pic.Info.Height, (mipLevels == D3DX_DEFAULT) ? 0 : mipLevels, usage,
                            texFormat, pool, &tex);
  if (Failed(r) || !tex) return Failed(r) ? r : D3DERR_INVALIDCALL;
  r = FillLevels(*tex, std::move(pic), info);
  if (Failed(r)) return r;
  // A managed texture goes to the device at once: a backend that keeps the texels itself
  // frees the memory copy now instead of holding every loaded picture until its first draw.
  if (pool == D3DPOOL_MANAGED) tex->PreLoad();
  *out = std::move(tex);
  return S_OK;
}

Result D3DXCreateDetachedTextureFromPicture(DecodedPicture&& pic, uint32_t mipLevels, uint32_t usage,
                                            D3DFORMAT format, D3DPOOL pool, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, TexturePtr* out) {
  if (!out) return D3DERR_INVALIDCALL;
  out->reset();
  if (pic.Pixels.empty() || pic.Pixels.size() != static_cast<size_t>(pic.Info.Width) * pic.Info.Height)
    return D3DERR_INVALIDCALL;
  if (format != D3DFMT_UNKNOWN && format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
    return D3DERR_INVALIDCALL;
  const D3DFORMAT texFormat = PrepareFormat(pic, format, colorKey);
  TexturePtr tex;
  Result r = MakeDetachedTexture(pic.Info.Width, pic.Info.Height, (mipLevels == D3DX_DEFAULT) ? 0 : mipLevels,
                                 usage, texFormat, pool, &tex);
  if (Failed(r)) return r;
  r = FillLevels(*tex, std::move(pic), info);
  if (Failed(r)) return r;
  *out = std::move(tex);
  return S_OK;
}

}  // namespace plat
