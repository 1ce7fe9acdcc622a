// State of the menu's text layer: the visited line count, the loaded bitmap font's
// metrics and scale inputs, the shadow switch, and the start-up tables of the colour
// ramps and shadow passes. The line table, hints and ramps themselves are shared state
// (u_Variables.h).
#pragma once
#include <cstdint>
#include <string>

#include "shell/u_Variables.h"

// Metrics of one sub-font: glyph g occupies strip positions GlyphX[g] .. GlyphX[g+1],
// of which the last BaseSpacing columns are a gap.
struct TFontMetrics {
  uint16_t GlyphX[61];
  int16_t Height;   // glyph height in picture pixels
  int16_t Spacing;  // extra advance per glyph in picture pixels
  int16_t OriginX;  // picture X where the strip and each wrapped row begin
  int16_t OriginY;  // picture Y of the strip's first row
};

constexpr uint16_t NoRow = 0xFFFF;  // RowStart entry of a row that does not exist

inline uint8_t LineCount = 0;  // lines the drawing, hover and click loops visit (25)
inline uint8_t FontCount = 0;  // fonts listed in FONTS.TXT
inline TFontMetrics FontTable[4]{};
inline uint8_t BaseSpacing = 0;
inline int8_t SpacingAdjust[4]{};
inline uint16_t RowHeight = 0;
inline uint16_t RowStart[4][4]{};  // strip position where rows 1..4 of a sub-font begin
inline uint16_t FontSizePercent = 0;
inline uint8_t ShadowsOn = 1;  // switches all shadow passes

namespace plat {
class StringList;
}

// The values a font's metrics file (.OFS) holds: F sub-fonts, K ramps and G + 1 glyph
// boundaries per strip; what the file does not hold stays as loaded before.
struct TFontMetricsFile {
  int32_t SubFonts;    // F, 0..4
  int32_t Ramps;       // K, 0..6
  int32_t Glyphs;      // G, -1..60 (G + 1 boundaries)
  uint16_t FontSizePercent;
  uint16_t RowHeight;
  int16_t OriginX[4];
  int16_t Spacing[4];
  int16_t Height[4];
  int16_t OriginY[4];
  uint16_t GlyphX[4][61];
  uint8_t BaseSpacing;
  int8_t SpacingAdjust[4];
  struct {
    uint8_t MaxPhase, MinPhase;
    int32_t RiseRate, FallRate, ColourAtMin, ColourAtMax;
  } Ramp[6];
};

// Reads the lines of a metrics file. False, with Error naming FileName and the line,
// when a value is missing, is no number, lies outside its range or asks for more
// sub-fonts, ramps or glyphs than the tables hold.
bool ReadFontMetrics(const plat::StringList& List, const std::string& FileName, TFontMetricsFile& Out,
                     std::string& Error);

// The rows of the glyph strips in a picture Width pixels wide: Rows[i][r] is the strip
// position where row r + 1 of sub-font i begins (NoRow when there is none). False when
// a strip needs more than five rows.
bool WrapFontRows(const TFontMetricsFile& File, int32_t Width, uint16_t Rows[4][4]);

// The colour ramps as the start-up sets them, before a font's metrics file replaces
// the bounds, rates and colours of its first ramps.
constexpr TColourRamp StartupColourRamps[6] = {
    {0, 255, 140, 250, 850, 1250, 0x00FF00, 0x00FFFF, 1},    // hint lines
    {170, 255, 140, 250, 650, 650, 0xCC9900, 0xFFFF00, 0},   // active lines
    {170, 170, 140, 250, 750, 450, 0xAA0000, 0xAA0000, 1},   // inactive lines
    {240, 240, 50, 255, 750, 450, 0x00FF00, 0x00FF00, 1},    // text lines
    {240, 240, 50, 255, 750, 450, 0x007777, 0x00FFFF, 1},
    {240, 240, 50, 255, 750, 450, 0x007777, 0x007777, 1},
};

// The three shadow passes as the start-up sets them: all off.
constexpr TFontShadow StartupFontShadows[3] = {{0, 2, 2, 2}, {0, 3, 3, 4}, {0, 4, 4, 6}};

// The ramp of a line or of the hints; an index beyond the six ramps reads the last one.
inline const TColourRamp& RampOf(uint8_t Ramp) { return ColourRamps[Ramp <= 5 ? Ramp : 5]; }
