// TMenuText.GetValueText: the value texts of the option lines, the language list, the
// information pages and the machine's hiscore line. Id 102, the machine definition
// file, is read in u_MenuText_machinefile.cpp.
//
// Name lists are enciphered text lists of the data folder. A list that is missing, or
// an index beyond its lines, gives an empty text; an information file that is missing
// gives the not-found line, and a malformed one shows what it can.
#include <algorithm>
#include <string>

#include "framework/u_Encrypt.h"
#include "game/u_MainGame.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

// Reads an enciphered text list; False when it cannot be read.
bool LoadDataList(const std::string& FileName, plat::StringList& List) {
  TEncrypt local;
  TEncrypt* cipher = Encrypt != nullptr ? Encrypt : &local;
  try {
    cipher->LoadList(FileName, 1, List, BaseSeed, false, true);
  } catch (const plat::FileError&) {
    List.Clear();
    return false;
  }
  return true;
}

// Line Index of a list, or empty.
std::string ListLine(const std::string& FileName, int32_t Index) {
  plat::StringList list;
  if (!LoadDataList(FileName, list) || Index < 0 || Index >= list.Count()) return {};
  return list[Index];
}

// The text of the current language; empty for any other.
std::string ByLanguage(const char* En, const char* De) {
  if (Language == 0) return En;
  if (Language == 1) return De;
  return {};
}

// Characters Pos (1-based) .. Pos + Len - 1 of S, as far as S reaches.
std::string Chars(const std::string& S, size_t Pos, size_t Len) {
  return Pos - 1 < S.size() ? S.substr(Pos - 1, Len) : std::string();
}

bool Windowed(const std::string& Code) { return plat::UpperCase(Chars(Code, 1, 2)) == "99"; }

// "BBWWWWHHHH": depth (99 = window), width, height; a leading 0 of width or height is
// not shown.
std::string DisplayModeText(const std::string& Code) {
  std::string s = Windowed(Code) ? "WINDOW " : Chars(Code, 1, 2) + " BIT ";
  s += (Chars(Code, 3, 1) == "0" ? Chars(Code, 4, 3) : Chars(Code, 3, 4)) + " X ";
  s += Chars(Code, 7, 1) == "0" ? Chars(Code, 8, 3) : Chars(Code, 7, 4);
  return s;
}

// Brings the pending anti-aliasing level onto a level the current mode supports, or 0.
void NormalisePendingLevel() {
  const uint8_t(&row)[17] = AntiAlias.Supported[WindowedMode() ? 1 : 0];
  uint8_t& p = AntiAlias.PendingLevel;
  if (p > 16) p = 16;
  if (row[1] == 0) {
    p = 0;
    return;
  }
  while (p > 0 && row[p] == 0) --p;
  if (p == 1) p = 0;
}

std::string MusicText() {
  if (MusicMode == 0) return ByLanguage("OFF", "AUS");
  if (MusicMode >= 100) return {};
  if (MusicMode == 1) MusicMode = 2;
  return ListLine("MUSIC.TXT", Language * MusicTrackCount + MusicMode - 2);
}

void LanguageList() {
  plat::StringList langs;
  if (!LoadDataList("LANGS.TXT", langs)) return;
  const int32_t count = std::min<int32_t>(langs.Count(), 25);
  for (int32_t i = 0; i < count; ++i) {
    const std::string k = std::to_string(i + 1);
    Lines[i + 1].Text = langs[i];
    Menu->LayoutLinesX(k + "-11,");
    Menu->LayoutLinesY(k + std::to_string(200 + 40 * i) + ",");
    Menu->SetLineBehaviour("0" + k + "1-A0101,");
  }
}

void Grey(int K) {
  Lines[K].Kind = 2;
  Lines[K].ColourRamp = 2;
}

std::string InfoFileName(uint8_t File) {
  switch (File) {
    case 10: return "PROGRAM";
    case 11: return "MANUAL";
    case 12: return "CREDITS";
    case 13: return "HISCORE";
    default: return {};
  }
}

