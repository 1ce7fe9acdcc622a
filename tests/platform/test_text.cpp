// String list reading and writing, strict conversions, rounding and code pages.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "platform/text.h"

using plat::StringList;

namespace {

// text is a std::string because some rows hold a NUL; those are built with an explicit length,
// since a plain literal would be cut at its first NUL.
struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
};

TEST(StringList, SplitsAtEveryKindOfLineBreakAndStopsAtNul) {
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},  // a final break adds no empty line
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},     // lone CR
      {"a\nb\n", {"a", "b"}},     // lone LF
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n\r\nx", {"", "", "x"}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // NUL ends the text
      {std::string("\0a\r\n", 4), {}},
      {"  sp  \r\n", {"  sp  "}},  // no trimming
  };
  for (const auto& c : cases) {
    StringList l;
    l.Add("old line");  // replaced, not appended to
    l.SetText(c.text);
    // PrintToString escapes control characters, so a failing row shows its CR, LF and NUL instead
    // of breaking up the message.
    EXPECT_EQ(l.Lines(), c.lines) << "text: " << ::testing::PrintToString(c.text);
  }
}

TEST(StringList, WritesCrLfAfterEveryLineAndReadsItBack) {
  // The empty middle line must survive writing and reading. The hex escape stops at r, which is no
  // hex digit, so the last line starts with the single byte C4.
  StringList l{"800", "", "\xC4rger"};
  EXPECT_EQ(l.Text(), "800\r\n\r\n\xC4rger\r\n");
  StringList back;
  back.LoadFromBytes(l.ToBytes());
  EXPECT_EQ(back, l);
  // An empty list writes nothing, while a list with one empty line corresponds to a lone CR LF, so
  // the two stay distinct when read back.
  EXPECT_EQ(StringList().Text(), "");
}

TEST(StringList, SortIgnoresCaseAndKeepsEqualLinesInOrder) {
  StringList l{"m2", "B", "a", "M1", "A", "_x", "b"};
  l.Sort();
  // a stays before A and B before b, as they were put in. _x comes last because letters compare as
  // upper case: _ is 5F, above Z at 5A. Folding to lower case would put it first, as a is 61.
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "A", "B", "b", "M1", "m2", "_x"}));
  // The search ignores case as the sort does: M2 finds m2 at index 5 of the sorted list.
  EXPECT_EQ(l.IndexOf("M2"), 5);
  EXPECT_EQ(l.IndexOf("zz"), -1);
}

TEST(StringList, EditingAndBadIndexes) {
  StringList l;
  EXPECT_EQ(l.Add("b"), 0);
  l.Insert(0, "a");
  l.Insert(2, "c");
  l.Delete(1);
  EXPECT_EQ(l.Lines(), (std::vector<std::string>{"a", "c"}));
  EXPECT_THROW(l[2], plat::ListIndexError);
  EXPECT_THROW(l[-1], plat::ListIndexError);
  EXPECT_THROW(l.Insert(3, "x"), plat::ListIndexError);
  EXPECT_THROW(l.Delete(2), plat::ListIndexError);
  // The const reference selects the const index operator, which has to check its range as well.
  const StringList& cl = l;
  EXPECT_THROW(cl[5], plat::ListIndexError);
}

// ---------------------------------------------------------------- integers

template <typename T>
void ExpectInt(const std::string& s, bool ok, int64_t want = 0) {
  // The expected value is passed as int64_t so that one helper serves each width tested here. The
  // result is widened before comparing: an int8_t of -1 stays -1, and a uint32_t of 4294967295
  // stays positive.
  T v{};
  const bool got = plat::TryStrToIntT<T>(s, v);
  EXPECT_EQ(got, ok) << "'" << s << "' as " << sizeof(T) * 8 << (std::is_signed_v<T> ? "-bit signed" : "-bit unsigned");
  if (ok && got) {
    EXPECT_EQ(static_cast<int64_t>(v), want) << "'" << s << "'";
  }
  // The throwing variant must refuse the same texts as the Try variant, so each refused text is
  // run through both.
  if (!ok) {
    EXPECT_THROW(plat::StrToIntT<T>(s), plat::ConvertError) << s;
  }
}

