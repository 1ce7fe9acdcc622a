#include "datagen/fonts/gen_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

#include "datagen/paint/png_writer.h"

namespace dg {

const std::string kFontAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ !\"$%&()+,-./:<>?@_\xC4\xD6\xDC";

namespace {

constexpr int kSubFonts = 4;
constexpr int kGlyphs = 58;

// One rendered glyph: its coverage bitmap and where the bitmap sits in the cell.
struct Glyph {
  int content = 0;  // cell width without the gap
  int left = 0;     // bitmap column 0 inside the cell
  int top = 0;      // bitmap row 0 below the cell top
  int w = 0, h = 0;
  std::vector<uint8_t> coverage;
};

struct SubFont {
  int height = 0;
  std::vector<Glyph> glyphs;
  std::vector<uint16_t> x;     // boundaries 0..58
  std::vector<uint16_t> rows;  // strip positions where rows 1.. begin
};

class FreeType {
 public:
  explicit FreeType(const std::string& path) {
    if (FT_Init_FreeType(&lib_)) throw std::runtime_error("cannot start FreeType");
    if (FT_New_Face(lib_, path.c_str(), 0, &face_)) {
      FT_Done_FreeType(lib_);
      throw std::runtime_error("cannot open font " + path);
    }
  }
  ~FreeType() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;
  FT_Face face() const { return face_; }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// Hinted glyphs at whole pixels keep the strokes sharp when drawn 1:1.
SubFont Render(FT_Face face, int pixels) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels))) throw std::runtime_error("cannot size font");
  SubFont s;
  const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  s.height = ascent + descent;
  for (unsigned char c : kFontAlphabet) {
    // Windows-1252 and Unicode agree on every code of the alphabet.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
      throw std::runtime_error("cannot render glyph " + std::to_string(c));
    const FT_GlyphSlot slot = face->glyph;
    Glyph g;
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int shift = std::max(0, -slot->bitmap_left);
    g.left = slot->bitmap_left + shift;
    g.top = ascent - slot->bitmap_top;
    g.w = static_cast<int>(slot->bitmap.width);
    g.h = static_cast<int>(slot->bitmap.rows);
    g.content = std::max(advance + shift, g.left + g.w);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) g.coverage.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
    s.glyphs.push_back(std::move(g));
  }
  return s;
}

// The loader's wrap: a glyph whose cell would cross the picture's right edge starts a
// new row at its own left boundary.
void Wrap(SubFont& s, int width) {
  int base = 0;
  for (int g = 0; g < kGlyphs; ++g) {
    if (s.x[g + 1] <= width + base) continue;
    base = s.x[g];
    s.rows.push_back(static_cast<uint16_t>(base));
  }
  if (s.rows.size() > 4) throw std::runtime_error("a glyph strip needs more than five rows");
}

// The row a glyph is drawn from: the last row that begins before the glyph's end.
int RowOf(const SubFont& s, int g) {
  int r = 0;
  for (size_t k = 0; k < s.rows.size(); ++k)
    if (s.rows[k] < s.x[g + 1]) r = static_cast<int>(k) + 1;
  return r;
}

}  // namespace

