// Machine choice: the preset (forced-result) list of the selected machine, entering the
// selected machine at start-up, and the machine's picture when a game screen opens.
#include <string>

#include "framework/u_Encrypt.h"
#include "game/u_MainGame.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_Effects.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

// Turns the selected entry of MachineList into file names and loads what belongs to it.
// SelectedMachine cuts the last four characters off the entry and leaves m untouched when it
// returns false, so its callers see an empty name. A preset is read completely into locals before
// Machine is changed, so a faulty list leaves credit and lamps alone. EnterSelectedMachine tries
// the list entries through MachineIndex, which the loaders then rely on.
bool SelectedMachine(std::string& m) {
  if (!MachineList || MachineIndex >= MachineList->Count()) return false;
  const std::string& entry = (*MachineList)[MachineIndex];
  if (entry.size() <= 4) return false;
  m = entry.substr(0, entry.size() - 4);
  return true;
}

namespace {

// Lamp k is lit when character k + 1 of the line is a T in either case; missing characters
// leave the rest off.
void LampRow(const std::string& line, uint8_t* lamps, size_t count) {
  for (size_t i = 0; i < count; ++i) lamps[i] = i < line.size() && (line[i] == 'T' || line[i] == 't') ? 1 : 0;
}

}  // namespace

bool ReadForcedPreset(const plat::StringList& Lines, TForcedPreset& Preset, int& BadLine, std::string& Reason) {
  // BadLine counts from 1 and names the first missing line: a file of 2 lines gives 3.
  if (Lines.Count() < 4) {
    BadLine = Lines.Count() + 1;
    Reason = "the file has " + std::to_string(Lines.Count()) + " lines, at least 4 are needed";
    return false;
  }
  // Preset is filled field by field, so after a false return it can be half written and must be
  // dropped.
  if (!plat::TryStrToIntT<int32_t>(Lines[0], Preset.Credit)) {
    BadLine = 1;
    Reason = "\"" + Lines[0] + "\" is not an integer (credit in cents)";
    return false;
  }
  if (!plat::TryStrToIntT<uint16_t>(Lines[1], Preset.SpecialGames)) {
    BadLine = 2;
    Reason = "\"" + Lines[1] + "\" is not an integer in 0..65535 (special games)";
    return false;
  }
  LampRow(Lines[2], Preset.Lamps, 12);
  LampRow(Lines[3], Preset.SpecialLamps, 40);
  return true;
}

void TMainGame::LoadForcedResultFile() {
  std::string m;
  const std::string path = SelectedMachine(m) ? "MACHINES\\" + m + ".cht" : "";
  // A missing list is no error: forced results are switched off without a message.
  if (path.empty() || !plat::FileExists(path)) {
    Machine.ForcedActive = 0;
    return;
  }
  plat::StringList lines;
  TForcedPreset preset;
  int badLine = 0;
  std::string reason;
  bool ok = false;
  try {
    lines.LoadFromBytes(plat::ReadFile(path));
    ok = ReadForcedPreset(lines, preset, badLine, reason);
  } catch (const plat::FileError&) {
    // badLine stays 0 here, which keeps the line number out of the message.
    reason = "the file cannot be read";
  }
  if (!ok) {
    // A faulty list is not used and changes nothing of the machine.
    Machine.ForcedActive = 0;
    plat::MessageDlg("Error in the forced-result file " + path +
                         (badLine > 0 ? ", line " + std::to_string(badLine) : std::string()) + ": " + reason + ".",
                     plat::DialogKind::Error);
    return;
  }
  if (!Machine.ForcedResults) Machine.ForcedResults = new plat::StringList();
  *Machine.ForcedResults = std::move(lines);
  Machine.ForcedActive = 1;
  // Indexes 0 to 3 hold credit, special games and the two lamp rows, so the forced games begin at
  // index 4.
  Machine.ForcedLine = 4;
  // Value and target are set together; state 10 starts no game while Credit is below CreditTarget.
  Machine.Credit = Machine.CreditTarget = preset.Credit;
  Machine.SpecialGames = Machine.SpecialGamesTarget = preset.SpecialGames;
  for (int i = 0; i < 12; ++i) Machine.LampState[i] = preset.Lamps[i];
  for (int i = 0; i < 40; ++i) Machine.SpecialLamps[i] = preset.SpecialLamps[i];
}

bool TMainGame::ReadSelectedMachine(uint8_t Fallback) {
  std::string title;
  // The text itself is not used; the call matters because MachineFileError is tested right after
  // it.
  MenuText->GetValueText(102, title);
  if (MachineFileError.empty()) return true;
  if (MachineIndex != Fallback) {
    MachineIndex = Fallback;
    MenuText->GetValueText(102, title);
  }
  // The result is false even when the fallback reads, since the wanted machine was not entered.
  return false;
}

void TMainGame::EnterSelectedMachine() {
  const int32_t count = MachineList ? MachineList->Count() : 0;
  if (MachineIndex >= count) MachineIndex = 0;
  std::string title;
  MenuText->GetValueText(102, title);
  // A machine whose file does not read is replaced by the first one in the list that does.
  if (!MachineFileError.empty()) {
    const uint8_t failed = MachineIndex;
    // MachineIndex has 8 bits, so entry 256 would wrap to 0.
    for (int32_t i = 0; i < count && i < 256; ++i) {
      if (i == failed) continue;
      MachineIndex = static_cast<uint8_t>(i);
      MenuText->GetValueText(102, title);
      if (MachineFileError.empty()) break;
    }
    // If no entry reads, the first choice is restored and loading still goes on with it.
    if (!MachineFileError.empty()) MachineIndex = failed;
  }
  LoadMachineAssets(true, true);
  LoadMachineSounds();
}

void TMainGame::ShowMachinePicture() {
  std::string name;
  if (Machine.NeutralPicture) {
    name = "NEUTRAL.ZQG";
  } else {
    std::string m;
    SelectedMachine(m);
    name = m + ".ZQG";
    if (m.empty() || !plat::FileExists("GRAPHICS\\" + name)) name = "000WAL.ZQG";
  }
  Effects->StartTransition(name, ScreenChangeEffect.PictureEffect, ScreenChangeEffect.PictureTime, 0, false);
}
