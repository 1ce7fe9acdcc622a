/*
 * Rasterises the printable ASCII glyphs into one texture and draws text as sprites cut from it.
 * D3DXCreateFont runs Init, which fills the glyph table, uploads the atlas and finally makes the
 * sprite; drawing relies on all three. DrawTextA uses the batch opened by Begin, or opens and
 * closes its own when none is open, with begun_ recording which case holds.
 */
#include "platform/dx_font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace plat {

namespace {

constexpr int kAtlasWidth = 256;
constexpr int kFirstGlyph = 32, kLastGlyph = 126;

bool StartTtf() {
  if (TTF_WasInit()) return true;
  return TTF_Init() == 0;
}

}  // namespace

std::string FontFileFor(int32_t weight) {
  const char* file = weight >= 600 ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/", "/usr/share/fonts/TTF/"}) {
    std::string path = std::string(dir) + file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  // With no file found the first candidate is still returned; TTF_OpenFont then fails on it and
  // Init reports D3DERR_NOTAVAILABLE.
  return std::string("/usr/share/fonts/truetype/dejavu/") + file;
}

Result D3DXCreateFont(const DevicePtr& device, const FontSpec& spec, FontPtr* out) {
  if (!out) return D3DERR_INVALIDCALL;
  // Cleared first, so a failure below leaves the caller with null rather than an old font.
  out->reset();
  if (!device) return D3DERR_INVALIDCALL;
  auto font = std::make_shared<Font>(device);
  Result r = font->Init(spec);
  if (Failed(r)) return r;
  *out = std::move(font);
  return S_OK;
}

Font::Font(DevicePtr device) : device_(std::move(device)) {}

Result Font::Init(const FontSpec& spec) {
  // Negative heights are character heights (the em), positive ones cell heights, of
  // which the em is about 85 % for DejaVu Sans.
  int32_t px = spec.Height < 0 ? -spec.Height
               : spec.Height > 0 ? static_cast<int32_t>(std::lround(spec.Height * 0.85))
                                 : 12;
  // A Height of -12 gives 12, 20 gives 17 (20 * 0.85), 0 gives 12, and -2 is raised to 4.
  px = std::clamp(px, 4, 256);
  pixelSize_ = px;
  if (!StartTtf()) return D3DERR_NOTAVAILABLE;
  TTF_Font* font = TTF_OpenFont(FontFileFor(spec.Weight).c_str(), px);
  if (!font) return D3DERR_NOTAVAILABLE;
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  lineHeight_ = TTF_FontLineSkip(font);
  const int cellHeight = TTF_FontHeight(font);

  // Render every glyph and place it in the atlas, row by row.
  struct Rendered {
    SDL_Surface* surface = nullptr;
  } rendered[128];
  // Cells start at 1 and are spaced one texel apart, which keeps filtering from picking up a
  // neighbour's edge.
  int x = 1, y = 1;
  for (int ch = kFirstGlyph; ch <= kLastGlyph; ++ch) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(ch), &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
    Glyph& g = glyphs_[ch];
    g.advance = advance;
    // A glyph reaching left of the pen, say minx -2, gets xoff 2 and is drawn two pixels further
    // left.
    g.xoff = minx < 0 ? -minx : 0;
    SDL_Surface* s = ch == ' ' ? nullptr : TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(ch), {255, 255, 255, 255});
    // A space, or a glyph that failed to render, gets an empty cell but keeps its advance.
    int w = s ? s->w : 0, h = s ? s->h : cellHeight;
    // With x at 250 a glyph 8 wide would need 259 > 256 columns, so it starts a new row.
    if (x + w + 1 > kAtlasWidth) {
      x = 1;
      y += cellHeight + 1;
    }
    g.cell = {x, y, x + w, y + h};
    g.present = true;
    // Kept until all cells are placed, since the atlas height is known only then.
    rendered[ch].surface = s;
    x += w + 1;
  }
  const int atlasHeight = y + cellHeight + 1;
  TTF_CloseFont(font);

  Result r = device_->CreateTexture(kAtlasWidth, static_cast<uint32_t>(atlasHeight), 1, 0, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &atlas_);
  D3DLOCKED_RECT lr{};
  if (Succeeded(r)) r = atlas_->LockRect(0, &lr, nullptr, 0);
  if (Succeeded(r)) {
    auto* bits = static_cast<uint8_t*>(lr.pBits);
    for (int ch = kFirstGlyph; ch <= kLastGlyph; ++ch) {
      SDL_Surface* s = rendered[ch].surface;
      if (!s) continue;
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      if (!argb) continue;
      const RECT& c = glyphs_[ch].cell;
      // Surface and texture have their own row pitch, so rows are copied singly; the limits keep
      // the copy inside the atlas.
      for (int row = 0; row < argb->h && c.top + row < atlasHeight; ++row)
        std::memcpy(bits + static_cast<ptrdiff_t>(c.top + row) * lr.Pitch + static_cast<ptrdiff_t>(c.left) * 4,
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(row) * argb->pitch,
                    static_cast<size_t>(std::min(argb->w, kAtlasWidth - static_cast<int>(c.left))) * 4);
      SDL_FreeSurface(argb);
    }
    atlas_->UnlockRect(0);
  }
  // Reached on failure too, so the surfaces are freed either way.
  for (auto& rs : rendered)
    if (rs.surface) SDL_FreeSurface(rs.surface);
  if (Failed(r)) {
    atlas_.reset();
    return D3DERR_NOTAVAILABLE;
  }
  return D3DXCreateSprite(device_, &sprite_);
}

