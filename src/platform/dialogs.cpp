/*
 * Shows message boxes through SDL, or answers them without a display. The dialog helpers funnel
 * into MessageBox, which asks IsHeadless on each call and either prints one line or builds an SDL
 * box. The caption for plain boxes lives in one shared string that SetApplicationTitle replaces.
 */
#include "platform/dialogs.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/text.h"

namespace plat {
namespace {

// Built on first use, so a caller running during static initialisation still finds it ready.
std::string& Title() {
  static std::string t = "KLIMPERKASTE 3";
  return t;
}

// Unset, empty and "0" count as off; other values, even "false", count as on.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::string(v) != "0";
}

}  // namespace

bool IsHeadless() {
  if (EnvSet("KK_HEADLESS") || EnvSet("CI")) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) return true;
  return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

std::string HeadlessBoxLine(const std::string& text, const std::string& caption) {
  std::string line = "MessageBox [" + caption + "] ";
  for (char c : text) {
    if (c == '\r')
      line += "\\r";
    else if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
  return Cp1252ToUtf8(line);
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  bool yesNo = (type & 0x0F) == MB_YESNO;
  int dflt = yesNo ? IDYES : IDOK;
  if (IsHeadless()) {
    std::fprintf(stderr, "%s\n", HeadlessBoxLine(text, caption).c_str());
    std::fflush(stderr);
    return dflt;
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  UINT icon = type & 0xF0;
  // The icon values are compared whole, since MB_ICONWARNING (0x30) contains the bit of
  // MB_ICONERROR (0x10) and a bit test would confuse them. Question and plain boxes keep the
  // information icon.
  if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  // The SDL data below holds bare pointers into these strings, so they must outlive
  // SDL_ShowMessageBox.
  std::string t = Cp1252ToUtf8(text), c = Cp1252ToUtf8(caption);
  SDL_MessageBoxButtonData buttons[2];
  int count = 1;
  if (yesNo) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
    count = 2;
  } else if ((type & 0x0F) == MB_OKCANCEL) {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
    buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
    count = 2;
  } else {
    buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                  IDOK, "OK"};
  }
  SDL_MessageBoxData data{flags, SdlWindowOf(owner), c.c_str(), t.c_str(), count, buttons, nullptr};
  int pressed = dflt;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    // No way to show it: fall back to the headless line.
    std::fprintf(stderr, "%s\n", HeadlessBoxLine(text, caption).c_str());
    return dflt;
  }
  // SDL reports -1 when the box is closed without a button; that yields the default, IDYES or
  // IDOK.
  return pressed < 0 ? dflt : pressed;
}

int MessageDlg(const std::string& text, DialogKind kind) {
  switch (kind) {
    case DialogKind::Error: return MessageBox(nullptr, text, "Error", MB_OK | MB_ICONERROR);
    case DialogKind::Warning: return MessageBox(nullptr, text, "Warning", MB_OK | MB_ICONWARNING);
    case DialogKind::Information:
      return MessageBox(nullptr, text, "Information", MB_OK | MB_ICONINFORMATION);
    case DialogKind::Confirmation:
      return MessageBox(nullptr, text, "Confirm", MB_OK | MB_ICONQUESTION);
    case DialogKind::Plain:
    default: return MessageBox(nullptr, text, Title(), MB_OK);
  }
}

void ShowMessage(const std::string& text) { MessageDlg(text, DialogKind::Plain); }

void SetApplicationTitle(const std::string& title) { Title() = title; }

const std::string& ApplicationTitle() { return Title(); }

void Halt(int exitCode) {
  // std::exit runs exit handlers and static destructors but does not unwind the stack, so
  // destructors of the callers' locals are skipped.
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exitCode);
}

}  // namespace plat