BitmapFont BuildBitmapFont(const BitmapFontSpec& spec) {
  FreeType ft(spec.face);
  std::vector<SubFont> subs;
  int rowHeight = 0;
  for (int i = 0; i < kSubFonts; ++i) {
    SubFont s = Render(ft.face(), spec.pixelSizes[i]);
    int end = 0;
    s.x.push_back(0);
    for (const Glyph& g : s.glyphs) {
      end += g.content + spec.baseSpacing;
      if (end > 65535) throw std::runtime_error("glyph strip too long");
      s.x.push_back(static_cast<uint16_t>(end));
    }
    Wrap(s, spec.pictureWidth);
    // One transparent line between rows, so filtering never reaches the next row.
    rowHeight = std::max(rowHeight, s.height + 1);
    subs.push_back(std::move(s));
  }
  std::vector<int> originY;
  int rows = 0;
  for (const SubFont& s : subs) {
    originY.push_back(rows * rowHeight);
    rows += static_cast<int>(s.rows.size()) + 1;
  }

  // White everywhere, so filtering at the glyph edges never darkens them.
  BitmapFont out{Canvas(spec.pictureWidth, rows * rowHeight, Color{255, 255, 255, 0}), {}};
  for (int i = 0; i < kSubFonts; ++i) {
    const SubFont& s = subs[i];
    for (int g = 0; g < kGlyphs; ++g) {
      const Glyph& gl = s.glyphs[g];
      const int r = RowOf(s, g);
      const int cellX = s.x[g] - (r == 0 ? 0 : s.rows[r - 1]);
      const int cellY = originY[i] + r * rowHeight;
      for (int y = 0; y < gl.h; ++y)
        for (int x = 0; x < gl.w; ++x) {
          const int py = gl.top + y;
          if (py < 0 || py >= s.height) continue;  // ink beyond the font's ascent or descent
          out.picture.Set(cellX + gl.left + x, cellY + py,
                          Color{255, 255, 255, gl.coverage[static_cast<size_t>(y) * gl.w + x]});
        }
    }
  }

  // The metrics file, for F = 4 sub-fonts, K ramps and G = 58 glyphs.
  std::vector<std::string>& o = out.ofs;
  auto put = [&o](long v) { o.push_back(std::to_string(v)); };
  for (int i = 0; i < kSubFonts; ++i) put(0);  // OriginX
  put(0);                                      // not read
  put(100);                                    // font size in percent
  put(rowHeight);
  put(kSubFonts - 1);
  put(static_cast<long>(spec.ramps.size()) - 1);
  put(kGlyphs);
  put(0);  // not used
  for (int i = 0; i < kSubFonts; ++i) {
    put(spec.spacing);
    put(0);  // not used
    put(subs[i].height);
    put(originY[i]);
  }
  for (const FontRamp& r : spec.ramps) {
    put(r.maxPhase);
    put(r.minPhase);
    put(r.riseRate);
    put(r.fallRate);
    put(r.colourAtMin);
    put(r.colourAtMax);
  }
  for (const SubFont& s : subs)
    for (uint16_t x : s.x) put(x);
  put(spec.baseSpacing);
  for (int i = 0; i < kSubFonts; ++i) put(0);  // SpacingAdjust
  return out;
}

BitmapFontSpec DemoFontSpec(const std::string& stem) {
  // Sub-fonts about 34, 26, 17 and 22 design pixels high: menu lines, options and
  // pages, hints and results, status panel.
  if (stem == "DEJAVU")
    return {kFontSansBold,
            {29, 22, 14, 19},
            {{255, 0, 850, 1250, 0x00FF00, 0x00FFFF}, {255, 170, 650, 650, 0xCC9900, 0xFFFF00}}};
  if (stem == "DEJAVUC")
    return {kFontCondensedBold,
            {30, 23, 15, 19},
            {{255, 0, 850, 1250, 0x33CC66, 0x99FFCC}, {255, 170, 650, 650, 0xCC6633, 0xFFCC66}}};
  throw std::runtime_error("no demo font named " + stem);
}

void EmitBitmapFont(const std::string& stem, const BitmapFont& font, Req req) {
  EmitPicture("FONTS\\" + stem + ".ZQP", font.picture, req);
  EmitLines("FONTS\\" + stem + ".OFS", font.ofs, req);
}

namespace {

void Generate() {
  for (const std::string& stem : ReadTextSource("lists/FONTS.TXT"))
    EmitBitmapFont(stem, BuildBitmapFont(DemoFontSpec(stem)), Req::Required);
}
const Register kRegister("fonts", 40, Generate);

}  // namespace

}  // namespace dg
