// The bitmap fonts: glyph strips of the 58-glyph alphabet rasterised with FreeType (white
// glyphs, alpha = coverage, four sub-fonts), and the metrics file written from the same
// glyph measurements.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datagen/paint/canvas.h"
#include "datagen/datagen.h"

namespace dg {

// The 58 glyphs in strip order, as Windows-1252 bytes.
extern const std::string kFontAlphabet;

struct FontRamp {
  int maxPhase, minPhase, riseRate, fallRate;
  uint32_t colourAtMin, colourAtMax;  // 0x00RRGGBB
};

struct BitmapFontSpec {
  std::string face;                 // TrueType file
  std::array<int, 4> pixelSizes;    // pixels per em of sub-fonts 0..3
  std::vector<FontRamp> ramps;      // written as ramps 0..K-1
  int pictureWidth = 1024;
  int baseSpacing = 2;              // transparent columns at the right of every cell
  int spacing = 1;                  // extra advance per glyph
};

struct BitmapFont {
  Canvas picture;
  std::vector<std::string> ofs;  // the lines of the metrics file
};

BitmapFont BuildBitmapFont(const BitmapFontSpec& spec);

// How a demo font is made, by its stem in FONTS.TXT; throws for an unknown stem.
BitmapFontSpec DemoFontSpec(const std::string& stem);

// Writes FONTS\<stem>.ZQP and FONTS\<stem>.OFS.
void EmitBitmapFont(const std::string& stem, const BitmapFont& font, Req req);

}  // namespace dg
