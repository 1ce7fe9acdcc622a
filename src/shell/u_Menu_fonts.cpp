// Bitmap fonts: the glyph alphabet, the text measure, and loading a font's picture and
// metrics file.
#include "platform/text.h"
#include "shell/u_Menu.h"

uint8_t TMenu::GlyphIndex(char Ch) {
  const unsigned char c = static_cast<unsigned char>(Ch);
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(10 + c - 'A');
  switch (c) {
    case ' ': return 36;
    case '!': return 37;
    case '"': return 38;
    case '$': return 39;
    case '%': return 40;
    case '&': return 41;
    case '(': return 42;
    case ')': return 43;
    case '+': return 44;
    case ',': return 45;
    case '-': return 46;
    case '.': return 47;
    case '/': return 48;
    case ':': return 49;
    case '<': return 50;
    case '>': return 51;
    case '?': return 52;
    case '@': return 53;
    case '_': return 54;
    case 0xC4: return 55;  // A with diaeresis
    case 0xD6: return 56;  // O with diaeresis
    case 0xDC: return 57;  // U with diaeresis
    default: return 255;
  }
}

int32_t TMenu::TextWidth(const std::string& Text, uint8_t Font) {
  if (Font > 3) return 0;
  const TFontMetrics& m = FontTable[Font];
  int32_t sum = 0;
  for (char ch : Text) {
    const uint8_t g = GlyphIndex(ch);
    if (g == 255) continue;
    sum += static_cast<int32_t>(plat::Round((m.GlyphX[g + 1] - m.GlyphX[g] + m.Spacing) * static_cast<double>(FontScaleX)));
  }
  // No spacing after the last glyph.
  if (m.Spacing < sum) sum -= static_cast<int32_t>(plat::Round(m.Spacing * static_cast<double>(FontScaleX)));
  return sum;
}
