// The emitter: a validated machine source becomes the exact line layout of a
// machine definition file, with readable heading lines and the count-dependent
// anchors laid out from the nudge count, the sound-list lengths and the extra values.
#include <map>
#include <stdexcept>

#include "datagen/machines/machine_source.h"

namespace dg::machine {

namespace {

// Heading lines of the fixed part. The game skips them by position; any text will do.
const std::map<int, const char*>& Headings() {
  // The keys are one-based line numbers. Put refuses to write a line twice, so a heading must not
  // sit on a line that a schema field also covers.
  static const std::map<int, const char*> h = {
      {1, "KLIMPERKASTE 3 MACHINE DEFINITION"},
      {14, "--- PREVIEW HEIGHT ---"},
      {24, "--- END WAITS (MS) ---"},
      {28, "--- CREDIT LIMIT, CAP, CASH-OUT (X 100 CT), JACKPOT ---"},
      {36, "--- COIN TRAY AREA ---"},
      {43, "--- RISK LAMP ATLAS ---"},
      {51, "--- RISK TIMING ---"},
      {57, "--- RISK ROW ATLAS ---"},
      {66, "--- MIP LEVELS ---"},
      {69, "--- REEL BOUNCE 0, 1, 2 ---"},
      {106, "--- BET LEVELS OR STOP DELAY, HOLD RULES ---"},
      {109, "--- REEL ANGLE OFFSET (DEGREES) ---"},
      {111, "--- GOLD LAMPS: Z, THEN X Y ---"},
      {137, "--- LAMP GROUPS ---"},
      {147, "--- RISK LADDER LAMPS ---"},
      {197, "--- LAMP FIELD ---"},
      {320, "--- BUTTONS: Z, THEN X Y ---"},
      {387, "--- REELS AND DISCS: X Y Z ---"},
      {403, "--- PANELS, GLASS, COST, LAMP COUNT ---"},
      {409, "--- COIN LAMPS, COIN SLOTS, MONEY TRAY, CAMERA ---"},
      {426, "--- CASH-OUT TRAYS ---"},
      {434, "--- LAMP SYMBOLS ---"},
      {447, "--- REEL STRIPS ---"},
      {520, "--- WIN PLAN ---"},
      {551, "--- RISK ROW AND CHASE FIELDS ---"},
      {609, "--- SPECIAL ENTRIES ---"},
      {690, "--- PAYOUT CODE VALUES 91-99 ---"},
      {700, "--- SYMBOL BONUS 92-99 ---"},
      {709, "--- BONUS ENTRIES, SPECIAL GAME WIN ---"},
      {726, "--- BACK WALL, RISK LADDER VALUES ---"},
      {752, "--- NUDGE BUTTONS UP, DOWN ---"},
      {783, "--- NUMBER OF NUDGES ---"},
  };
  return h;
}

// UTF-8 (ASCII and the umlauts the font has) to Windows-1252.
std::string ToCp1252(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Lead byte C3 stands for U+00C0 to U+00FF, where Windows-1252 has the same codes, and adding
    // 40 hex to the second byte gives that code: C3 84 becomes C4.
    if (c == 0xC3 && i + 1 < s.size()) {
      out.push_back(static_cast<char>(static_cast<unsigned char>(s[i + 1]) + 0x40));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Takes lines in any order and guarantees that each is written exactly once: Put rejects a second
// write and Finish rejects a gap. An error in the layout arithmetic therefore throws instead of
// shifting later lines.
class Writer {
 public:
  explicit Writer(const Source& src) : src_(src) {}

  void Put(int line, const std::string& text) {
    if (line < 1) throw std::logic_error("machine layout: line " + std::to_string(line));
    if (static_cast<size_t>(line) > lines_.size()) {
      lines_.resize(line);
      set_.resize(line, false);
    }
    if (set_[line - 1])
      throw std::logic_error(src_.path + ": machine layout writes line " + std::to_string(line) + " twice");
    lines_[line - 1] = text;
    set_[line - 1] = true;
  }

  std::vector<std::string> Finish() {
    for (size_t i = 0; i < set_.size(); ++i)
      if (!set_[i]) throw std::logic_error(src_.path + ": machine layout leaves line " + std::to_string(i + 1) + " empty");
    return lines_;
  }

 private:
  const Source& src_;
  std::vector<std::string> lines_;
  std::vector<bool> set_;
};

// The text of one part of one item as the file carries it.
std::string FileToken(const Source& src, const Field& f, size_t item, size_t part) {
  // The default case passes the token on as written, so a Bool given as True stays True in the
  // file, while a Flag is reduced to one character, 0 or 1.
  switch (f.parts[part]) {
    case Type::Text: return ToCp1252(src.Text(f.key));
    case Type::Flag: return src.Flag(f.key, item, part) ? "1" : "0";
    case Type::Digit: return std::string(1, static_cast<char>('0' + src.Int(f.key, item, part)));
    case Type::Interval: {
      // Steps of 20 ms as exactly two digits: 340 / 20 = 17 gives "17", and the upper limit 1980
      // gives "99".
      int64_t v = src.Int(f.key, item, part) / 20;
      return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    }
    default: return src.Token(f.key, item, part);
  }
}

bool InFamily(const Field& f, bool reel) {
  return f.family == Family::Any || (f.family == Family::Reel) == reel;
}

// Every item of a field, part by part, from the given first line.
void PutField(Writer& w, const Source& src, const Field& f, int first) {
  // Part c of item i goes to first + i * parts + c: the Y of gold lamp 2 lands on 113 + 2 * 2 + 1
  // = 118. Items the source leaves out are still written, with the default that Token returns.
  const size_t parts = f.parts.size();
  for (size_t i = 0; i < static_cast<size_t>(f.count); ++i)
    for (size_t c = 0; c < parts; ++c) w.Put(first + static_cast<int>(i * parts + c), FileToken(src, f, i, c));
}

}  // namespace

Emitted Emit(const Source& src) {
  // Must come first: the digit conversions and the count-dependent layout below rely on the ranges
  // and item counts it enforces.
  Validate(src);
  const bool reel = src.IsReelMachine();
  Writer w(src);
  Emitted out;

  // Fixed part: headings, plain lines and the character lines.
  for (const auto& [line, text] : Headings()) w.Put(line, text);
  w.Put(2, src.name);
  for (int l = 340; l <= 368; ++l) w.Put(l, "-");
  std::map<int, std::string> charLines;
  for (const auto& f : Schema()) {
    if (f.anchor != Anchor::Fixed || !InFamily(f, reel)) continue;
    if (f.charPos > 0) {
      // Several fields share one character line, so they are gathered here and written once after
      // the loop.
      std::string& cl = charLines[f.line];
      std::string t = FileToken(src, f, 0, 0);
      if (cl.size() < f.charPos - 1 + t.size()) cl.resize(f.charPos - 1 + t.size(), '\0');
      for (size_t k = 0; k < t.size(); ++k) {
        if (cl[f.charPos - 1 + k] != '\0') throw std::logic_error("machine layout: character line overlap");
        cl[f.charPos - 1 + k] = t[k];
      }
      continue;
    }
    PutField(w, src, f, f.line);
  }
  for (const auto& [line, text] : charLines) {
    if (text.find('\0') != std::string::npos) throw std::logic_error("machine layout: character line gap");
    w.Put(line, text);
  }

  // Risk ladder lamps: "0" and 16 triples, or a common Z and 24 pairs.
  {
    const std::string z = src.Token("ladder_z");
    // The text itself is compared, so "0.0" selects the pair layout. Validate uses the same test,
    // and the two must stay alike.
    const bool triples = z == "0";
    w.Put(148, z);
    const int lamps = triples ? 16 : 24, parts = triples ? 3 : 2;
    const size_t given = src.Count("ladder_lamps");
    for (int i = 0; i < lamps; ++i)
      for (int c = 0; c < parts; ++c)
        w.Put(149 + parts * i + c, static_cast<size_t>(i) < given ? src.Token("ladder_lamps", i, c) : "0");
  }

  // The nudge block and the anchor N.
  const int n = static_cast<int>(src.Int("max_nudges"));
  if (n == 0) {
    for (int l = 785; l <= 789; ++l) w.Put(l, "-");
    out.N = 790;
  } else {
    // n nudges need n + 1 buttons and weights. With n = 3 the buttons take 785 to 796, the weights
    // 799 to 802, the step time 803, and N is 805.
    for (int i = 0; i <= n; ++i)
      for (int c = 0; c < 3; ++c) w.Put(785 + 3 * i + c, src.Token("nudge_buttons", i, c));
    w.Put(788 + 3 * n, "--- NUDGE: END ON WIN, WEIGHTS, STEP TIME ---");
    w.Put(789 + 3 * n, src.Token("nudge_auto_end"));
    for (int i = 0; i <= n; ++i) w.Put(790 + 3 * n + i, src.Token("nudge_weights", i));
    w.Put(791 + 4 * n, src.Token("nudge_step_time"));
    w.Put(792 + 4 * n, "--- LIGHT, CAMERA ---");
    out.N = 793 + 4 * n;
  }
  const int N = out.N;
  for (const auto& f : Schema())
    if (f.anchor == Anchor::N) PutField(w, src, f, N + f.line);
  w.Put(N + 8, "--- OPTIONS ---");
  w.Put(N + 19, "--- SOUNDS: EVENTS ---");

  // The three sound lists and the anchor P.
  int line = N + 20;
  // Each list takes a count line, its entries and a closing heading, so an empty list still takes
  // two lines. With N = 790 and 2, 1 and 0 entries, the lists start on 810, 814 and 817, and P is
  // 819.
  const char* lists[3] = {"event_sounds", "sound_list2", "sound_list3"};
  const char* headings[3] = {"--- SOUNDS: LADDER END ---", "--- SOUNDS: LADDER STEP ---", "--- WIN SOUND WAITS ---"};
  for (int k = 0; k < 3; ++k) {
    const size_t count = src.Count(lists[k]);
    w.Put(line++, std::to_string(count));
    for (size_t i = 0; i < count; ++i) w.Put(line++, src.Token(lists[k], i));
    w.Put(line++, headings[k]);
  }
  out.P = line;
  const int P = out.P;
  for (const auto& f : Schema())
    if (f.anchor == Anchor::P) PutField(w, src, f, P + f.line);
  w.Put(P + 4, "--- RISK TONES (HZ) ---");
  const size_t v = src.Count("extra_values");
  // The count is written even when it is 0; the values then follow from P + 36 and end the file.
  w.Put(P + 35, std::to_string(v));
  for (size_t i = 0; i < v; ++i) w.Put(P + 36 + static_cast<int>(i), src.Token("extra_values", i));

  out.lines = w.Finish();
  return out;
}

}  // namespace dg::machine
