// The framework's log: error texts, the disabled state, the line formats and the
// fatal-error path.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/u_error.h"
#include "platform/window.h"

namespace {

// ErrorText hands its text back through a reference parameter; this wrapper makes it usable inside
// one comparison.
std::string Text(int32_t code) {
  std::string t;
  TProtokoll::ErrorText(code, t);
  return t;
}

// Codes without a text of their own, 0 and 0x80004005 among them, get the same general text as
// 0x82000002.
TEST(ErrorTextTest, CodesGiveTheirWindows1252Texts) {
  struct Case {
    // Unsigned, because these values do not fit a positive int32_t; they are cast at the call.
    uint32_t code;
    // Some literals are split after a \x escape because the escape takes every hex digit that
    // follows: without the split, the f and e of "fen" would become part of the character code.
    const char* text;
  } cases[] = {
      {0x8007000Eu, "Nicht genug Speicher."},
      {0x82000001u, "Kann Direct3D nicht starten. Auf korrekt installierte DirectX Version pr\xFC" "fen."},
      {0x82000002u, "Allgemeiner Programmfehler"},
      {0x82000003u, "Keine kompatiblen Devices gefunden."},
      {0x82000006u, "Das Programm erfordert spezielle Features, die die Grafikkarte nicht unterst\xFC" "tzt."},
      {0x82000009u, "Das Programm erfordert spezielle Features, die unter den aktuellen Desktopeinstellungen "
                    "nicht zur Verf\xFC" "gung stehen."},
      {0x8200000Au, "NONZEROREFCOUNT"},
      {0x8200000Cu, "Das Direct3D Device konnte nicht vergr\xF6\xDF" "ert/verkleinert werden."},
      {0x8200000Du, "Es wird der Referenztreiber benutzt, der allerdings nichts rendern kann."},
      {0x8200000Eu, "Allgemeiner Programmfehler"},
      {0x80004005u, "Allgemeiner Programmfehler"},
      {0u, "Allgemeiner Programmfehler"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(static_cast<int32_t>(c.code)), c.text) << std::hex << c.code;
  // The texts are single bytes: no UTF-8 sequence slipped in.
  EXPECT_EQ(Text(static_cast<int32_t>(0x8200000Cu)).find('\xC3'), std::string::npos);
}

TEST(ProtokollTest, DisabledLogWritesNothingShowsNoBoxAndReturnsTheCode) {
  TProtokoll log;
  EXPECT_EQ(log.Enabled, 0);
  EXPECT_EQ(log.Window, nullptr);
  // The box text goes to stderr, as the fatal-error test below relies on, so an empty capture
  // means that no box was shown.
  testing::internal::CaptureStderr();
  // The code comes back unchanged even from a disabled log, so a caller can report an error and
  // return it in one statement.
  EXPECT_EQ(log.WriteError(static_cast<int32_t>(0x8200000Cu), 0), static_cast<int32_t>(0x8200000Cu));
  log.Write("text", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Binary mode keeps the \r\n pairs as they are in the file. A file that cannot be opened gives an
// empty string, which fails the searches of the callers.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(ProtokollTest, OpenedLogWritesItsThreeLineKinds) {
  auto path = std::filesystem::temp_directory_path() / "kk_test_error_lines.html";
  // A file left by an aborted run must not add to the lines checked here.
  std::filesystem::remove(path);
  {
    // The inner block ends the log's life before the file is read, so everything written is on
    // disk by then.
    TProtokoll log;
    ASSERT_TRUE(log.Open(path.string()));
    log.Write("plain", 1);
    log.Write("careful", 2);
    log.Write("ignored", 3);
    log.Write("", 1);
  }
  std::string s = ReadAll(path);
  // Each non-empty text is preceded by "hh:mm:ss ".
  EXPECT_NE(s.find(" plain\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find(" <font color=\"blue\"><b>(!) careful</b></font>\r\n"), std::string::npos) << s;
  EXPECT_EQ(s.find("ignored"), std::string::npos) << s;
  // Level 3 wrote only its time stamp; the empty text wrote no stamp, only the line end.
  ASSERT_GE(s.size(), 12u);
  // The last 20 characters are 9 for the end of the blue line, 9 for a time stamp and 2 for the
  // line end. The stamp is cut out of the file itself, so the check does not depend on the time of
  // day.
  EXPECT_EQ(s.substr(s.size() - 20), "</font>\r\n" + s.substr(s.size() - 11, 9) + "\r\n") << s;
  EXPECT_EQ(s[s.size() - 3], ' ') << s;
  std::filesystem::remove(path);
}

// A window procedure has no place for test data, so it counts here; the test sets it to 0 before
// use.
int closeMessages = 0;
plat::LRESULT RecordingProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) {
  if (msg == plat::WM_CLOSE) {
    // Answering the message here keeps it from the default procedure, which would destroy the
    // window that the test still uses.
    ++closeMessages;
    return 0;
  }
  return plat::DefWindowProc(h, msg, w, l);
}

TEST(ProtokollTest, ErrorLevelShowsTheFatalBoxAndClosesTheWindow) {
  plat::WNDCLASS wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "ErrorTestWindow";
  plat::RegisterClass(&wc);
  plat::HWND wnd = plat::CreateWindow("ErrorTestWindow", "t", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);

  auto path = std::filesystem::temp_directory_path() / "kk_test_error_fatal.html";
  std::filesystem::remove(path);
  TProtokoll log;
  ASSERT_TRUE(log.Open(path.string()));
  // The window decides how a fatal error ends: with one it gets WM_CLOSE, without one the log is
  // disabled.
  log.SetWindow(wnd);
  closeMessages = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(log.WriteError(static_cast<int32_t>(0x82000003u), 0), static_cast<int32_t>(0x82000003u));
  std::string box = testing::internal::GetCapturedStderr();
  EXPECT_EQ(closeMessages, 1);
  EXPECT_EQ(log.Enabled, 1);  // a window was set: it is closed, the log stays on
  EXPECT_NE(box.find("Fataler Fehler"), std::string::npos) << box;
  EXPECT_NE(box.find("beendet werden muss."), std::string::npos) << box;
  // The log is still open here, so the line must have reached the file when WriteError returned.
  EXPECT_NE(ReadAll(path).find("<font color=\"red\">ERROR (HALT): Keine kompatiblen Devices gefunden.</font>\r\n"),
            std::string::npos);

  // Without a window the fatal error only disables the log.
  log.SetWindow(nullptr);
  testing::internal::CaptureStderr();
  log.Write("again", 0);
  // Ends the capture and drops the box text, which was checked above.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(closeMessages, 1);
  EXPECT_EQ(log.Enabled, 0);
  plat::DestroyWindow(wnd);
  std::filesystem::remove(path);
}

}  // namespace
