// Bitmap fonts: the glyph alphabet, the text measure, and loading a font's picture and
// metrics file.
#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#include "framework/u_Encrypt.h"
#include "framework/u_texture.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_Menu.h"

// Turns text into glyph numbers and pixel widths, and loads the font both rely on. LoadFont takes
// a name from the font list and reads picture and metrics into locals; ReadFontMetrics checks the
// numbers and WrapFontRows splits the glyph strips into picture rows, and only then are the shared
// font tables and scales overwritten. TextWidth reads those tables, so its results hold for the
// font now loaded. GlyphIndex answers 255 for a character without a glyph, lower-case letters
// included.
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

// Adds up the scaled cell of each known glyph, rounding one by one, so the sum can differ from a
// total rounded once. With boundaries 10 and 30, spacing 2 and FontScaleX 0.5 a glyph adds (20 +
// 2) * 0.5 = 11. Characters without a glyph add nothing, and a font above 3 measures 0.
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

namespace {

// The reader's cursor over the lines of a metrics file.
class OfsReader {
 public:
  OfsReader(const plat::StringList& list, const std::string& file, std::string& error)
      : list_(list), file_(file), error_(error) {}

  // Line i as an integer of lo..hi; false (and the error) otherwise.
  template <typename T>
  bool Get(int32_t i, int64_t lo, int64_t hi, T& out) {
    if (i >= list_.Count()) return Fail(i, "is missing (the file ends too early)");
    int64_t v = 0;
    if (!plat::TryStrToInt64(list_[i], v)) return Fail(i, "is no number");
    if (v < lo || v > hi)
      return Fail(i, "is " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
    out = static_cast<T>(v);
    return true;
  }
  template <typename T>
  bool Get(int32_t i, T& out) {
    return Get(i, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), out);
  }
  bool Fail(int32_t i, const std::string& why) {
    error_ = "The font metrics file " + file_ + " is damaged: line " + std::to_string(i + 1) + " " + why + ".";
    return false;
  }
  const plat::StringList& List() const { return list_; }

 private:
  const plat::StringList& list_;
  const std::string& file_;
  std::string& error_;
};

}  // namespace

// Fills a local record and copies it to Out at the very end, so a damaged file leaves Out
// untouched and Error names the first faulty line met. The counts at indices 7 to 9 are read first
// because they fix where the later blocks start.
bool ReadFontMetrics(const plat::StringList& List, const std::string& FileName, TFontMetricsFile& Out,
                     std::string& Error) {
  OfsReader r(List, FileName, Error);
  TFontMetricsFile f{};
  int32_t n = 0, s = 0, g = 0;
  // A negative count reads an empty block; more than the tables hold is an error.
  if (!r.Get(7, INT32_MIN, 3, n) || !r.Get(8, INT32_MIN, 5, s) || !r.Get(9, INT32_MIN, 60, g)) return false;
  // The file gives the highest index, not the count: 3 means four sub-fonts, and 5 means six
  // ramps.
  f.SubFonts = std::max(n + 1, 0);
  f.Ramps = std::max(s + 1, 0);
  f.Glyphs = std::max(g, -1);
  // A glyph lies between two boundaries, so g glyphs need g + 1 of them; -1 gives 0 and the block
  // is empty.
  const int32_t boundaries = f.Glyphs + 1;
  for (int32_t i = 0; i < f.SubFonts; ++i)
    if (!r.Get(i, f.OriginX[i])) return false;
  // A font size that is no number means 100 %.
  int64_t size = 0;
  if (5 < List.Count() && plat::TryStrToInt64(List[5], size)) {
    if (!r.Get(5, f.FontSizePercent)) return false;
  } else if (5 >= List.Count()) {
    return r.Fail(5, "is missing (the file ends too early)");
  } else {
    f.FontSizePercent = 100;
  }
  // Values read into this are dropped, yet their lines must exist and hold a 16-bit number.
  int16_t unused = 0;
  if (!r.Get(6, f.RowHeight) || !r.Get(10, unused)) return false;
  for (int32_t i = 0; i < f.SubFonts; ++i) {
    const int32_t l = 11 + 4 * i;
    if (!r.Get(l, f.Spacing[i]) || !r.Get(l + 1, unused) || !r.Get(l + 2, f.Height[i]) ||
        !r.Get(l + 3, f.OriginY[i]))
      return false;
  }
  // With 4 sub-fonts, 6 ramps and 58 glyphs the ramps start at index 11 + 16 = 27, the boundaries
  // at 27 + 36 = 63, and BaseSpacing is at 63 + 4 * 59 = 299.
  const int32_t p = 11 + 4 * f.SubFonts;
  for (int32_t j = 0; j < f.Ramps; ++j) {
    auto& ramp = f.Ramp[j];
    const int32_t l = p + 6 * j;
    if (!r.Get(l, ramp.MaxPhase) || !r.Get(l + 1, ramp.MinPhase) || !r.Get(l + 2, 0, INT32_MAX, ramp.RiseRate) ||
        !r.Get(l + 3, 0, INT32_MAX, ramp.FallRate) || !r.Get(l + 4, 0, INT32_MAX, ramp.ColourAtMin) ||
        !r.Get(l + 5, 0, INT32_MAX, ramp.ColourAtMax))
      return false;
  }
  const int32_t q = p + 6 * f.Ramps;
  for (int32_t i = 0; i < f.SubFonts; ++i)
    for (int32_t k = 0; k < boundaries; ++k)
      if (!r.Get(q + i * boundaries + k, f.GlyphX[i][k])) return false;
  const int32_t base = q + f.SubFonts * boundaries;
  if (!r.Get(base, f.BaseSpacing)) return false;
  for (int32_t i = 0; i < f.SubFonts; ++i)
    if (!r.Get(base + 1 + i, f.SpacingAdjust[i])) return false;
  Out = f;
  return true;
}

