// The menu line table, the hint lines and the layout codes that place the lines and
// set their behaviour.
//
// Token grammar shared by the five parsers: every "," ends a token, which starts after
// the previous "," (or at the first character); characters after the last "," are
// ignored. The fields of a token are cut from its end at fixed distances before the
// ","; whatever precedes them is the line number in decimal ("10-11," is line 10,
// "1-01," line 1).
//
// The codes come from the program itself. A malformed token (line number missing or
// outside the table, a non-digit where a digit belongs, a sub-font above 3, a ramp
// above 5) is skipped as a whole, and only the first 255 characters of a code are
// read: no token ever writes outside the line and hint tables or reads outside the
// font and ramp tables.
#include <algorithm>
#include <string_view>

#include "framework/kx_engine.h"
#include "platform/text.h"
#include "shell/u_Menu.h"

namespace {

constexpr size_t MaxCodeLength = 255;

// Calls Token(token) for every comma-terminated token of Code.
template <typename F>
void ForEachToken(const std::string& Code, F&& Token) {
  std::string_view code(Code);
  if (code.size() > MaxCodeLength) code = code.substr(0, MaxCodeLength);
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] != ',') continue;
    Token(code.substr(start, i - start));
    start = i + 1;
  }
}

// The unsigned decimal number written with digits only; -1 when s is empty, holds
// another character or is too long to be a line, screen or design-pixel value.
int32_t Digits(std::string_view s) {
  if (s.empty() || s.size() > 6) return -1;
  int32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The line number before the last FieldCount characters of a token, or -1 when it is
// not one of 1..Last.
int32_t LineNumber(std::string_view token, size_t fieldCount, int32_t last) {
  if (token.size() <= fieldCount) return -1;
  const int32_t n = Digits(token.substr(0, token.size() - fieldCount));
  return n >= 1 && n <= last ? n : -1;
}

// The character FromEnd places before the end of the token (1 = the last one).
char Field(std::string_view token, size_t fromEnd) { return token[token.size() - fromEnd]; }

int32_t DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int32_t BackBufferWidth() { return Engine ? Engine->Width : 0; }

int32_t RoundI(double x) { return static_cast<int32_t>(plat::Round(x)); }

// The width a layout gives a text: the measured width less the cell gaps that the
// drawing closes up between its characters.
int32_t LaidOutWidth(TMenu& Self, const std::string& Text, uint8_t Font, int32_t TextLength) {
  return Self.TextWidth(Text, Font) -
         RoundI(static_cast<double>(BaseSpacing - SpacingAdjust[Font]) * (TextLength - 1) * FontScaleX);
}

int32_t LaidOutHeight(uint8_t Font) { return RoundI(static_cast<double>(FontTable[Font].Height) * FontScaleY); }

}  // namespace

void TMenu::ClearLines() {
  for (int k = 1; k <= 25; ++k) {
    TLine& l = Lines[k];
    l.Text.clear();
    l.X = 0;
    l.LetterStep = 0;
    l.XOffset = 0;
    l.Y = 0;
    l.Width = 0;
    l.TextLength = 0;
    // Option values survive a rebuild; only a text line that leads to the screen now
    // being built loses its value.
    if (l.ValueCount == 0 && l.TargetScreen == CurrentScreen) l.Value = 0;
    l.ValueCount = 0;
    l.Kind = 0;
    l.HoverSound = 0;
    l.LeaveSound = 0;
    l.ClickSound = 0;
    l.TargetScreen = 0;
    l.HasHint = 0;
    l.SwapButtons = 0;
    l.Wrap = 0;
  }
  ScreenChangeEffect = TScreenChangeEffect{3, 4, 250, 350};
  LineCount = 25;
}

void TMenu::ClearHintLines() {
  for (int n = 1; n <= 3; ++n) {
    Hints.Text[n].clear();
    Hints.Colour[n] = RampOf(Hints.ColourRamp).ColourAtMax;
    Hints.TextLength[n] = 0;
  }
  // Stacked upwards from the bottom with the heights of the last hint layout.
  Hints.Y[3] = RoundI((ScreenSettings.DesignHeight - 5) * static_cast<double>(ScaleY)) - Hints.Height[3];
  Hints.Y[2] = Hints.Y[3] - 2 - Hints.Height[2];
  Hints.Y[1] = Hints.Y[2] - 2 - Hints.Height[1];
  Hints.Alpha = 0;
}