TEST(Conversions, IntegersAreStrictAndFitTheirField) {
  // Syntax (32-bit signed).
  ExpectInt<int32_t>("0", true, 0);
  ExpectInt<int32_t>("-17", true, -17);
  ExpectInt<int32_t>("+17", true, 17);
  ExpectInt<int32_t>("  42", true, 42);  // leading blanks are allowed
  ExpectInt<int32_t>("$1F", true, 31);
  ExpectInt<int32_t>("$ff", true, 255);
  ExpectInt<int32_t>("0x10", true, 16);
  // The sign stands before the hex prefix and negates the value: $10 is 16, so the result is -16.
  ExpectInt<int32_t>("-$10", true, -16);
  ExpectInt<int32_t>("", false);
  ExpectInt<int32_t>(" ", false);
  ExpectInt<int32_t>("-", false);
  ExpectInt<int32_t>("$", false);
  ExpectInt<int32_t>("42 ", false);  // nothing may follow
  ExpectInt<int32_t>("4 2", false);
  ExpectInt<int32_t>("1.0", false);
  ExpectInt<int32_t>("1e3", false);
  ExpectInt<int32_t>("12a", false);
  ExpectInt<int32_t>("--1", false);
  ExpectInt<int32_t>("$G", false);
  // Ranges of the field widths.
  ExpectInt<int32_t>("2147483647", true, 2147483647);
  ExpectInt<int32_t>("-2147483648", true, -2147483648LL);
  ExpectInt<int32_t>("2147483648", false);
  ExpectInt<int32_t>("-2147483649", false);
  // Hex digits are taken as the bits of the field, so 32 set bits read as -1, although the decimal
  // 4294967295 would be out of range for this type.
  ExpectInt<int32_t>("$FFFFFFFF", true, -1);  // a full-width hex pattern
  ExpectInt<int32_t>("$80000000", true, -2147483648LL);
  // Nine hex digits need 33 bits here, so the pattern no longer fits the field and is refused
  // rather than cut.
  ExpectInt<int32_t>("$100000000", false);
  ExpectInt<int32_t>("99999999999999999999999", false);
  ExpectInt<uint8_t>("255", true, 255);
  ExpectInt<uint8_t>("256", false);
  ExpectInt<uint8_t>("-1", false);
  ExpectInt<uint8_t>("$FF", true, 255);
  ExpectInt<int8_t>("-128", true, -128);
  ExpectInt<int8_t>("127", true, 127);
  ExpectInt<int8_t>("128", false);
  ExpectInt<int8_t>("-129", false);
  // The same text gives 255 as uint8_t above; in a signed byte its eight set bits are -1.
  ExpectInt<int8_t>("$FF", true, -1);
  ExpectInt<int16_t>("32767", true, 32767);
  ExpectInt<int16_t>("-32769", false);
  ExpectInt<uint16_t>("65535", true, 65535);
  ExpectInt<uint16_t>("65536", false);
  ExpectInt<uint32_t>("4294967295", true, 4294967295LL);
  ExpectInt<uint32_t>("$FFFFFFFF", true, 4294967295LL);
  ExpectInt<uint32_t>("4294967296", false);
  // For unsigned fields the value decides, not the sign: -0 is accepted, -1 is refused.
  ExpectInt<uint32_t>("-0", true, 0);
  ExpectInt<int64_t>("9223372036854775807", true, std::numeric_limits<int64_t>::max());
  // The magnitude is one more than int64_t can hold as a positive number, so parsing it as
  // positive and negating afterwards would overflow.
  ExpectInt<int64_t>("-9223372036854775808", true, std::numeric_limits<int64_t>::min());
  ExpectInt<int64_t>("9223372036854775808", false);
  ExpectInt<int64_t>("$FFFFFFFFFFFFFFFF", true, -1);
  ExpectInt<int64_t>("$10000000000000000", false);

  EXPECT_EQ(plat::StrToInt("-5"), -5);
  // In a 64-bit field eight hex digits leave the sign bit clear, so the result is positive, unlike
  // the -1 of the 32-bit case.
  EXPECT_EQ(plat::StrToInt64("$FFFFFFFF"), 4294967295LL);
  EXPECT_EQ(plat::StrToSmallInt("-300"), -300);
  EXPECT_THROW(plat::StrToByte("300"), plat::ConvertError);
  // Bad text yields the given default here instead of an exception.
  EXPECT_EQ(plat::StrToIntDef("x", 7), 7);
}

