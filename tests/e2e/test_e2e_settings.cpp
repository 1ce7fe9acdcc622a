// Settings as a person meets them: the language switch on the command line, the
// settings file written at the end and kept by the next start, and a window mode
// chosen in the graphics screen opening the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/u_Encrypt.h"
#include "platform/text.h"
#include "support/session.h"
#include "support/temp_tree.h"

namespace {

using TextLines = std::vector<std::string>;

// Frames until the loading has finished and the main menu has faded in.
constexpr int MenuFrames = 260;
// Lines 3 to 5 of the main menu (SETUP, INFO, EXIT), whose texts differ by language.
constexpr kktest::DesignRect MenuTexts{100, 310, 700, 480};

TextLines ReadSettings(const std::filesystem::path& datas) {
  kktest::CurrentDirGuard cd(datas);
  plat::StringList l;
  TEncrypt().LoadList("FIRSTINT.CFG", 1, l, FixedBaseSeed, false, true);
  return l.Lines();
}

struct GameRun {
  kktest::Shot menu;
  TextLines settings;
};

// Starts the game, takes the main menu after the loading, closes it and reads back the
// settings file it wrote.
GameRun StartAndQuit(kktest::SessionOptions options, const std::string& shot) {
  GameRun run;
  kktest::Session s(std::move(options));
  EXPECT_TRUE(s.Start()) << s.Error();
  EXPECT_TRUE(s.WaitFrames(MenuFrames)) << s.Stderr();
  run.menu = s.Screenshot(shot);
  EXPECT_EQ(s.Close(), 0) << s.Stderr();
  run.settings = ReadSettings(s.DatasDir());
  return run;
}

TEST(EndToEndSettings, TheLanguageSwitchOverridesTheLocaleAndTheNextStartKeepsItAndTheMachine) {
  // A stored English setting (so the first-start language choice is not shown).
  const std::vector<std::string> english = {"LC_ALL=en_GB.UTF-8"};
  const std::vector<std::pair<std::string, std::string>> files = {{"FIRSTINT.CFG", kktest::EnglishSettingsFile()}};
  GameRun german = StartAndQuit(
      {.name = "settings_german", .stepped = true, .env = english, .files = files, .args = {"-g"}}, "main_menu");
  GameRun plain = StartAndQuit({.name = "settings_english", .stepped = true, .env = english, .files = files},
                               "main_menu");
  ASSERT_FALSE(german.menu.Empty());
  ASSERT_FALSE(plain.menu.Empty());
  EXPECT_GT(german.menu.Changed(plain.menu, MenuTexts), 0.01) << "the menu texts differ by language";

  ASSERT_EQ(german.settings.size(), 14u);
  EXPECT_EQ(german.settings[0], "1608000600");
  EXPECT_EQ(german.settings[1], "1");
  ASSERT_EQ(plain.settings.size(), 14u);
  EXPECT_EQ(plain.settings[1], "0");

  // The next start without a switch keeps the language and the machine from the file.
  TextLines next = german.settings;
  next[11] = "1";
  GameRun kept = StartAndQuit(
      {.name = "settings_kept", .stepped = true, .env = english, .files = {{"FIRSTINT.CFG", kktest::SettingsFile(next)}}},
      "main_menu");
  EXPECT_LT(kept.menu.Changed(german.menu, MenuTexts), 0.002) << "still German";
  ASSERT_EQ(kept.settings.size(), 14u);
  EXPECT_EQ(kept.settings[1], "1");
  EXPECT_EQ(kept.settings[11], "1");
}

TEST(EndToEndSettings, AWindowModeChosenInTheGraphicsScreenOpensTheNextStart) {
  // A stored mode this desktop does not offer: the game starts in the first entry of its
  // list, the 640 x 480 window. On a 1024 x 768 desktop the windows are 640 x 480 and
  // 800 x 600, so one step of the screen line gives the 800 x 600 window.
  TextLines stored = {"3219201440", "0", "0", "0", "0", "0", "29", "0", "0", "0", "0", "0", "0", "0"};
  kktest::SessionOptions options{.name = "settings_window",
                                 .screenWidth = 1024,
                                 .screenHeight = 768,
                                 .env = {"LC_ALL=en_GB.UTF-8"},
                                 .files = {{"FIRSTINT.CFG", kktest::SettingsFile(stored)}}};
  TextLines written;
  {
    kktest::Session s(options);
    ASSERT_TRUE(s.Start()) << s.Error();
    ASSERT_TRUE(s.WaitFrames(MenuFrames)) << s.Stderr();
    kktest::Shot menu = s.Screenshot("main_menu");
    EXPECT_EQ(menu.WinW, 640);
    EXPECT_EQ(menu.WinH, 480);
    s.Click(400, 335);  // SETUP
    s.WaitFrames(60);
    s.Click(400, 255);  // SETUP GRAPHICS
    s.WaitFrames(60);
    s.Screenshot("graphics_before");
    s.Click(400, 185, 3);  // SCREEN: the right button steps to the next mode
    s.WaitFrames(20);
    s.Screenshot("graphics_after");
    s.Click(400, 465);  // BACK applies the mode
    s.WaitFrames(60);
    EXPECT_EQ(s.Close(), 0) << s.Stderr();
    written = ReadSettings(s.DatasDir());
    options.files = {{"FIRSTINT.CFG", kktest::SettingsFile(written)}};
  }
  ASSERT_EQ(written.size(), 14u);
  EXPECT_EQ(written[0], "9908000600");

  options.name = "settings_window_next";
  kktest::Session next(options);
  ASSERT_TRUE(next.Start()) << next.Error();
  ASSERT_TRUE(next.WaitFrames(MenuFrames)) << next.Stderr();
  kktest::Shot shot = next.Screenshot("main_menu");
  EXPECT_EQ(shot.WinW, 800);
  EXPECT_EQ(shot.WinH, 600);
  EXPECT_EQ(next.Close(), 0) << next.Stderr();
}

}  // namespace