// "<line><align><font><hint>,": align "A".."Z" puts the left edge at that of 26
// columns, "a".."z" the right edge at that column counted from the right, anything
// else centres; hint "1" sets HasHint.
void TMenu::LayoutLinesX(const std::string& Code) {
  ForEachToken(Code, [this](std::string_view t) {
    const int32_t k = LineNumber(t, 3, 25);
    const int32_t font = k < 0 ? -1 : DigitValue(Field(t, 2));
    if (font < 0 || font > 3) return;
    const unsigned char c = static_cast<unsigned char>(Field(t, 3));
    TLine& l = Lines[k];
    l.Font = static_cast<uint8_t>(font);
    l.HasHint = Field(t, 1) == '1' ? 1 : 0;
    l.TextLength = static_cast<int32_t>(l.Text.size());
    l.Width = LaidOutWidth(*this, l.Text, l.Font, l.TextLength);
    l.Height = LaidOutHeight(l.Font);
    const double w = BackBufferWidth();
    const double sx = ScaleX;
    if (c >= 'A' && c <= 'Z') {
      l.X = RoundI(w / 26 * (c - 'A') + l.XOffset * sx);
    } else if (c >= 'a' && c <= 'z') {
      l.X = static_cast<int32_t>(w) -
            RoundI(w / 26 * (c - 'a') - (l.XOffset - static_cast<double>(l.LetterStep) * (l.TextLength - 1)) * sx) -
            l.Width;
    } else {
      l.X = RoundI((w - l.Width) / 2 + (l.XOffset - static_cast<double>(l.LetterStep) * (l.TextLength - 1) / 2) * sx);
    }
  });
}

// "<line><ddd>,": the top edge at design pixel ddd.
void TMenu::LayoutLinesY(const std::string& Code) {
  ForEachToken(Code, [](std::string_view t) {
    const int32_t k = LineNumber(t, 3, 25);
    const int32_t y = k < 0 ? -1 : Digits(t.substr(t.size() - 3));
    if (y < 0) return;
    Lines[k].Y = RoundI(y * static_cast<double>(ScaleY));
  });
}

// "<line><kind><ramp><pulse><count:2><target:2>,": ramp "-" takes the ramp equal to the
// kind; pulse letter "A" is no pulse, each letter after it 30 phase units per second.
void TMenu::SetLineBehaviour(const std::string& Code) {
  ForEachToken(Code, [](std::string_view t) {
    const int32_t k = LineNumber(t, 7, 25);
    if (k < 0) return;
    const int32_t kind = DigitValue(Field(t, 7));
    const char rampChar = Field(t, 6);
    const int32_t ramp = rampChar == '-' ? kind : DigitValue(rampChar);
    const int32_t count = Digits(t.substr(t.size() - 4, 2));
    const int32_t target = Digits(t.substr(t.size() - 2, 2));
    if (kind < 0 || ramp < 0 || ramp > 5 || count < 0 || target < 0) return;
    TLine& l = Lines[k];
    l.Kind = static_cast<uint8_t>(kind);
    l.ColourRamp = static_cast<uint8_t>(ramp);
    l.FixedColour = -1;
    l.PulseSpeed = static_cast<float>((static_cast<unsigned char>(Field(t, 5)) - 'A') * 30);
    l.ValueCount = static_cast<uint8_t>(count);
    l.TargetScreen = static_cast<uint8_t>(target);
    l.Phase = ColourRamps[ramp].MinPhase;
  });
}

// "<line>,": option values of the line wrap around at both ends.
void TMenu::SetWrapLines(const std::string& Code) {
  ForEachToken(Code, [](std::string_view t) {
    const int32_t k = LineNumber(t, 0, 25);
    if (k >= 0) Lines[k].Wrap = 1;
  });
}

// "<hint line 1..3><align><font>,": as the menu lines, without offset or letter step;
// the vertical position stays.
void TMenu::LayoutHintLines(const std::string& Code) {
  ForEachToken(Code, [this](std::string_view t) {
    const int32_t n = LineNumber(t, 2, 3);
    const int32_t font = n < 0 ? -1 : DigitValue(Field(t, 1));
    if (font < 0 || font > 3) return;
    const unsigned char c = static_cast<unsigned char>(Field(t, 2));
    const std::string& text = Hints.Text[n];
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t width = LaidOutWidth(*this, text, static_cast<uint8_t>(font), length);
    Hints.Font[n] = static_cast<uint8_t>(font);
    Hints.TextLength[n] = static_cast<uint16_t>(length);
    Hints.Width[n] = static_cast<uint16_t>(width);
    Hints.Height[n] = static_cast<uint16_t>(LaidOutHeight(static_cast<uint8_t>(font)));
    const int32_t w = BackBufferWidth();
    if (c >= 'A' && c <= 'Z') {
      Hints.X[n] = RoundI(w / 26.0 * (c - 'A'));
    } else if (c >= 'a' && c <= 'z') {
      Hints.X[n] = w - RoundI(w / 26.0 * (c - 'a')) - Hints.Width[n];
    } else {
      Hints.X[n] = (w - Hints.Width[n]) / 2;
    }
  });
}