void InfoPageOfFile() {
  const std::string name = InfoFileName(InfoFile);
  std::string path = "INFOS\\" + name + std::to_string(Language) + ".TXT";
  if (!plat::FileExists(path)) path = "INFOS\\" + name + ".TXT";
  plat::StringList list;
  if (name.empty() || !plat::FileExists(path) || !LoadDataList(path, list)) {
    Lines[8].Text = ByLanguage("FILE NOT FOUND...", "FILE NICHT GEFUNDEN...");
    Menu->LayoutLinesX("8-10,");
    Menu->LayoutLinesY("8260,");
    Menu->SetLineBehaviour("084-A0000,");
    Grey(3);
    Grey(4);
    return;
  }
  ShowInfoPage(list);
}

}  // namespace

std::string CurrentModeCode() {
  if (DisplayModeList == nullptr || DisplayModeIndex >= DisplayModeList->Count()) return {};
  return (*DisplayModeList)[DisplayModeIndex];
}

bool WindowedMode() { return Windowed(CurrentModeCode()); }

void ShowInfoPage(const plat::StringList& List) {
  const int32_t count = List.Count();
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t d = 3 + 8 * InfoPage + k;
    if (d >= count) break;
    const std::string& line = List[d];
    const std::string n = std::to_string(k + 5);
    TLine& l = Lines[k + 5];
    l.Text = line.size() > 3 ? line.substr(3) : std::string();
    // A missing placement letter, or a comma that would end the code, centres the line.
    const char align = !line.empty() && line[0] != ',' ? line[0] : '-';
    const char colour = line.size() >= 2 ? line[1] : ' ';
    Menu->LayoutLinesX(n + align + "10,");
    Menu->LayoutLinesY(n + std::to_string(140 + 40 * k) + ",");
    Menu->SetLineBehaviour("0" + n + (colour == '5' ? "5" : "4") + "-A0000,");
    // A fixed colour from the header; a header line that is no integer leaves the
    // line on its ramp.
    if (colour >= '1' && colour <= '3') {
      const int32_t h = colour - '1';
      int32_t value = 0;
      if (h < count && plat::TryStrToInt(plat::Trim(List[h]), value)) l.FixedColour = value;
    }
  }
  if (InfoFile == 10) {
    Lines[8].Text = "VERSION 3.05";
    Menu->LayoutLinesX("8-10,");
  }
  if (InfoPage == 0) Grey(3);
  if (count <= 3 + 8 * (InfoPage + 1)) Grey(4);
  if (Lines[3].Kind == 2 && Lines[4].Kind == 2) {
    Lines[3].TextLength = 0;
    Lines[4].TextLength = 0;
  }
}

void TMenuText::GetValueText(uint8_t Id, std::string& S) {
  S.clear();
  switch (Id) {
    case 0: S = DisplayModeText(CurrentModeCode()); break;
    case 1: {
      int n = 0;
      for (const TFontShadow& shadow : FontShadows) n += shadow.Enabled != 0 ? 1 : 0;
      static const char* const en[4] = {"OFF", "LIGHT", "MEDIUM", "STRONG"};
      static const char* const de[4] = {"AUS", "LEICHT", "MITTEL", "STARK"};
      S = ByLanguage(en[n], de[n]);
      Lines[5].Value = static_cast<uint8_t>(n + 1);
      break;
    }
    case 2: S = ListLine("MESHES.TXT", Language * DetailLevelCount + ObjectDetail); break;
    case 3: S = ListLine("TEXTURES.TXT", Language * TextureLevelCount + TextureQuality); break;
    case 10: S = SoundsOn != 0 && SoundDevicePresent != 0 ? ByLanguage("ON", "AN") : ByLanguage("OFF", "AUS"); break;
    case 11: S = MusicText(); break;
    case 15:
      NormalisePendingLevel();
      if (AntiAlias.PendingLevel > 0)
        S = Language <= 1 ? std::to_string(AntiAlias.PendingLevel) + ByLanguage("-FOLD", "-FACH") : std::string();
      else
        S = ByLanguage("OFF", "AUS");
      break;
    case 20: S = ListLine("FONTS.TXT", FontIndex); break;
    case 30: S = ListLine("LANGS.TXT", Language); break;
    case 98: LanguageList(); break;
    case 101: InfoPageOfFile(); break;
    case 102: ReadMachineFile(S); break;
    case 103: {
      std::string hiscore;
      if (MainGame != nullptr) MainGame->HiscoreFile(true, hiscore);
      S = "HISCORE: " + hiscore;
      break;
    }
    default: break;
  }
}
