// The framework's HTML log: time-stamped lines with colour markup, German texts for the
// framework's result codes, and the fatal-error box. Nothing in this program opens the
// log, so writing does nothing and no fatal box appears; Open exists for tools and tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/window.h"

class TProtokoll {
 public:
  TProtokoll();
  ~TProtokoll();
  TProtokoll(const TProtokoll&) = delete;
  TProtokoll& operator=(const TProtokoll&) = delete;

  // Opens (appends to) the log file and enables writing; false when it cannot be opened.
  bool Open(const std::string& FileName);
  void Disable();
  void SetWindow(plat::HWND Wnd);
  // Level 0: error line, then FatalError; 1: plain line; 2: warning line; others: no line.
  void Write(const std::string& Text, uint8_t Level);
  // Writes the code's text at Level and returns Code.
  int32_t WriteError(int32_t Code, uint8_t Level);
  // The fatal-error box; then WM_CLOSE to the window when one is set, else Disable.
  void FatalError();
  // The German text of a result code, Windows-1252.
  static void ErrorText(int32_t Code, std::string& Text);

  plat::HWND Window = nullptr;
  uint8_t Enabled = 0;

 private:
  std::FILE* LogFile = nullptr;
};
