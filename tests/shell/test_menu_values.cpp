// The value texts by id in both languages, the language list and the information
// pages on generated files, well-formed and malformed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datagen/lists/gen_infos.h"
#include "platform/text.h"
#include "shell/u_CheckSystem.h"
#include "support/menu_fixture.h"

namespace {

// Checks value texts, the language list and information pages by changing the menu's global
// settings or the list files on disk, then reading back the returned string or the entries of
// Lines. Value texts are fetched directly by id, whereas pages go through a screen build that
// depends on file, page and language being set beforehand. The settings are shared globals, so the
// order of statements within a test matters: a query may itself change a setting that the next one
// reads. The last test leaves the menu out and checks the generator's rules for page files.
class Values : public kktest::MenuBench {
 protected:
  // The string starts out as "stale", so a call that left its argument untouched would fail
  // wherever an empty text is expected.
  std::string Vt(uint8_t id) {
    std::string s = "stale";
    text_.GetValueText(id, s);
    // Pages count from 0, and the file number also serves as the screen number given to Build.
    // Both globals must be set first, since Build takes no page argument.
    return s;
  }
  // Page Page of information file File as the page screen shows it.
  void Page(uint8_t File, uint8_t Page) {
    InfoFile = File;
    InfoPage = Page;
    Build(File, false);
  }
};

TEST_F(Values, TextsByIdInBothLanguages) {
  struct Case {
    const char* name;
    uint8_t id;
    std::function<void()> prepare;
    std::string en, de;
  };
  // A mode code such as "3216001200" splits into 32, 1600 and 1200, so the height needs all four
  // of its digits. Music mode 0 is off, 1 is random and track n is stored as n + 1, which is why
  // mode 3 names the second track.
  const std::vector<Case> cases = {
      {"window mode", 0, [] {}, "WINDOW 800 X 600", "WINDOW 800 X 600"},
      {"full-screen mode", 0, [] { DisplayModeIndex = 1; }, "32 BIT 1024 X 768", "32 BIT 1024 X 768"},
      {"four-digit height", 0, [] { (*DisplayModeList)[2] = "3216001200"; DisplayModeIndex = 2; },
       "32 BIT 1600 X 1200", "32 BIT 1600 X 1200"},
      {"no shadows", 1, [] { for (auto& f : FontShadows) f.Enabled = 0; }, "OFF", "AUS"},
      {"three shadows", 1, [] { for (auto& f : FontShadows) f.Enabled = 1; }, "STRONG", "STARK"},
      {"object detail", 2, [] { ObjectDetail = 1; }, "LOW", "NIEDRIG"},
      {"texture quality", 3, [] { TextureQuality = 0; }, "HIGH", "HOCH"},
      {"sounds on", 10, [] {}, "ON", "AN"},
      {"sounds without a device", 10, [] { SoundDevicePresent = 0; }, "OFF", "AUS"},
      {"music off", 11, [] { MusicMode = 0; }, "OFF", "AUS"},
      {"random music reads as the first track", 11, [] { MusicMode = 1; }, "NIGHT SHIFT", "NACHTSCHICHT"},
      {"second track", 11, [] { MusicMode = 3; }, "COIN RAIN", "M\xDCNZREGEN"},
      {"music mode 100", 11, [] { MusicMode = 100; }, "", ""},
      {"anti-aliasing off", 15, [] { AntiAlias.PendingLevel = 0; }, "OFF", "AUS"},
      {"anti-aliasing 4", 15, [] { AntiAlias.PendingLevel = 4; }, "4-FOLD", "4-FACH"},
      {"font", 20, [] { FontIndex = 1; }, "DEJAVUC", "DEJAVUC"},
      {"language", 30, [] {}, "ENGLISH", "DEUTSCH"},
      {"hiscore without a game", 103, [] {}, "HISCORE: ", "HISCORE: "},
      {"an unknown id", 50, [] {}, "", ""},
  };
  for (uint8_t language = 0; language <= 1; ++language)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", language " + std::to_string(language));
      // Each case gets a freshly set up bench, because prepare changes globals and lists that
      // would otherwise leak into the next case. Language and prepare follow SetUp so that it
      // cannot overwrite them.
      TearDown();
      SetUp();
      Language = language;
      c.prepare();
      EXPECT_EQ(Vt(c.id), language == 0 ? c.en : c.de);
    }
}

