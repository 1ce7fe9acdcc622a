// The run-time library's string list and string conversions.
// Texts inside the program are Windows-1252 bytes held in std::string; UTF-8 appears
// only at the boundaries (file names of the host, hand-written sources, the console).
// Conversions are strict and do not depend on the C or C++ locale: a number is a
// number only when the whole text is one, and it must fit the width of its field.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

// A text that is not a number, or a number outside its field's range.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An index outside a string list.
class ListIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// An ordered list of lines (Windows-1252 bytes).
class StringList {
 public:
  StringList() = default;
  StringList(std::initializer_list<std::string> lines) : items_(lines) {}

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Throws ListIndexError when i is not 0 .. Count()-1.
  const std::string& operator[](int32_t i) const;
  std::string& operator[](int32_t i);

  int32_t Add(std::string line);  // returns the new line's index
  void Insert(int32_t i, std::string line);  // 0 <= i <= Count(), else ListIndexError
  void Delete(int32_t i);  // ListIndexError when out of range
  void Clear() { items_.clear(); }
  // Index of the first line equal to s without regard to ASCII case, -1 when none.
  int32_t IndexOf(std::string_view s) const;
  // Sorts without regard to ASCII case (CompareText order); equal lines keep their order.
  void Sort();

  // Replaces the lines with those of text: a line ends at CR LF, a lone CR or a lone LF;
  // a NUL ends the text; a final line break adds no empty line ("" gives no lines).
  void SetText(std::string_view text);
  void LoadFromBytes(const std::vector<uint8_t>& bytes);
  // Every line followed by CR LF.
  std::string Text() const;
  std::vector<uint8_t> ToBytes() const;

  const std::vector<std::string>& Lines() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  bool operator==(const StringList&) const = default;

 private:
  std::vector<std::string> items_;
};

// ---------------------------------------------------------------- integers
// Syntax: optional leading blanks, an optional sign, then decimal digits, or "$" (or
// "0x") and hexadecimal digits; nothing may follow. A decimal number must lie in the
// range of T. A hexadecimal number may also be written as the bit pattern of T's
// width ("$FFFFFFFF" is -1 for a 32-bit signed field, "$FF" is -1 for an 8-bit one).

// Parses into the widest type; false when the text is no number or does not fit T's range.
bool TryParseInteger(std::string_view s, int64_t minValue, uint64_t maxValue, unsigned widthBits,
                     bool isSigned, int64_t& out);

template <typename T>
bool TryStrToIntT(std::string_view s, T& out) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8);
  int64_t v = 0;
  if (!TryParseInteger(s, static_cast<int64_t>(std::numeric_limits<T>::min()),
                       static_cast<uint64_t>(std::numeric_limits<T>::max()), sizeof(T) * 8,
                       std::is_signed_v<T>, v))
    return false;
  out = static_cast<T>(v);
  return true;
}

[[noreturn]] void ThrowNotInteger(std::string_view s);

template <typename T>
T StrToIntT(std::string_view s) {
  T v{};
  if (!TryStrToIntT<T>(s, v)) ThrowNotInteger(s);
  return v;
}

// The field widths of the data files.
inline int32_t StrToInt(std::string_view s) { return StrToIntT<int32_t>(s); }
inline int64_t StrToInt64(std::string_view s) { return StrToIntT<int64_t>(s); }
inline uint8_t StrToByte(std::string_view s) { return StrToIntT<uint8_t>(s); }
inline int8_t StrToShortInt(std::string_view s) { return StrToIntT<int8_t>(s); }
inline int16_t StrToSmallInt(std::string_view s) { return StrToIntT<int16_t>(s); }
inline uint16_t StrToWord(std::string_view s) { return StrToIntT<uint16_t>(s); }
inline uint32_t StrToCardinal(std::string_view s) { return StrToIntT<uint32_t>(s); }
inline bool TryStrToInt(std::string_view s, int32_t& v) { return TryStrToIntT(s, v); }
inline bool TryStrToInt64(std::string_view s, int64_t& v) { return TryStrToIntT(s, v); }

// StrToInt, or def when s is no 32-bit integer.
inline int32_t StrToIntDef(std::string_view s, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(s, v) ? v : def;
}

// ---------------------------------------------------------------- floats
// Syntax: optional blanks, an optional sign, digits with an optional decimal POINT and an
// optional exponent ("1.5", "-.5", "2e3"), optional blanks. A comma is never a separator,
// whatever the locale. Infinity, NaN and values outside double are errors.
bool TryStrToFloat(std::string_view s, double& out);
double StrToFloat(std::string_view s);

// ---------------------------------------------------------------- Booleans
// A number (0 false, any other true) or "True"/"False" in any case.
bool TryStrToBool(std::string_view s, bool& out);
bool StrToBool(std::string_view s);

// ---------------------------------------------------------------- strings
std::string IntToStr(int64_t v);
std::string UpperCase(std::string_view s);  // ASCII a..z only; other bytes unchanged
std::string LowerCase(std::string_view s);  // ASCII A..Z only
std::string Trim(std::string_view s);       // drops bytes <= ' ' at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // equal without regard to ASCII case
// <0, 0, >0 comparing without regard to ASCII case, byte by byte.
int CompareText(std::string_view a, std::string_view b);

// Rounds to the nearest integer, a half to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). NaN gives 0; values beyond the int64 range give its nearest end.
int64_t Round(double x);

// ---------------------------------------------------------------- code pages
// Windows-1252 -> UTF-8. The five bytes without a 1252 character map to U+0081 etc.
std::string Cp1252ToUtf8(std::string_view s);
// UTF-8 -> Windows-1252; false when s is no valid UTF-8 or holds a character that
// 1252 cannot show (out is then filled with '?' in its place).
bool TryUtf8ToCp1252(std::string_view s, std::string& out);
std::string Utf8ToCp1252(std::string_view s);  // '?' for what 1252 cannot show

// ---------------------------------------------------------------- dates
// The short date format of the program: "dd.mm.yy".
std::string FormatShortDate(int year, int month, int day);
std::string ShortDateToday();  // the local date of today

}  // namespace plat
