/*
 * Holds the line list and the locale-free conversions between text, numbers, Booleans, dates and
 * code pages. Parsing comes in layers: one integer routine takes the limits of the target field
 * and serves the width-specific templates of the header, while the Boolean parser tries 64-bit
 * integers, then floats, then the two words. The number and Boolean parsers leave out alone on
 * failure, and their throwing forms turn that failure into a ConvertError. CompareText defines the
 * case folding that SameText, IndexOf and Sort share. One table serves both directions of the
 * code-page conversion.
 */
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace plat {

// ---------------------------------------------------------------- StringList

namespace {
[[noreturn]] void ThrowIndex(int32_t i, int32_t count) {
  throw ListIndexError("list index out of bounds (" + std::to_string(i) + " of " + std::to_string(count) + ")");
}
}  // namespace

const std::string& StringList::operator[](int32_t i) const {
  if (i < 0 || i >= Count()) ThrowIndex(i, Count());
  return items_[static_cast<size_t>(i)];
}

std::string& StringList::operator[](int32_t i) {
  if (i < 0 || i >= Count()) ThrowIndex(i, Count());
  return items_[static_cast<size_t>(i)];
}

int32_t StringList::Add(std::string line) {
  items_.push_back(std::move(line));
  return Count() - 1;
}

void StringList::Insert(int32_t i, std::string line) {
  // Unlike the index checks elsewhere, i == Count() is allowed and appends.
  if (i < 0 || i > Count()) ThrowIndex(i, Count());
  items_.insert(items_.begin() + i, std::move(line));
}

void StringList::Delete(int32_t i) {
  if (i < 0 || i >= Count()) ThrowIndex(i, Count());
  items_.erase(items_.begin() + i);
}

int32_t StringList::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i], s)) return static_cast<int32_t>(i);
  return -1;
}

void StringList::Sort() {
  // A stable sort is what keeps lines differing only in case in their old order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

void StringList::SetText(std::string_view text) {
  // The old lines go before text is read, so text must not be a view into this list.
  items_.clear();
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  size_t start = 0;
  // Each pass takes one line and its break: "a", CR LF, LF, "b" gives "a", an empty line and "b".
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    items_.emplace_back(text.substr(start, end - start));
    if (end < text.size()) {
      // CR LF, a lone CR and a lone LF each end one line.
      if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
      ++end;
    }
    start = end;
  }
}

void StringList::LoadFromBytes(const std::vector<uint8_t>& bytes) {
  SetText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string StringList::Text() const {
  size_t n = 0;
  // The 2 is for the CR LF added to each line, so the buffer is sized once.
  for (const auto& l : items_) n += l.size() + 2;
  std::string t;
  t.reserve(n);
  for (const auto& l : items_) {
    t += l;
    t += "\r\n";
  }
  return t;
}

std::vector<uint8_t> StringList::ToBytes() const {
  const std::string t = Text();
  return std::vector<uint8_t>(t.begin(), t.end());
}

// ---------------------------------------------------------------- integers

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool TryParseInteger(std::string_view s, int64_t minValue, uint64_t maxValue, unsigned widthBits,
                     bool isSigned, int64_t& out) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  // The sign comes before any hexadecimal prefix, so "-$10" is -16.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Rejects empty text, a lone sign and a prefix with no digits after it.
  if (i >= s.size()) return false;
  const unsigned base = hex ? 16 : 10;
  uint64_t m = 0;
  for (; i < s.size(); ++i) {
    const int d = hex ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) return false;
    // Tested before the multiply, since unsigned overflow would wrap unnoticed: after
    // 1844674407370955161 a final 5 still fits, a 6 does not.
    if (m > (UINT64_MAX - static_cast<uint64_t>(d)) / base) return false;  // beyond 64 bits
    m = m * base + static_cast<uint64_t>(d);
  }
  if (negative) {
    // The magnitude of the most negative value of the field: -(min + 1) + 1.
    const uint64_t limit = minValue < 0 ? static_cast<uint64_t>(-(minValue + 1)) + 1u : 0u;
    // For an 8-bit signed field the limit is 127 + 1 = 128, so "-128" passes and "-129" fails. An
    // unsigned field has limit 0 and accepts only a negative zero.
    if (m > limit) return false;
    // Unsigned negation wraps to the two's complement pattern, so a magnitude of 2^63 becomes
    // INT64_MIN without signed overflow.
    out = m == 0 ? 0 : static_cast<int64_t>(0u - m);
    return true;
  }
  if (m <= maxValue) {
    // An unsigned 64-bit value above INT64_MAX travels in out as its bit pattern; the template's
    // cast to T restores it.
    out = static_cast<int64_t>(m);
    return true;
  }
  if (hex && isSigned) {
    // A hexadecimal bit pattern of the field's full width reads as two's complement.
    const uint64_t widthMax = widthBits >= 64 ? UINT64_MAX : (uint64_t{1} << widthBits) - 1u;
    if (m > widthMax) return false;
    // For 8 bits, $FF gives 255 - 255 - 1 = -1 and $80 gives 128 - 255 - 1 = -128.
    out = widthBits >= 64 ? static_cast<int64_t>(m) : static_cast<int64_t>(m) - static_cast<int64_t>(widthMax) - 1;
    return true;
  }
  return false;
}

void ThrowNotInteger(std::string_view s) {
  throw ConvertError("'" + std::string(s) + "' is not a valid integer value");
}

// ---------------------------------------------------------------- floats

