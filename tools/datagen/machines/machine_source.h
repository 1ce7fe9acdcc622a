// The hand-written machine sources (data/machines/<m>.machine) and the machine
// definition files made from them.
//
// A source is a readable text of named sections with `key = value` lines:
//
//   # a comment
//   [machine]
//   title = M1 REEL 3
//   cabinet = 0
//   [gold_lamps]
//   gold_lamps = -40 60, -30 60,      # a list: items split by commas,
//                -20 60               # tuple parts by blanks; an indented
//                                     # line continues the value above
//
// One schema table names every key with the file line it fills, its type and its
// range. The same table serves the emitter (which writes the exact line layout the
// game's reader expects, with readable heading lines and the count-dependent
// anchors computed) and every other generator module that needs a machine's
// geometry or atlas values (the painters and the mesh builders), so the definition
// file, the pictures and the meshes all come from the one source.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dg::machine {

// How one value is written in the file.
enum class Type {
  U8,        // 0..255
  S8,        // -128..127
  U16,       // 0..65535
  S16,       // -32768..32767
  U32,       // 0..2147483647
  S32,       // any 32-bit value
  Int,       // any 32-bit value (a plain integer line)
  IntFloat,  // an integer line the game stores as a float
  Float,     // decimal number with a point
  Bool,      // 0/1 or True/False
  Text,      // free text (the title)
  Flag,      // one character of a character line: "1" or "0"
  Digit,     // one character of a character line: a digit
  Interval,  // two characters of a character line: milliseconds / 20, two digits
  Levels,    // a character line of up to 8 flags (the offered bet levels)
};

// Which family a key belongs to: some lines mean different things on the two.
enum class Family { Any, Reel, Money };

// Where a key's line is counted from: the fixed part, the anchor N after the nudge
// block, the anchor P after the sound lists, or nowhere (the key is only for the
// asset generators and never written to the file). Variable keys are laid out by
// the emitter itself (nudge block, ladder lamps, sound lists, extra values).
enum class Anchor { Fixed, N, P, Variable, AssetOnly };

struct Field {
  const char* section;
  const char* key;
  Anchor anchor;
  int line;                  // 1-based line (Fixed) or offset from the anchor
  int count;                 // items (1 for a scalar); maximum items for Variable keys
  std::vector<Type> parts;   // the parts of one item; item i part c is at line + i * parts + c
  double min, max;           // range of every numeric part
  Family family;
  const char* def;           // default token of every part of every item ("" = required)
  int charPos;               // character lines: first character (1-based), else 0
};

// The schema table, in file order.
const std::vector<Field>& Schema();
const Field* FindField(const std::string& key);

// One key's value as written: items of tuple tokens.
struct Value {
  std::vector<std::vector<std::string>> items;
  int sourceLine = 0;
  std::string raw;  // the text after "=", for text keys
};

class Source {
 public:
  std::string name;  // the machine's file stem, e.g. "M1REEL3"
  std::string path;  // where it came from, for messages
  std::map<std::string, Value> values;

  // Replaces one key's value, written as in a source file (fixtures use this).
  void Set(const std::string& key, const std::string& valueText);
  void Erase(const std::string& key) { values.erase(key); }
  bool Has(const std::string& key) const { return values.count(key) != 0; }

  // Typed access, falling back to the schema default. Throws on an unknown key or
  // an item or part that is not there.
  size_t Count(const std::string& key) const;
  std::string Token(const std::string& key, size_t item = 0, size_t part = 0) const;
  double Num(const std::string& key, size_t item = 0, size_t part = 0) const;
  int64_t Int(const std::string& key, size_t item = 0, size_t part = 0) const;
  bool Flag(const std::string& key, size_t item = 0, size_t part = 0) const;
  std::string Text(const std::string& key) const;  // UTF-8 as written

  bool IsReelMachine() const { return Int("machine_type") >= 3; }
};

// Parses a source text; throws std::runtime_error naming path, line and key.
Source Parse(const std::string& text, const std::string& name, const std::string& path);
// Reads and parses a file; the machine's name is the file stem.
Source Load(const std::string& file);
// Every .machine file of a folder, sorted by name.
std::vector<Source> LoadAll(const std::string& folder);

// Checks every key against the schema (known key, section, family, types, ranges,
// item counts) and the cross rules of the count-dependent parts. Throws with a
// message that names the file, the source line and the key.
void Validate(const Source& src);

// The definition file of a machine: its lines (Windows-1252, no line breaks) and
// the anchors the count-dependent part was laid out from (1-based line numbers).
struct Emitted {
  std::vector<std::string> lines;
  int N = 0;
  int P = 0;
};
Emitted Emit(const Source& src);

// The game path of a machine's definition file: "Machines\<name>.txt".
std::string DefinitionPath(const Source& src);

}  // namespace dg::machine
