// Text drawing: the menu lines and hint lines glyph by glyph from the font picture,
// with the optional shadow passes, the colour ramps, and the frame-rate line.
#include <algorithm>
#include <cstdlib>

#include "framework/kx_engine.h"
#include "framework/u_font.h"
#include "framework/u_surface.h"
#include "platform/text.h"
#include "shell/u_Menu.h"

namespace {

int64_t RoundL(double x) { return plat::Round(x); }

// Where glyph g of sub-font f lies in the font picture: in the highest wrapped row that
// begins before the glyph's end, else in row 0.
plat::RECT GlyphRect(uint8_t f, uint8_t g) {
  const TFontMetrics& m = FontTable[f];
  int32_t shift = m.OriginX;
  int32_t rowTop = 0;
  for (int r = 4; r >= 1; --r) {
    if (RowStart[f][r - 1] < m.GlyphX[g + 1]) {
      shift = m.OriginX - RowStart[f][r - 1];
      rowTop = r * RowHeight;
      break;
    }
  }
  return {m.GlyphX[g] + shift, m.OriginY + rowTop, m.GlyphX[g + 1] + shift - BaseSpacing,
          m.OriginY + m.Height + rowTop};
}

// One glyph or shadow draw: unscaled when the font is shown at its picture size.
void DrawGlyph(TKXSpriteEngine& sprite, int64_t x, int64_t y, const plat::RECT& src, D3DCOLOR colour) {
  // Screen coordinates are 16-bit and unclipped.
  const uint16_t sx = static_cast<uint16_t>(x);
  const uint16_t sy = static_cast<uint16_t>(y);
  if (FontScaleY == 1.0f)
    sprite.DrawPart(sx, sy, src, FontTexture, colour);
  else
    sprite.DrawPartRotated(sx, sy, FontScaleX, FontScaleY, src, FontTexture, 0, 0, 0, true, colour);
}

D3DCOLOR WithAlpha(uint32_t rgb, uint32_t alpha) { return rgb + alpha * 16777216u; }

// The shadow passes of a glyph, each a black copy offset and faded.
template <typename AlphaOf, typename OffsetOf>
void DrawShadows(TKXSpriteEngine& sprite, int64_t x, int64_t y, const plat::RECT& src, AlphaOf alphaOf,
                 OffsetOf offsetOf) {
  if (!ShadowsOn) return;
  for (const TFontShadow& s : FontShadows) {
    if (!s.Enabled) continue;
    // A divisor of 0 would divide by zero; it is read as 1.
    const uint16_t divisor = std::max<uint16_t>(s.AlphaDivisor, 1);
    const auto [dx, dy] = offsetOf(s);
    DrawGlyph(sprite, x + dx, y + dy, src, WithAlpha(0, alphaOf(divisor)));
  }
}

// One line's glyphs from (X, Y) on, each preceded by its shadows; characters without a
// glyph are skipped and take no room. Advances and coordinates are 16-bit.
template <typename AlphaOf, typename OffsetOf>
void DrawGlyphRun(TMenu& menu, TKXSpriteEngine& sprite, int32_t X, int32_t Y, uint8_t f, const std::string& text,
                  size_t count, D3DCOLOR colour, int32_t letterStep, AlphaOf alphaOf, OffsetOf offsetOf) {
  const TFontMetrics& m = FontTable[f];
  uint16_t advance = 0;
  count = std::min(count, text.size());
  for (size_t i = 0; i < count; ++i) {
    const uint8_t g = menu.GlyphIndex(text[i]);
    if (g == 255) continue;
    const plat::RECT src = GlyphRect(f, g);
    const int64_t x = static_cast<int64_t>(X) + advance;
    DrawShadows(sprite, x, Y, src, alphaOf, offsetOf);
    DrawGlyph(sprite, x, Y, src, colour);
    advance = static_cast<uint16_t>(
        advance + RoundL((m.GlyphX[g + 1] - m.GlyphX[g] + m.Spacing - BaseSpacing + SpacingAdjust[f] + letterStep) *
                         static_cast<double>(FontScaleX)));
  }
}

TKXSpriteEngine* Sprite() { return Engine ? Engine->SpriteEngine : nullptr; }

}  // namespace