// ---------------------------------------------------------------- floats

struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
};

// Puts the program under a German-style locale for the test's duration.
class GermanLocale {
 public:
  // Both the C++ global locale and the C locale are saved, because the two are changed separately
  // below. With a null name, setlocale just reports the current setting.
  GermanLocale() : oldCpp_(std::locale()) {
    const char* c = std::setlocale(LC_ALL, nullptr);
    // The name is copied because later setlocale calls may overwrite the buffer it points to.
    oldC_ = c ? c : "C";
    // A system may have none of these locales installed. The C locale then stays as it was, and
    // the facet set below still supplies the decimal comma on the C++ side.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_ALL, name)) break;
    // The new locale takes ownership of the facet and deletes it with the last reference, so no
    // delete is needed.
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  }
  ~GermanLocale() {
    std::locale::global(oldCpp_);
    // Setting a named C++ locale also sets the C locale, so the saved C setting is restored last
    // and has the final word.
    std::setlocale(LC_ALL, oldC_.c_str());
  }

 private:
  std::locale oldCpp_;
  std::string oldC_;
};

TEST(Conversions, FloatsTakeAPointWhateverTheLocale) {
  GermanLocale german;
  struct Case {
    const char* s;
    bool ok;
    double v;
  };
  // Blanks may follow a float, as in " 7.0 ", though not an integer. A value too small becomes 0,
  // but one too large is refused, and hex forms are refused as well.
  const Case cases[] = {
      {"1.5", true, 1.5},   {"-0.25", true, -0.25}, {"+2", true, 2},      {".5", true, 0.5},
      {"5.", true, 5},      {"1e3", true, 1000},    {"2.5E-1", true, 0.25}, {" 7.0 ", true, 7},
      {"-0", true, 0},      {"1e-400", true, 0},
      {"1,5", false, 0},    {"1.000,5", false, 0},  {"", false, 0},       {".", false, 0},
      {"-", false, 0},      {"abc", false, 0},      {"inf", false, 0},    {"nan", false, 0},
      {"1.5x", false, 0},   {"0x10", false, 0},     {"$10", false, 0},    {"1e", false, 0},
      {"1e+", false, 0},    {"1e400", false, 0},    {"1 .5", false, 0},   {"--1", false, 0},
  };
  for (const auto& c : cases) {
    // The odd start value exposes a call that reports success without storing a result.
    double v = -99;
    EXPECT_EQ(plat::TryStrToFloat(c.s, v), c.ok) << c.s;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.s;
    } else {
      EXPECT_THROW(plat::StrToFloat(c.s), plat::ConvertError) << c.s;
    }
  }
}

TEST(Conversions, BooleansAreNumbersOrTrueAndFalse) {
  struct Case {
    const char* s;
    bool ok;
    bool v;
  };
  // Any number other than zero counts as true, hex included, although the float conversion refuses
  // $10. The words must match whole: T and a trailing blank both fail.
  const Case cases[] = {
      {"0", true, false},     {"1", true, true},        {"-1", true, true},   {"2.5", true, true},
      {"0.0", true, false},   {"$10", true, true},      {"TRUE", true, true}, {"true", true, true},
      {"tRuE", true, true},   {"False", true, false},   {"FALSE", true, false},
      {"", false, false},     {"yes", false, false},    {"T", false, false},  {"true ", false, false},
  };
  for (const auto& c : cases) {
    // Starting from the opposite of the expected value makes a call that stores nothing fail the
    // comparison.
    bool v = !c.v;
    EXPECT_EQ(plat::TryStrToBool(c.s, v), c.ok) << c.s;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.s;
    } else {
      EXPECT_THROW(plat::StrToBool(c.s), plat::ConvertError) << c.s;
    }
  }
}

