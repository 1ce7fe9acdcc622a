// TMenuText.ApplyLine: what a click on an active line of the current screen does, after
// the click stepped the line's value: settings change, play is prepared, the
// likelihood calculation and the simulation are left, quitting begins. The target
// screen is built by the click handler afterwards.
#include <string>

#include "framework/kx_engine.h"
#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "platform/text.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

void ResetCompetition() {
  CompetitionMode = 0;
  StartTextShown = 0;
  CompetitionGame = 0;
  CompetitionCredit = 0;
}

void MainMenuLine(uint8_t Line) {
  if (Line != 1 && Line != 2) return;
  ResetCompetition();
  if (MainGame == nullptr) return;
  MainGame->MachineStateFile(true);
  MainGame->StartSession();
  MainGame->LoadForcedResultFile();
  MainGame->ClearCompletedLampGroups();
  MainGame->UpdateSpecialGameLamps(true);
}

// The anti-aliasing push button steps the pending level through the levels the
// current display mode supports: the left button up and past the highest to off, the
// right button down, and from off to the highest.
void StepAntiAlias() {
  const uint8_t(&row)[17] = AntiAlias.Supported[WindowedMode() ? 1 : 0];
  int p = AntiAlias.PendingLevel > 16 ? 16 : AntiAlias.PendingLevel;
  if (Mouse.LeftClicked != 0) {
    ++p;
    if (p > 16) p = 0;
    if (p == 1) p = 2;
    while (row[p] == 0 && p < 16) ++p;
    if (row[p] == 0) p = 0;
  } else {
    p = p > 1 ? p - 1 : 16;
    if (p == 1) {
      p = 0;
    } else {
      while (row[p] == 0 && p > 2) --p;
      if (row[p] == 0) p = 0;
    }
  }
  AntiAlias.PendingLevel = static_cast<uint8_t>(p);
}

void GraphicsLine(uint8_t Line, uint8_t Value) {
  switch (Line) {
    case 1:
    case 2:
      // The display mode, the anti-aliasing level and a texture change reach the device
      // and the machine only here.
      if (Menu != nullptr) Menu->ApplyDisplayMode(CurrentModeCode(), false);
      if (TextureQualityAtEntry != TextureQuality && MainGame != nullptr) MainGame->LoadMachineAssets(true, false);
      break;
    case 3: DisplayModeIndex = static_cast<uint16_t>(Value - 1); break;
    case 4:
      Gamma = static_cast<int8_t>(Value - 11);
      if (Engine != nullptr) {
        Engine->Brightness = Gamma * 18;
        Engine->SetBrightness(Gamma * 18);
      }
      break;
    case 6:
      // LoadFont takes the index over only when the font loaded: a font that fails keeps
      // the one in use, so the screen names it and the settings store it.
      if (Menu != nullptr) Menu->LoadFont(static_cast<uint8_t>(Value - 1));
      break;
    case 7: ObjectDetail = static_cast<uint8_t>(Value - 1); break;
    case 8: TextureQuality = static_cast<uint8_t>(Value - 1); break;
    case 10: StepAntiAlias(); break;
    default: break;
  }
}

// Brings the background music in line with MusicMode when the sound screen is left.
void SyncMusic() {
  if ((MusicMode >= 2 && MusicMode == MusicTrack + 1) || (MusicMode == 1 && MusicTrack > 0) ||
      (MusicMode == 0 && MusicTrack == 0))
    return;
  if (MusicTrack > 0) {
    if (MusicEngine != nullptr) MusicEngine->StopOgg(1);
    MusicTrack = 0;
  }
  MusicTrack = MusicMode;
  // Random mode draws its track in the music update of the next frame.
  if (MusicTrack >= 2 && Menu != nullptr) Menu->PlayMusicTrack(MusicTrack);
}

