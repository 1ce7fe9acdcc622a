/*
 * Appends time-stamped HTML lines to a log file, with the level choosing the markup. Result codes
 * become German text in ErrorText and go through Write, which does nothing until Open has
 * succeeded. A level 0 entry ends in FatalError, which shows a box and then either asks the window
 * to close or switches the log off.
 */
#include "framework/u_error.h"

#include <ctime>

#include "platform/dialogs.h"

TProtokoll::TProtokoll() = default;

TProtokoll::~TProtokoll() {
  if (LogFile) std::fclose(LogFile);
}

bool TProtokoll::Open(const std::string& FileName) {
  // An earlier log is closed first, so when the new file cannot be opened no log remains and
  // Enabled drops to 0.
  if (LogFile) std::fclose(LogFile);
  // Binary mode writes the CR LF added in Write as it stands.
  LogFile = std::fopen(FileName.c_str(), "ab");
  Enabled = LogFile ? 1 : 0;
  return LogFile != nullptr;
}

void TProtokoll::Disable() { Enabled = 0; }

void TProtokoll::SetWindow(plat::HWND Wnd) { Window = Wnd; }

void TProtokoll::Write(const std::string& Text, uint8_t Level) {
  if (!Enabled || !LogFile) return;
  // Write errors are cleared and ignored: the log never fails its caller.
  if (!Text.empty()) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &local);
    std::fputs(stamp, LogFile);
    std::fflush(LogFile);
  }
  // An empty Text gets no time stamp, but its line with the level's markup is still written.
  std::string line;
  switch (Level) {
    case 0: line = "<font color=\"red\">ERROR (HALT): " + Text + "</font>"; break;
    case 1: line = Text; break;
    case 2: line = "<font color=\"blue\"><b>(!) " + Text + "</b></font>"; break;
    default: break;
  }
  if (Level <= 2) {
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), LogFile);
    std::fflush(LogFile);
  }
  std::clearerr(LogFile);
  // The error line is already flushed, so it is out of the stream's buffer while the box waits.
  if (Level == 0) FatalError();
}

int32_t TProtokoll::WriteError(int32_t Code, uint8_t Level) {
  std::string text;
  ErrorText(Code, text);
  Write(text, Level);
  return Code;
}

void TProtokoll::FatalError() {
  plat::MessageBox(nullptr,
                   "Es ist ein schwerwiegender Fehler aufgetreten, weshalb die Anwendung nun beendet werden "
                   "muss.\r\n\r\nDie Protokolldatei sollte weitere Informationen liefern.",
                   "Fataler Fehler", plat::MB_OK | plat::MB_ICONERROR);
  // With a window set the log stays enabled, so lines written while it closes still arrive.
  if (Window)
    plat::SendMessage(Window, plat::WM_CLOSE, 0, 0);
  else
    Disable();
}

void TProtokoll::ErrorText(int32_t Code, std::string& Text) {
  // The listed codes have their top bit set and are negative as int32_t: 0x8007000E arrives as
  // -2147024882. The cast lets them match the unsigned labels.
  switch (static_cast<uint32_t>(Code)) {
    case 0x8007000Eu: Text = "Nicht genug Speicher."; break;
    case 0x82000001u:
      // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
      // here f and e.
      Text = "Kann Direct3D nicht starten. Auf korrekt installierte DirectX Version pr\xFC" "fen.";
      break;
    case 0x82000003u: Text = "Keine kompatiblen Devices gefunden."; break;
    case 0x82000004u:
      Text = "Das Programm kann nicht im Fenster unter den aktuellen Desktopeinstellungen laufen.";
      break;
    case 0x82000005u: Text = "Es konnte kein 3D Beschleuniger gefunden werden."; break;
    case 0x82000006u:
      Text = "Das Programm erfordert spezielle Features, die die Grafikkarte nicht unterst\xFC" "tzt.";
      break;
    case 0x82000007u: Text = "Die Grafikkarte kann nicht im Fenstermodus rendern."; break;
    case 0x82000008u:
      Text = "Die Grafikkarte kann mit den aktuellen Desktopeinstellungen nicht im Fenster rendern.";
      break;
    case 0x82000009u:
      Text = "Das Programm erfordert spezielle Features, die unter den aktuellen Desktopeinstellungen nicht "
             "zur Verf\xFC" "gung stehen.";
      break;
    case 0x8200000Au: Text = "NONZEROREFCOUNT"; break;
    case 0x8200000Bu:
      Text = "Bestimmte Dateien konnten nicht gefunden werden. Neuinstallation der Anwendung empfohlen.";
      break;
    case 0x8200000Cu: Text = "Das Direct3D Device konnte nicht vergr\xF6\xDF" "ert/verkleinert werden."; break;
    case 0x8200000Du: Text = "Es wird der Referenztreiber benutzt, der allerdings nichts rendern kann."; break;
    default: Text = "Allgemeiner Programmfehler"; break;
  }
}