Result Font::Begin() {
  if (!sprite_ || begun_) return D3DERR_INVALIDCALL;
  Result r = sprite_->Begin();
  if (Succeeded(r)) begun_ = true;
  return r;
}

Result Font::End() {
  if (!sprite_ || !begun_) return D3DERR_INVALIDCALL;
  // Cleared before the sprite's End, so a failure there does not leave the font stuck in a batch.
  begun_ = false;
  return sprite_->End();
}

int32_t Font::DrawTextA(const char* text, int32_t count, RECT* rect, uint32_t format, D3DCOLOR color) {
  (void)format;
  if (!sprite_ || !atlas_ || !text || !rect) return 0;
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  const bool implicit = !begun_;
  if (implicit && Failed(Begin())) return 0;
  const bool clip = rect->right > rect->left && rect->bottom > rect->top;
  const int32_t spaceAdvance = glyphs_[static_cast<unsigned char>(' ')].advance;
  int32_t penX = rect->left, penY = rect->top, lines = n ? 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    auto ch = static_cast<unsigned char>(text[i]);
    if (ch == '\r') continue;
    if (ch == '\n') {
      penX = rect->left;
      penY += lineHeight_;
      ++lines;
      continue;
    }
    const Glyph* g = ch < 128 && glyphs_[ch].present ? &glyphs_[ch] : nullptr;
    if (!g) {
      penX += spaceAdvance;
      continue;
    }
    const int32_t w = g->cell.right - g->cell.left, h = g->cell.bottom - g->cell.top;
    const int32_t left = penX - g->xoff;
    // A glyph that would cross an edge is dropped whole, not cut; the pen still advances past it.
    const bool inside = !clip || (left >= rect->left && left + w <= rect->right && penY + h <= rect->bottom);
    if (w > 0 && inside) {
      D3DXVECTOR2 at{static_cast<float>(left), static_cast<float>(penY)};
      sprite_->Draw(atlas_, &g->cell, nullptr, nullptr, 0, &at, color);
    }
    penX += g->advance;
  }
  if (implicit) End();
  // Lines are counted by LF, clipped ones included: "A", LF, "B" gives 2 * lineHeight_.
  return lines * lineHeight_;
}

Result Font::OnLostDevice() {
  if (begun_) End();
  return sprite_ ? sprite_->OnLostDevice() : S_OK;
}

Result Font::OnResetDevice() { return sprite_ ? sprite_->OnResetDevice() : S_OK; }

}  // namespace plat