TEST_F(Values, SideEffectsAndOtherLanguages) {
  for (auto& f : FontShadows) f.Enabled = 1;
  Vt(1);
  EXPECT_EQ(Lines[5].Value, 4);
  MusicMode = 1;
  Vt(11);
  EXPECT_EQ(MusicMode, 2) << "the stored setting changes";

  // A pending 3 on a row with 2 and 4 comes down to 2; without support to 0.
  DisplayModeIndex = 1;
  AntiAlias.PendingLevel = 3;
  EXPECT_EQ(Vt(15), "2-FOLD");
  EXPECT_EQ(AntiAlias.PendingLevel, 2);
  // The previous call left 2 pending, so withdrawing this one entry is enough: the level falls to
  // 0 and does not climb to the 4 that the row still offers.
  AntiAlias.Supported[0][1] = 0;
  EXPECT_EQ(Vt(15), "OFF");
  EXPECT_EQ(AntiAlias.PendingLevel, 0);

  // A language number that is neither 0 nor 1 yields an empty text for these ids, not a fallback
  // to English.
  Language = 2;
  for (uint8_t id : {1, 10, 15}) EXPECT_EQ(Vt(id), "") << int(id);
  Language = 0;

  // A missing list gives an empty text, and a short mode code no overrun.
  std::filesystem::remove(std::filesystem::path(Datas()) / "MESHES.TXT");
  EXPECT_EQ(Vt(2), "");
  ObjectDetail = 9;
  TextureQuality = 9;
  EXPECT_EQ(Vt(3), "");
  DisplayModeIndex = 0;
  (*DisplayModeList)[0] = "99";
  // The code "99" is too short to hold a width or a height, so both come out empty and the fixed
  // words remain around them.
  EXPECT_EQ(Vt(0), "WINDOW  X ");
}

TEST_F(Values, LanguageListFillsOneButtonPerLanguage) {
  // The literal is split after \xC7 because a hex escape takes in every hex digit that follows,
  // and the A of AIS is one.
  WriteList("LANGS.TXT", {"ENGLISH", "DEUTSCH", "FRAN\xC7" "AIS"});
  Build(98);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(Lines[k].Kind, 1) << k;
    EXPECT_EQ(Lines[k].TargetScreen, 1) << k;
    EXPECT_EQ(Lines[k].ValueCount, 1) << k;
    EXPECT_EQ(Lines[k].Y, 200 + 40 * (k - 1)) << k;
  }
  EXPECT_EQ(Lines[3].Text, "FRAN\xC7" "AIS");
  EXPECT_EQ(Lines[4].Kind, 0);
}