bool TryStrToFloat(std::string_view s, double& out) {
  // Blanks are dropped at both ends here, while the integer parser skips leading ones only.
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  s = s.substr(b, e - b);
  bool negative = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The sign is kept apart because from_chars does not accept a leading plus.
  const std::string_view body = s.substr(i);
  // Check the form ourselves: from_chars would also take "inf", "nan" and other forms.
  size_t k = 0, digits = 0, intNonZero = 0;
  while (k < body.size() && body[k] >= '0' && body[k] <= '9') {
    intNonZero += body[k] != '0';
    ++k, ++digits;
  }
  if (k < body.size() && body[k] == '.') {
    ++k;
    while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  bool negativeExponent = false;
  if (k < body.size() && (body[k] == 'e' || body[k] == 'E')) {
    ++k;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) negativeExponent = body[k++] == '-';
    size_t expDigits = 0;
    while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (k != body.size()) return false;
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ptr != body.data() + body.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is an error.
    if (intNonZero == 0 || negativeExponent) v = 0;
    else return false;
  } else if (r.ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

double StrToFloat(std::string_view s) {
  double v = 0;
  if (!TryStrToFloat(s, v)) throw ConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return v;
}

// ---------------------------------------------------------------- Booleans

bool TryStrToBool(std::string_view s, bool& out) {
  int64_t i = 0;
  // Integers go first because only that parser knows hexadecimal; "0.5" or "1 " fails there and is
  // then read as a float, giving true.
  if (TryStrToInt64(s, i)) {
    out = i != 0;
    return true;
  }
  double d = 0;
  if (TryStrToFloat(s, d)) {
    out = d != 0;
    return true;
  }
  if (SameText(s, "true")) {
    out = true;
    return true;
  }
  if (SameText(s, "false")) {
    out = false;
    return true;
  }
  return false;
}

bool StrToBool(std::string_view s) {
  bool b = false;
  if (!TryStrToBool(s, b)) throw ConvertError("'" + std::string(s) + "' is not a valid boolean value");
  return b;
}

// ---------------------------------------------------------------- strings

std::string IntToStr(int64_t v) { return std::to_string(v); }

namespace {
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and
// accented letters would be trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Lower(c);
  return r;
}

// The temporary from TrimLeft lives until the whole expression ends, so the view passed on stays
// valid.
std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folding to upper case puts '_' (0x5F) after the letters, and comparing unsigned puts bytes
    // from 0x80 up after ASCII.
    const auto ca = static_cast<unsigned char>(Upper(a[i]));
    const auto cb = static_cast<unsigned char>(Upper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int64_t Round(double x) {
  // NaN has to leave first: it fails every comparison below and has no defined conversion to an
  // integer.
  if (std::isnan(x)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  if (x >= 9223372036854775808.0) return INT64_MAX;
  if (x < -9223372036854775808.0) return INT64_MIN;
  // Working from the floor treats both signs alike: -2.5 has floor -3 and diff 0.5, and as -3 is
  // odd it goes up to -2; 2.5 has the even floor 2 and stays.
  const double f = std::floor(x);
  const double diff = x - f;
  double r = f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) r = f + 1.0;
  if (r >= 9223372036854775808.0) return INT64_MAX;
  return static_cast<int64_t>(r);
}

// ---------------------------------------------------------------- code pages

namespace {
// Unicode of the bytes 0x80..0x9F in Windows-1252; the holes keep their C1 code.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes at most are enough, as the table's largest value is 0x2122. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int CodePointTo1252(uint32_t cp) {
  // Outside 0x80..0x9F the byte equals the code point. U+0080 to U+009F must go through the table,
  // where U+0081 finds its hole but U+0080 finds nothing.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}
}  // namespace

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    // The byte must be unsigned to serve as a table index: 0x80 reads entry 0.
    const auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
  }
  return out;
}

bool TryUtf8ToCp1252(std::string_view s, std::string& out) {
  // Clearing comes before reading, so s must not view out.
  out.clear();
  out.reserve(s.size());
  bool ok = true;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0;
    size_t len = 0;
    // The lead byte fixes the length; a stray continuation byte or one from 0xF8 up leaves len at
    // 0 and counts as invalid.
    if (c < 0x80) cp = c, len = 1;
    else if ((c & 0xE0) == 0xC0) cp = c & 0x1Fu, len = 2;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0Fu, len = 3;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07u, len = 4;
    bool valid = len > 0 && i + len <= s.size();
    for (size_t k = 1; valid && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    static constexpr uint32_t kMinOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80, for example, decodes to 0, below the two-byte minimum of 0x80, and is refused.
    if (valid && (cp < kMinOfLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (!valid) {
      out += '?';
      ok = false;
      // Only one byte is skipped, so a good character right after a broken one survives: C3
      // followed by "A" gives "?A".
      ++i;
      continue;
    }
    const int b = CodePointTo1252(cp);
    // A well-formed character without a 1252 byte gives a single '?', since its whole length is
    // skipped below.
    if (b < 0) {
      out += '?';
      ok = false;
    } else {
      out += static_cast<char>(b);
    }
    i += len;
  }
  return ok;
}

std::string Utf8ToCp1252(std::string_view s) {
  std::string out;
  // The result can be ignored because out is filled even on failure.
  TryUtf8ToCp1252(s, out);
  return out;
}

// ---------------------------------------------------------------- dates

std::string FormatShortDate(int year, int month, int day) {
  char buf[16];
  // The remainder of a negative year is negative in C++, so 100 is added: -1 gives 99, while 2005
  // gives 05.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", day % 100, month % 100, ((year % 100) + 100) % 100);
  return buf;
}

std::string ShortDateToday() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0.
  return FormatShortDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace plat