// Rows receives the strip positions where the second to fifth picture rows begin; the first begins
// at 0 and is not stored. With Width 256 and boundaries 0, 100, 200, 300 the third glyph would end
// at 300, so a row starts at 200 and reaches to 456. Unused entries hold NoRow.
bool WrapFontRows(const TFontMetricsFile& File, int32_t Width, uint16_t Rows[4][4]) {
  for (int32_t i = 0; i < File.SubFonts; ++i) {
    for (int r = 0; r < 4; ++r) Rows[i][r] = NoRow;
    const uint16_t* x = File.GlyphX[i];
    int64_t b = 0;
    int r = 0;
    for (int32_t g = 0; g < File.Glyphs; ++g) {
      if (x[g + 1] <= Width + b) continue;  // the glyph ends inside the picture
      if (r == 4) return false;             // a sixth row
      b = x[g];
      Rows[i][r++] = x[g];
    }
  }
  return true;
}

// An Index past the end loads the last font. An empty list, an empty name or a missing picture is
// refused without a message; unreadable or damaged data is reported in a dialog.
bool TMenu::LoadFont(uint8_t Index) {
  TEncrypt local;
  TEncrypt& cipher = Encrypt ? *Encrypt : local;
  plat::StringList names;
  try {
    cipher.LoadList("FONTS.TXT", 1, names, BaseSeed, false, true);
  } catch (const plat::FileError&) {
    plat::MessageDlg("The font list FONTS.TXT cannot be read.", plat::DialogKind::Error);
    return false;
  }
  // The index is bounded by the fonts counted, and by the lines the list really has.
  const int32_t count = std::min<int32_t>(FontCount, names.Count());
  if (count == 0) return false;
  if (Index >= count) Index = static_cast<uint8_t>(count - 1);
  const std::string& name = names[Index];
  const std::string picture = "FONTS\\" + name + ".ZQP";
  if (name.empty() || !plat::FileExists(picture)) return false;

  // Picture and metrics are read aside and taken over together, so a font that is
  // refused leaves the previous one whole.
  const std::string metricsName = "FONTS\\" + name + ".OFS";
  std::string error;
  TKXTexture tex;
  TFontMetricsFile file{};
  uint16_t rows[4][4];
  // WrapFontRows writes only the sub-fonts the file has, so the copy starts from the current rows
  // to keep the others.
  std::memcpy(rows, RowStart, sizeof rows);
  try {
    if (plat::Failed(LoadTexture(picture, 0, 1, tex, 1, BaseSeed, false, true)) || !tex.Texture) {
      error = "The font picture " + picture + " cannot be read.";
    } else {
      plat::StringList metrics;
      cipher.LoadList(metricsName, 1, metrics, BaseSeed, false, true);
      if (ReadFontMetrics(metrics, metricsName, file, error) && !WrapFontRows(file, tex.Width, rows))
        error = "The glyph strips of " + metricsName + " need more than five rows in " + picture + ".";
    }
  } catch (const plat::FileError&) {
    error = "The font metrics file " + metricsName + " cannot be read.";
  }
  if (!error.empty()) {
    plat::MessageDlg(error, plat::DialogKind::Error);
    return false;
  }

  FontTexture = std::move(tex);
  // Sub-fonts and ramps beyond the file's counts keep the values of the font before.
  for (int32_t i = 0; i < file.SubFonts; ++i) {
    TFontMetrics& m = FontTable[i];
    m.OriginX = file.OriginX[i];
    m.Spacing = file.Spacing[i];
    m.Height = file.Height[i];
    m.OriginY = file.OriginY[i];
    for (int32_t g = 0; g <= file.Glyphs; ++g) m.GlyphX[g] = file.GlyphX[i][g];
    SpacingAdjust[i] = file.SpacingAdjust[i];
  }
  std::memcpy(RowStart, rows, sizeof rows);
  for (int32_t j = 0; j < file.Ramps; ++j) {
    TColourRamp& c = ColourRamps[j];
    c.MaxPhase = file.Ramp[j].MaxPhase;
    c.MinPhase = file.Ramp[j].MinPhase;
    c.RiseRate = file.Ramp[j].RiseRate;
    c.FallRate = file.Ramp[j].FallRate;
    c.ColourAtMin = file.Ramp[j].ColourAtMin;
    c.ColourAtMax = file.Ramp[j].ColourAtMax;
  }
  FontSizePercent = file.FontSizePercent;
  RowHeight = file.RowHeight;
  BaseSpacing = file.BaseSpacing;
  // The scales are derived from the new percentage, so they come after it: 150 % at ScaleX 0.5
  // gives 0.75.
  FontScaleX = FontSizePercent * ScaleX / 100;
  FontScaleY = FontSizePercent * ScaleY / 100;
  // Stores the index after clamping, so it names the font really loaded.
  FontIndex = Index;
  return true;
}
