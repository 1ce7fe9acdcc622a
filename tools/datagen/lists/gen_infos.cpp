/*
 * Checks the information page files and passes them on to the output tree. The registered module
 * handles them one after another: it reads the lines, has CheckInfoPages test layout and
 * characters, and only then emits them. The first bad line throws, so that file and those after it
 * are not emitted.
 */
#include "datagen/lists/gen_infos.h"

#include <stdexcept>

#include "datagen/datagen.h"
#include "datagen/lists/gen_lists.h"
#include "platform/text.h"

namespace dg {

namespace {

void Generate() { GenerateInfoPages(); }
const Register kRegister("infos", 75, Generate);

}  // namespace

void CheckInfoPages(const std::string& Name, const std::vector<std::string>& Lines, bool ProgramPages) {
  auto fail = [&](size_t i, const std::string& why) {
    throw std::runtime_error("data/infos/" + Name + ": line " + std::to_string(i + 1) + " " + why);
  };
  if (Lines.size() < 3 + 8 || (Lines.size() - 3) % 8 != 0) fail(Lines.size(), "ends a page early: 3 header lines, then pages of 8 lines");
  for (size_t i = 0; i < 3; ++i) {
    int32_t colour = 0;
    if (!plat::TryStrToInt(Lines[i], colour) || colour < 0 || colour > 0xFFFFFF) fail(i, "is no colour 0..16777215");
  }
  for (size_t i = 3; i < Lines.size(); ++i) {
    const std::string& l = Lines[i];
    if (l.size() < 3) fail(i, "needs a placement letter, a kind digit and a blank");
    const char a = l[0];
    if (!((a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z') || a == '-')) fail(i, "has no placement letter");
    if (l[1] < '0' || l[1] > '5' || l[2] != ' ') fail(i, "has no kind digit and blank");
    // Kind 5 draws in ramp 5, whose two ends are the same dim teal: the line would look
    // switched off. Pages use kind 4 or a header colour.
    if (l[1] == '5') fail(i, "has kind 5, which shows as a dim, disabled-looking line");
    // Starts after the prefix, whose placement letter may be lower case although HasGlyph rejects
    // lower case.
    for (size_t c = 3; c < l.size(); ++c)
      if (!HasGlyph(l[c])) fail(i, "has a character without a glyph");
    if (ProgramPages && (i - 3) % 8 == 3 && l.size() > 3) fail(i, "must stay empty: the game shows its version there");
  }
}

void GenerateInfoPages() {
  for (const char* name : {"PROGRAM0", "PROGRAM1", "MANUAL0", "MANUAL1", "CREDITS", "CREDITS1"}) {
    const std::string file = std::string(name) + ".TXT";
    const std::vector<std::string> lines = ReadTextSource("infos/" + file);
    CheckInfoPages(file, lines, file.rfind("PROGRAM", 0) == 0);
    EmitLines("INFOS\\" + file, lines, Req::Optional);
  }
}

}  // namespace dg
