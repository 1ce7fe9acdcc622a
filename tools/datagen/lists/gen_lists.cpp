/*
 * Checks the hand-written lists and emits their lines unchanged. In GenerateLists each list is
 * read, tested against its own rules and only then emitted, so a failed check throws before that
 * list goes out. LANGS.TXT comes first because its line count divides the lists that hold one
 * block per language. HasGlyph also serves the information pages.
 */
#include "datagen/lists/gen_lists.h"

#include <stdexcept>
#include <string_view>

#include "datagen/datagen.h"
#include "platform/text.h"

namespace dg {

// Must accept the same characters as kFontAlphabet: 10 digits, 26 capitals and 22 signs make its
// 58 glyphs. Lower case has none, so shown names must be in capitals.
bool HasGlyph(char c) {
  static constexpr std::string_view kSigns = " !\"$%&()+,-./:<>?@_\xC4\xD6\xDC";
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || kSigns.find(c) != std::string_view::npos;
}

namespace {

[[noreturn]] void Fail(const std::string& file, const std::string& why) {
  throw std::runtime_error("data/lists/" + file + ": " + why);
}

using Lines = std::vector<std::string>;

// Callers rely on getting at least one line and no empty ones: the language count is later used as
// a divisor, which must not be 0.
Lines Read(const std::string& file) {
  Lines lines = ReadTextSource("lists/" + file);
  if (lines.empty()) Fail(file, "no lines");
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].empty()) Fail(file, "line " + std::to_string(i + 1) + " is empty");
  return lines;
}

// Names shown in the menus must be drawable with the bitmap font.
void CheckShown(const std::string& file, const Lines& lines) {
  for (size_t i = 0; i < lines.size(); ++i)
    for (char c : lines[i])
      if (!HasGlyph(c)) Fail(file, "line " + std::to_string(i + 1) + " has a character without a glyph");
}

// Both bounds are inclusive. Callers drop the result, as they need only the check and emit the
// original text. It indexes lines without a bounds test, so Count has to run first.
template <typename T>
T Number(const std::string& file, const Lines& lines, size_t i, T lo, T hi) {
  T v{};
  if (!plat::TryStrToIntT<T>(lines[i], v) || v < lo || v > hi)
    Fail(file, "line " + std::to_string(i + 1) + " is no number in " + std::to_string(lo) + ".." +
                   std::to_string(hi));
  return v;
}

void Count(const std::string& file, const Lines& lines, size_t n) {
  if (lines.size() != n) Fail(file, "needs " + std::to_string(n) + " lines");
}

void Generate() { GenerateLists(); }
const Register kRegister("lists", 70, Generate);

}  // namespace

void GenerateLists() {
  const Lines langs = Read("LANGS.TXT");
  if (langs.size() > 9) Fail("LANGS.TXT", "at most 9 languages");  // the settings screen shows one digit
  CheckShown("LANGS.TXT", langs);
  EmitLines("LANGS.TXT", langs, Req::Optional);

  // Lists in language blocks: the same number of names for every language.
  for (const char* file : {"MUSIC.TXT", "MESHES.TXT", "TEXTURES.TXT"}) {
    const Lines l = Read(file);
    // With 2 languages, 6 lines pass as 3 names each, while 7 lines fail.
    if (l.size() % langs.size() != 0) Fail(file, "the line count is no multiple of the language count");
    CheckShown(file, l);
    EmitLines(file, l, Req::Optional);
  }

  const Lines defreso = Read("DEFRESO.TXT");
  Count("DEFRESO.TXT", defreso, 2);
  Number<uint16_t>("DEFRESO.TXT", defreso, 0, 1, 65535);
  Number<uint16_t>("DEFRESO.TXT", defreso, 1, 1, 65535);
  EmitLines("DEFRESO.TXT", defreso, Req::Optional);

  const Lines splash = Read("SPLASH.TXT");
  Count("SPLASH.TXT", splash, 4);
  Number<int32_t>("SPLASH.TXT", splash, 0, 0, 3);  // only three exit pictures are defined
  Number<int32_t>("SPLASH.TXT", splash, 1, 0, 3600);
  Number<int32_t>("SPLASH.TXT", splash, 2, 0, 3600);
  if (!plat::SameText(splash[3], "TRUE") && !plat::SameText(splash[3], "FALSE"))
    Fail("SPLASH.TXT", "line 4 must be TRUE or FALSE");
  EmitLines("SPLASH.TXT", splash, Req::Optional);

  const Lines cursor = Read("CURSOR.TXT");
  Count("CURSOR.TXT", cursor, 3);
  Number<int8_t>("CURSOR.TXT", cursor, 0, -128, 127);
  Number<int8_t>("CURSOR.TXT", cursor, 1, -128, 127);
  Number<uint32_t>("CURSOR.TXT", cursor, 2, 0, 0xFFFFFFFFu);
  EmitLines("CURSOR.TXT", cursor, Req::Optional);

  // The font list is read with no existence test, so the game needs it.
  const Lines fonts = Read("FONTS.TXT");
  // Stems become file names such as FONTS\DEJAVU.ZQP, so dots, separators and lower case are
  // refused.
  for (const auto& stem : fonts)
    for (char c : stem)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) Fail("FONTS.TXT", "bad font stem " + stem);
  EmitLines("FONTS.TXT", fonts, Req::Required);

  // The game writes machine state and hiscore files there, but never creates it.
  EmitFolder("MACHINES");
}

}  // namespace dg
