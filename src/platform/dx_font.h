// Stands in for D3DX's font object made from a GDI font (CreateFont, D3DXCreateFont,
// ID3DXFont). Every face is drawn with DejaVu Sans (bold from weight 600) through
// SDL2_ttf; a height below 0 is the character height in pixels (Verdana -12 becomes
// DejaVu Sans at 12 px), above 0 the cell height. The printable ASCII glyphs are rendered
// once, when the font is made, into an atlas texture in the managed pool; text is drawn
// as sprite quads from it, modulated by the colour.
//
// What it does not do: other faces, characters outside ASCII (drawn as blanks), kerning,
// the DT_ formatting flags (text starts at the rectangle's top-left corner; lines break at
// LF), clipping when the rectangle is empty or inverted (as (X, Y, -1, -1) is).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d.h"
#include "platform/dx_sprite.h"

namespace plat {

// The GDI font description: what CreateFont is given.
struct FontSpec {
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t Weight = 0;  // 0 default, 700 bold
  uint32_t CharSet = 0;
  std::string FaceName;
};

class Font;
using FontPtr = std::shared_ptr<Font>;

// D3DERR_NOTAVAILABLE when the font file cannot be opened or the atlas not made.
Result D3DXCreateFont(const DevicePtr& device, const FontSpec& spec, FontPtr* out);

// The font file drawn for a weight (DejaVu Sans or DejaVu Sans Bold).
std::string FontFileFor(int32_t weight);

class Font {
 public:
  explicit Font(DevicePtr device);
  Result Init(const FontSpec& spec);

  Result Begin();
  Result End();
  // count -1: up to the terminating NUL. Returns the height of the text drawn (0 on failure).
  int32_t DrawTextA(const char* text, int32_t count, RECT* rect, uint32_t format, D3DCOLOR color);
  Result OnLostDevice();
  Result OnResetDevice();

  int32_t LineHeight() const { return lineHeight_; }
  int32_t PixelSize() const { return pixelSize_; }
  const TexturePtr& Atlas() const { return atlas_; }

 private:
  struct Glyph {
    RECT cell{};       // in the atlas
    int32_t xoff = 0;  // pen position inside the cell
    int32_t advance = 0;
    bool present = false;
  };
  DevicePtr device_;
  SpritePtr sprite_;
  TexturePtr atlas_;
  Glyph glyphs_[128];
  int32_t lineHeight_ = 0;
  int32_t pixelSize_ = 0;
  bool begun_ = false;
};

}  // namespace plat
