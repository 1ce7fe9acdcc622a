// Clock, message boxes and the system queries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/system_info.h"

using namespace plat;

// Checks the process-wide services: the clock in its fixed and real modes, message boxes without a
// display, and the queries for language, desktop, sound device and registry. These tests change
// state that outlives a single call, such as environment variables, the fixed step and the
// scripted overrides, so they depend on each test having a process of its own. The fixed step from
// the environment has to be set before the clock is first asked.
TEST(Clock, EnvironmentSelectsTheFixedStepBeforeTheFirstQuery) {
  // Every test runs in its own process, so this is the first query here.
  setenv("KK_FIXED_STEP_MS", "20", 1);
  EXPECT_EQ(FixedStep(), 20u);
  EXPECT_EQ(GetTickCount(), FixedClockStartMs);
}

TEST(Clock, FixedStepMovesOnlyByFramesSleepsAndAdvances) {
  SetFixedStep(16);
  uint32_t t0 = GetTickCount();
  int64_t c0 = 0, f = 0;
  QueryPerformanceCounter(&c0);
  QueryPerformanceFrequency(&f);
  EXPECT_EQ(GetTickCount(), t0) << "queries do not move the fixed clock";
  ClockFramePresented();
  EXPECT_EQ(GetTickCount(), t0 + 16);
  Sleep(5);
  AdvanceClock(100);
  // One frame of 16, a sleep of 5 and an advance of 100 add up to 121 ms.
  EXPECT_EQ(timeGetTime(), t0 + 121);
  int64_t c1 = 0;
  QueryPerformanceCounter(&c1);
  // Counter ticks times 1000 over the frequency gives milliseconds, so this shows the counter and
  // the tick clock moving together.
  EXPECT_EQ((c1 - c0) * 1000 / f, 121);

  SetFixedStep(0);
  EXPECT_FALSE(ClockIsFixed());
  uint32_t r0 = GetTickCount();
  Sleep(15);
  uint32_t r1 = GetTickCount();
  EXPECT_GE(r1 - r0, 15u) << "Sleep waits at least its time on the real clock";
  AdvanceClock(100000);
  // Had the advance counted, the difference would be at least 100000, so half of that leaves ample
  // room for a slow machine. Unsigned subtraction stays right even if the tick count wraps between
  // the readings.
  EXPECT_LT(GetTickCount() - r1, 50000u) << "the real clock ignores AdvanceClock";
}

TEST(Dialogs, HeadlessBoxIsOneLineOnStderrAndAnswersAtOnce) {
  ASSERT_TRUE(IsHeadless());  // the test environment sets KK_HEADLESS
  std::string text = "DirectX not found.\r\nPlease Install.\r\n\r\nProgram terminates...   ";
  EXPECT_EQ(HeadlessBoxLine(text, "Error"),
            "MessageBox [Error] DirectX not found.\\r\\nPlease Install.\\r\\n\\r\\nProgram terminates...   ");
  // The literals are split before the e because a hex escape takes in all hex digits that follow,
  // and e is one. The bytes F6, DF and 80 become two, two and three bytes of UTF-8.
  EXPECT_EQ(HeadlessBoxLine("Gr\xF6\xDF" "e \x80", "x"), "MessageBox [x] Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC")
      << "Windows-1252 text is written as UTF-8";
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageDlg(text, DialogKind::Error), IDOK);
  // Nobody is there to press a button, so a Yes/No box answers yes, as the plain dialog above
  // answers OK.
  EXPECT_EQ(MessageBox(nullptr, "Quit?", "Q", MB_YESNO), IDYES);
  ShowMessage("Can`t init HAL-modes.\rProgram terminates!");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "MessageBox [Error] DirectX not found.\\r\\nPlease Install.\\r\\n\\r\\nProgram terminates...   \n"
            "MessageBox [Q] Quit?\n"
            "MessageBox [KLIMPERKASTE 3] Can`t init HAL-modes.\\rProgram terminates!\n");
}

TEST(SystemInfo, LocaleLanguageNames) {
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {{"de_DE.UTF-8", "German"}, {"de_AT", "German"}, {"en_GB.utf8", "English"}, {"fr_FR@euro", "French"},
               {"C", "English"},          {"POSIX", "English"}, {"xx_YY", "English"},    {"DE_ch", "German"}};
  // Case, encoding and modifier make no difference to the result; C, POSIX and an unknown language
  // fall back to English.
  for (const Case& c : cases) EXPECT_EQ(EnglishLanguageNameOf(c.locale), c.name) << c.locale;

  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  // LC_ALL outranks LC_MESSAGES, which outranks LANG. A value inherited from the shell would hide
  // the German setting, so it is removed first.
  unsetenv("LC_ALL");
  EXPECT_EQ(LocaleEnglishLanguageName(), "German");
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(LocaleEnglishLanguageName(), "French");
}

TEST(SystemInfo, DesktopDepthCountsTwentyFourBitsAsThirtyTwo) {
  // The offscreen video driver reports a 24-bit desktop.
  DesktopInfo d = GetDesktopInfo();
  EXPECT_GT(d.Width, 0);
  EXPECT_GT(d.Height, 0);
  EXPECT_EQ(d.BitsPerPixel, 32);
  SetDesktopInfoForTests(DesktopInfo{1280, 1024, 16, 60});
  EXPECT_EQ(DesktopWidth(), 1280);
  EXPECT_EQ(DesktopBitsPerPixel(), 16);
  // An empty optional drops the override, and the query reports the same width as at the start.
  SetDesktopInfoForTests(std::nullopt);
  EXPECT_EQ(DesktopWidth(), d.Width);
}

TEST(SystemInfo, SoundDeviceAndOverride) {
  EXPECT_TRUE(SoundDevicePresent()) << "OpenAL's null backend counts as a device";
  SetSoundDevicePresentForTests(false);
  EXPECT_FALSE(SoundDevicePresent());
}

TEST(SystemInfo, RegistryAnswersTheRuntimeVersionAndCanBeScripted) {
  std::string v;
  EXPECT_TRUE(RegistryKeyExists("\\Software\\Microsoft\\DirectX"));
  // Key and value names match without regard to case.
  ASSERT_TRUE(RegistryReadString("\\SOFTWARE\\microsoft\\directx", "Version", v));
  EXPECT_EQ(v, "4.09.00.0904");
  EXPECT_FALSE(RegistryReadString("\\Software\\Microsoft\\DirectX", "other", v));
  SetRegistryValueForTests("\\Software\\Microsoft\\DirectX", "version", "4.08.00.0400");
  ASSERT_TRUE(RegistryReadString("\\Software\\Microsoft\\DirectX", "version", v));
  EXPECT_EQ(v, "4.08.00.0400");
  SetRegistryValueForTests("\\Software\\Microsoft\\DirectX", "version", std::nullopt);
  // Taking away the version value is enough for the key itself to count as absent, until the reset
  // brings both back.
  EXPECT_FALSE(RegistryKeyExists("\\Software\\Microsoft\\DirectX"));
  ResetRegistryForTests();
  EXPECT_TRUE(RegistryKeyExists("\\Software\\Microsoft\\DirectX"));
}
