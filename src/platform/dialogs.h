// Stands in for MessageBox, the class library's message dialogs and Halt. Boxes are SDL
// message boxes; in headless runs (KK_HEADLESS or CI set in the environment, or no display
// to show them on) a box is written to stderr as one line and answers at once, so nothing
// ever blocks:  MessageBox [caption] text   with CR and LF written as \r and \n.
// Texts are Windows-1252.
#pragma once
#include <cstdint>
#include <string>

#include "platform/window.h"

namespace plat {

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The class library's dialog kinds (captions "Error", "Warning", "Information", "Confirm";
// a plain box is captioned with the program's title).
enum class DialogKind { Plain, Error, Warning, Information, Confirmation };

bool IsHeadless();

// Shows the box and returns the button pressed; headless: IDOK (IDYES for MB_YESNO).
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
// MessageDlg with the one OK button, and ShowMessage (a plain box).
int MessageDlg(const std::string& text, DialogKind kind);
void ShowMessage(const std::string& text);

// Caption of plain boxes (the application's title); "KLIMPERKASTE 3" unless set.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// The line a headless box writes (without the final line break).
std::string HeadlessBoxLine(const std::string& text, const std::string& caption);

// Ends the process with the exit code (the run-time library's Halt): exit handlers run.
[[noreturn]] void Halt(int exitCode);

}  // namespace plat