TEST_F(Values, GeneratedInformationPagesPageThroughInBothLanguages) {
  struct Case {
    uint8_t file, language;
    const char* firstTitle;
    int pages;
  };
  // The last column is the expected page count; the loop below uses it to decide on which page the
  // next-page line must go inactive.
  const Case cases[] = {{10, 0, "KLIMPERKASTE 3", 1},      {10, 1, "KLIMPERKASTE 3", 1},
                        {11, 0, "THE KEYS", 14},           {11, 1, "DIE TASTEN", 14},
                        {12, 0, "CREDITS", 1},             {12, 1, "CREDITS", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("file " + std::to_string(c.file) + " language " + std::to_string(c.language));
    Language = c.language;
    for (int p = 0; p < c.pages; ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      Page(c.file, static_cast<uint8_t>(p));
      if (p == 0) {
        EXPECT_EQ(Lines[5].Text, c.firstTitle);
      }
      EXPECT_EQ(Lines[5].FixedColour, 16776960) << "each page opens with its title in the first header colour";
      EXPECT_EQ(Lines[5].Y, 140);
      EXPECT_EQ(Lines[12].Y, 420);
      for (int k = 5; k <= 12; ++k) {
        EXPECT_EQ(Lines[k].Kind, 4) << "line " << k << ": kind 5 would draw it dim, as if switched off";
        EXPECT_EQ(Lines[k].Font, 1);
      }
      // Kind 1 marks a page line that can be used and kind 2 one that cannot, so a single-page
      // file has 2 on both.
      EXPECT_EQ(Lines[3].Kind, p == 0 ? 2 : 1) << "previous-page line";
      EXPECT_EQ(Lines[4].Kind, p + 1 < c.pages ? 1 : 2) << "next-page line";
    }
  }
  Language = 0;
  Page(11, 0);
  EXPECT_EQ(Lines[3].Text, "< PAGE");
  EXPECT_EQ(Lines[4].TargetScreen, 11);
  EXPECT_EQ(Lines[6].Text, "F1 - F5: INSERT COINS");
  // A column letter stands for a 26th of the 800 design width, counted from A = 0: C gives 800 /
  // 26 x 2 = 61.5, rounded to 62.
  EXPECT_EQ(Lines[6].X, 62) << "placed by column C";
  EXPECT_EQ(Lines[6].FixedColour, 16777215) << "the keys in the second header colour";
  Page(11, 1);
  EXPECT_EQ(Lines[6].FixedColour, -1) << "running text on its ramp";
  Language = 1;
  Page(11, 0);
  EXPECT_EQ(Lines[3].Text, "< SEITE");
  EXPECT_EQ(Lines[6].Text, "F1 - F5: M\xDCNZEN EINWERFEN") << "umlauts in Windows-1252";
  Page(10, 0);
  EXPECT_EQ(Lines[8].Text, "VERSION 3.05");
  EXPECT_EQ(Lines[3].TextLength + Lines[4].TextLength, 0) << "one page: neither page line is drawn";
  Page(12, 0);
  EXPECT_EQ(Lines[8].Text, "KL\xC4NGE UND MUSIK") << "the German credits";
  // Language is still 1 here, so removing the German file forces the fallback.
  std::filesystem::remove(std::filesystem::path(Datas()) / "INFOS" / "CREDITS1.TXT");
  Page(12, 0);
  EXPECT_EQ(Lines[8].Text, "SOUNDS AND MUSIC") << "without them the file without a language";
}

TEST_F(Values, AMissingFileShowsTheNotFoundLine) {
  for (const char* file : {"MANUAL0.TXT", "MANUAL1.TXT"})
    std::filesystem::remove(std::filesystem::path(Datas()) / "INFOS" / file);
  for (uint8_t language = 0; language <= 1; ++language) {
    Language = language;
    Page(11, 0);
    EXPECT_EQ(Lines[8].Text, language == 0 ? "FILE NOT FOUND..." : "FILE NICHT GEFUNDEN...");
    // The message takes the place of a page's fourth text line: 140 + 3 x 40 = 260.
    EXPECT_EQ(Lines[8].Y, 260);
    EXPECT_EQ(Lines[8].Kind, 4);
    EXPECT_EQ(Lines[3].Kind, 2);
    EXPECT_EQ(Lines[4].Kind, 2);
    EXPECT_EQ(Lines[5].Kind, 0);
  }
}

TEST_F(Values, PageCountsAndTheVersionLine) {
  // The first three lines of a page file are colours; page text starts at index 3. In a text line
  // the first character gives the column, the second the colour or kind, the third is a separator
  // and the text follows.
  const std::vector<std::string> header = {"255", "65280", "16711680"};
  std::vector<std::string> nine = header;
  for (int i = 0; i < 9; ++i) nine.push_back("-4 LINE " + std::to_string(i + 1));
  WriteList("INFOS\\MANUAL0.TXT", nine);
  Page(11, 0);
  EXPECT_EQ(Lines[4].Kind, 1) << "a ninth line makes a second page";
  Page(11, 1);
  // Page 1 starts at index 3 + 8 = 11, which is the ninth text line; the rest of the page stays
  // empty.
  EXPECT_EQ(Lines[5].Text, "LINE 9");
  EXPECT_EQ(Lines[6].Kind, 0);
  EXPECT_EQ(Lines[4].Kind, 2);
  EXPECT_GT(Lines[3].TextLength, 0);

  std::vector<std::string> three = header;
  for (int i = 0; i < 24; ++i) three.push_back("-4 PAGE LINE " + std::to_string(i));
  WriteList("INFOS\\PROGRAM0.TXT", three);
  Page(10, 2);
  EXPECT_EQ(Lines[8].Text, "VERSION 3.05") << "whatever the page's own line says";
  EXPECT_EQ(Lines[7].Text, "PAGE LINE 18");
}

TEST_F(Values, AMalformedFileShowsWhatItCan) {
  WriteList("INFOS\\MANUAL0.TXT", {"not a colour", "255", "-1", "Z5XTHE REST", "-1 FIXED BY A BAD HEADER", "",
                                   "Z", ",2 A COMMA", "a3 RIGHT", "-9"});
  Page(11, 0);
  EXPECT_EQ(Lines[5].Text, "THE REST");
  EXPECT_EQ(Lines[5].Kind, 5);
  EXPECT_EQ(Lines[5].FixedColour, -1);
  // Z is column 25, the last: 800 / 26 x 25 = 769.2, rounded to 769.
  EXPECT_EQ(Lines[5].X, plat::Round(800 / 26.0 * 25));
  EXPECT_EQ(Lines[6].FixedColour, -1) << "a header that is no number leaves the ramp";
  EXPECT_EQ(Lines[7].Text, "");
  EXPECT_EQ(Lines[7].Kind, 4);
  EXPECT_EQ(Lines[8].Text, "");
  EXPECT_EQ(Lines[9].Text, "A COMMA");
  EXPECT_EQ(Lines[9].X, (800 - Lines[9].Width) / 2) << "centred";
  EXPECT_EQ(Lines[9].FixedColour, 255);
  EXPECT_EQ(Lines[10].FixedColour, -1);
  // The small a aligns to the right, so the line's right edge meets the design width.
  EXPECT_EQ(Lines[10].X + Lines[10].Width, 800);
  EXPECT_EQ(Lines[11].Kind, 4);
  EXPECT_EQ(Lines[12].Kind, 0) << "the file ends before the page does";

  // With fewer than three header lines there is no page text at all, and both page lines get kind
  // 2.
  WriteList("INFOS\\MANUAL0.TXT", {"1", "2"});
  Page(11, 0);
  EXPECT_EQ(Lines[5].Kind, 0);
  EXPECT_EQ(Lines[3].Kind + Lines[4].Kind, 4);
}

}  // namespace