TEST(Conversions, RoundGoesHalfToEven) {
  // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. 545 * 1.28 is about 697.6 and
  // gives 698. Values beyond int64_t stop at its limits instead of overflowing.
  const std::pair<double, int64_t> cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},     {-0.5, 0},       {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {698.0, 698}, {545 * 1.28, 698}, {1e300, INT64_MAX},
      {-1e300, INT64_MIN},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(plat::Round(x), want) << x;
  EXPECT_EQ(plat::Round(std::nan("")), 0);
}

// ---------------------------------------------------------------- strings and code pages

TEST(Strings, CaseAndBlanksTouchOnlyAscii) {
  EXPECT_EQ(plat::UpperCase("abc\xE4z_1"), "ABC\xE4Z_1");  // the 1252 a-umlaut stays
  EXPECT_EQ(plat::LowerCase("ABC\xC4"), "abc\xC4");
  EXPECT_EQ(plat::Trim(" \t x y \r"), "x y");
  EXPECT_EQ(plat::Trim("   "), "");
  EXPECT_TRUE(plat::SameText("Machines\\M1.txt", "MACHINES\\m1.TXT"));
  EXPECT_FALSE(plat::SameText("abc", "abcd"));
  // These bytes are the small and capital a-umlaut of code page 1252; they stay different because
  // case is folded for ASCII letters alone.
  EXPECT_FALSE(plat::SameText("\xE4", "\xC4"));
  EXPECT_LT(plat::CompareText("apple", "Banana"), 0);
  EXPECT_EQ(plat::FormatShortDate(2024, 3, 7), "07.03.24");
  EXPECT_EQ(plat::FormatShortDate(2000, 12, 31), "31.12.00");
  // The date changes daily, so just the length of the dd.mm.yy form is checked.
  EXPECT_EQ(plat::ShortDateToday().size(), 8u);
}

TEST(CodePages, Cp1252AndUtf8RoundTrip) {
  // Byte 81 has no character in code page 1252 and maps to the control code U+0081, which lets it
  // be converted back.
  const std::string cp = "L\xC4NGE \xD6 \xDC \xDF \x80 \x93x\x94 \x81";
  const std::string utf = "L\u00C4NGE \u00D6 \u00DC \u00DF \u20AC \u201Cx\u201D \u0081";
  EXPECT_EQ(plat::Cp1252ToUtf8(cp), utf);
  std::string back;
  EXPECT_TRUE(plat::TryUtf8ToCp1252(utf, back));
  EXPECT_EQ(back, cp);
  // Every byte survives the round trip.
  std::string all;
  // The counter is an int because an unsigned char could not reach 256 and the loop would not end.
  // Byte 0 is left out.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_TRUE(plat::TryUtf8ToCp1252(plat::Cp1252ToUtf8(all), back));
  EXPECT_EQ(back, all);
}

TEST(CodePages, WhatCp1252CannotShowBecomesAQuestionMark) {
  // A well-formed character costs one question mark however long it is: the arrow has three bytes,
  // the last row four. In the malformed rows each bad byte costs one, so the surrogate gives
  // three.
  const std::pair<std::string, std::string> cases[] = {
      {"a\u2192b", "a?b"},          // an arrow has no 1252 byte
      {"x\xC3", "x?"},              // truncated sequence
      {"\xC0\xAF", "??"},           // overlong form
      {"\xED\xA0\x80", "???"},      // a surrogate
      {"\xFF", "?"},
      {"\xF0\x9F\x8E\xB0", "?"},    // outside the BMP
  };
  for (const auto& [in, want] : cases) {
    std::string out;
    // A false result still leaves the converted text in out, with the question marks in place.
    EXPECT_FALSE(plat::TryUtf8ToCp1252(in, out)) << in;
    EXPECT_EQ(out, want) << in;
    EXPECT_EQ(plat::Utf8ToCp1252(in), want);
  }
}

}  // namespace