void SoundLine(uint8_t Line, uint8_t Value) {
  switch (Line) {
    case 1:
    case 2: SyncMusic(); break;
    case 3: SoundsOn = Value == 1 ? 1 : 0; break;
    case 4:
      // The menu switches between off and the first track; random mode and the other
      // tracks are chosen in the settings file.
      MusicMode = MusicMode == 0 ? 2 : 0;
      break;
    case 5:
      MusicVolume = static_cast<uint8_t>(Value - 1);
      if (MusicEngine != nullptr) MusicEngine->SetOggVolume(MusicVolume * 2 + 2, 1);
      break;
    default: break;
  }
}

void MachineLine(uint8_t Line, uint8_t Value) {
  if (Line == 3) {
    const uint8_t previous = MachineIndex;
    MachineIndex = static_cast<uint8_t>(Value - 1);
    // A machine whose file does not read is never played on a half-read record: the choice
    // goes back to the machine before, read again.
    if (MainGame != nullptr) MainGame->ReadSelectedMachine(previous);
    return;
  }
  if (Line != 2 && Line != 17 && Line != 18 && Line != 19) return;
  if (MainGame != nullptr) MainGame->StartSession();
  ResetCompetition();
  CompetitionPoints = 0;
  NewCompetitionHiscore = 0;
  if (Line != 19) return;
  for (uint8_t& lamp : Machine.LampState) lamp = 0;
  for (uint8_t& lamp : Machine.SpecialLamps) lamp = 0;
  Machine.SpecialGames = 0;
  Machine.SpecialGamesTarget = 0;
  CompetitionMode = 1;
  CompetitionRunning = 1;
  StartTextShown = 1;
  Machine.Credit = Machine.CostPerGame * 25;
  Machine.CreditTarget = Machine.Credit;
  if (MainGame != nullptr) {
    std::string hiscore;
    MainGame->HiscoreFile(true, hiscore);
  }
}

// Leaving the simulation: the stored state replaces what the simulation did.
void LeaveSimulation() {
  Machine.SpecialGamesToAdd = 0;
  for (int i = 0; i < 3; ++i) {
    Machine.ReelRunning[i] = 0;
    Machine.ButtonLit[i] = 0;
  }
  Machine.GameOver = 0;
  if (MainGame != nullptr) MainGame->MachineStateFile(true);
  ProgramPhase = PhaseMenu;
  HoveredLine = 0;
}

void ConfirmExit() {
  if (ExitPicturesLeft == 0) {
    QuitRequested = 1;
    return;
  }
  NextExitPictureTime = FrameTick;
  ProgramPhase = PhaseExitPictures;
  if (SoundsOn != 0 && MusicEngine != nullptr) MusicEngine->StopOgg(1);
  MusicTrack = 0;
}

}  // namespace

void TMenuText::ApplyLine(uint8_t Line) {
  if (Line < 1 || Line > 25) return;
  const uint8_t value = Lines[Line].Value;
  switch (CurrentScreen) {
    case 1: MainMenuLine(Line); break;
    case 2:
      // The graphics screen works on copies of the applied settings.
      AntiAlias.PendingLevel = AntiAlias.Level;
      TextureQualityAtEntry = TextureQuality;
      break;
    case 3:
      InfoPage = 0;
      InfoFile = Lines[Line].TargetScreen;
      break;
    case 6: GraphicsLine(Line, value); break;
    case 7: SoundLine(Line, value); break;
    case 8:
      if (Line == 3) Language = static_cast<uint8_t>(value - 1);
      if (Line == 4) HintsOn ^= 1;
      break;
    case 10:
    case 11:
    case 12:
      // The page lines are greyed at the first and the last page.
      if (Line == 3 && InfoPage > 0) --InfoPage;
      if (Line == 4 && InfoPage < 255) ++InfoPage;
      break;
    case 49: MachineLine(Line, value); break;
    case 51:
      if (Line == 7) ProgramPhase = PhaseMenu;
      break;
    case 55:
      if (Line == 1) LeaveSimulation();
      break;
    case 98:
      if (Line <= 9) Language = static_cast<uint8_t>(Line - 1);  // one line per language, at most 9
      break;
    case 99:
      if (Line == 2) ConfirmExit();
      break;
    default: break;
  }
}