namespace {

TEST(InfoPageSources, TheGeneratorRefusesPagesTheGameWouldMisread) {
  const std::vector<std::string> header = {"255", "65280", "16711680"};
  std::vector<std::string> page = header;
  for (int i = 0; i < 8; ++i) page.push_back("-4 LINE");
  // The unbroken page must pass first; otherwise the throws below could come from the base page
  // and not from the one changed line.
  EXPECT_NO_THROW(dg::CheckInfoPages("T.TXT", page, false));
  EXPECT_THROW(dg::CheckInfoPages("T.TXT", page, true), std::runtime_error) << "text where the version goes";
  // Works on a copy, so each bad page carries a single defect. The index counts from the start of
  // the file, headers included: 0 is the first colour and 3 the first text line.
  auto broken = [&](int line, const std::string& text) {
    std::vector<std::string> l = page;
    l[line] = text;
    return l;
  };
  // The defects are a negative colour, a line without text, an unknown column sign, small letters,
  // kind 5 and a page one line short of eight. The menu shows some of these without failing, so
  // the generator has to be the stricter side.
  for (const auto& bad : {broken(0, "-1"), broken(4, "-4"), broken(5, "?4 X"), broken(6, "-4 lower"), broken(7, "-5 DIM"),
                          std::vector<std::string>(page.begin(), page.end() - 1)})
    EXPECT_THROW(dg::CheckInfoPages("T.TXT", bad, false), std::runtime_error);
}

}  // namespace