D3DCOLOR TMenu::ItemColour(uint8_t Line) {
  const TLine& l = Lines[std::min<uint8_t>(Line, 25)];
  const TColourRamp& r = RampOf(l.ColourRamp);
  const int64_t t = std::llabs(RoundL(l.Phase)) - r.MinPhase;
  const int64_t span = static_cast<int64_t>(r.MaxPhase) - r.MinPhase;
  if (span == 0) return static_cast<D3DCOLOR>(r.ColourAtMax);
  const auto channel = [&](int shift) {
    const int64_t d = ((r.ColourAtMax >> shift) & 0xFF) - ((r.ColourAtMin >> shift) & 0xFF);
    return RoundL(static_cast<double>(d) * static_cast<double>(t) / static_cast<double>(span));
  };
  // Summed over the whole value, so a phase below the lower bound darkens below ColourAtMin.
  const int64_t c = r.ColourAtMin + channel(16) * 65536 + channel(8) * 256 + channel(0);
  return static_cast<D3DCOLOR>(static_cast<uint32_t>(c));
}

void TMenu::DrawLines() {
  TKXSpriteEngine* sprite = Sprite();
  if (!sprite) return;
  for (int k = 1; k <= std::min<int>(LineCount, 25); ++k) {
    const TLine& l = Lines[k];
    if (l.Kind == 0 || l.TextLength <= 0 || l.Font > 3) continue;
    const uint32_t c = l.FixedColour != -1 ? static_cast<uint32_t>(l.FixedColour) : ItemColour(static_cast<uint8_t>(k));
    const int64_t phase = RoundL(l.Phase);
    const uint32_t alpha = RampOf(l.ColourRamp).Fade ? static_cast<uint32_t>(std::llabs(phase) % 256) : 255;
    DrawGlyphRun(
        *this, *sprite, l.X, l.Y, l.Font, l.Text, static_cast<size_t>(l.TextLength), WithAlpha(c, alpha),
        l.LetterStep, [phase](uint16_t d) { return static_cast<uint32_t>(std::llabs(phase / d) % 256); },
        [](const TFontShadow& s) {
          return std::pair<int64_t, int64_t>{RoundL(s.OffsetX * static_cast<double>(FontScaleX)),
                                             RoundL(s.OffsetY * static_cast<double>(FontScaleY))};
        });
  }
}

void TMenu::DrawHintLines() {
  TKXSpriteEngine* sprite = Sprite();
  if (!sprite) return;
  const float a = Hints.Alpha;
  const uint32_t alpha =
      RampOf(Hints.ColourRamp).Fade ? static_cast<uint32_t>(std::llabs(RoundL(a)) % 256) : 255;
  for (int n = 1; n <= 3; ++n) {
    if (!(Hints.Alpha > 0) || Hints.TextLength[n] == 0 || Hints.Font[n] > 3) continue;
    // Hint shadows keep their pixel offsets at every screen size; no letter step.
    DrawGlyphRun(
        *this, *sprite, Hints.X[n], Hints.Y[n], Hints.Font[n], Hints.Text[n], Hints.TextLength[n],
        WithAlpha(static_cast<uint32_t>(Hints.Colour[n]), alpha), 0,
        [a](uint16_t d) { return static_cast<uint32_t>(std::llabs(RoundL(a / static_cast<double>(d))) % 256); },
        [](const TFontShadow& s) { return std::pair<int64_t, int64_t>{s.OffsetX, s.OffsetY}; });
  }
}

void TMenu::DrawFps() {
  if (!Engine || !Engine->Font) return;
  // Each pass counts a frame, so the count is published every half second.
  for (int i = 0; i <= 1; ++i) {
    const int32_t fps = Engine->CountFPS();
    Engine->Font->DrawText(2 - i, 10, "FPS: " + plat::IntToStr(fps), i == 0 ? 0xFF400000u : 0xFFFF0000u);
  }
}
