// The data lists the menus offer (machines, languages, tracks, detail and texture
// levels, fonts), the exit-picture settings, the menu sounds and the background music.
#include <algorithm>

#include "framework/u_Encrypt.h"
#include "framework/u_music.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/random.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"

namespace {

constexpr int ExitNoMachines = 1;
constexpr int MusicSlot = 1;
constexpr uint32_t MusicStartTimeoutMs = 5000;

// The number of lines of a list file, a last empty line not counted; nullopt when the
// file is missing (false). At most 255 (the counts are bytes).
bool CountLines(const std::string& FileName, int32_t& Count, plat::StringList* Lines = nullptr) {
  if (!plat::FileExists(FileName)) return false;
  plat::StringList lines;
  LoadDataList(FileName, BaseSeed, lines);
  Count = lines.Count();
  if (Count > 0 && lines[Count - 1].empty()) --Count;
  Count = std::min(Count, 255);
  if (Lines) *Lines = std::move(lines);
  return true;
}

uint16_t SecondsLine(const plat::StringList& lines, int32_t i) {
  uint16_t v = 5;
  if (i < lines.Count() && plat::TryStrToIntT<uint16_t>(lines[i], v)) return v;
  return 5;
}

// Waits (blocking the frame) until music slot 1 reports playing; after five seconds
// the music is switched off.
void WaitForMusicStart() {
  const uint32_t deadline = plat::GetTickCount() + MusicStartTimeoutMs;
  while (!MusicEngine->IsOggPlaying(MusicSlot)) {
    if (static_cast<int32_t>(plat::GetTickCount() - deadline) > 0) {
      MusicTrack = 0;
      MusicMode = 0;
      return;
    }
    plat::Sleep(10);
  }
}

}  // namespace

void TMenu::LoadDataLists() {
  delete MachineList;
  MachineList = new plat::StringList();
  TEncrypt cipher;
  cipher.ListFiles("Machines\\*.txt", *MachineList);
  MachineList->Sort();
  if (MachineList->Empty()) plat::Halt(ExitNoMachines);
  MachineIndex = 0;

  int32_t count = 0;
  // At least one language and one font, so that the counts below and the option
  // screens never divide by zero.
  LanguageCount = CountLines("LANGS.TXT", count) ? static_cast<uint8_t>(std::max(count, 1)) : 1;
  MusicTrackCount = CountLines("MUSIC.TXT", count) ? static_cast<uint8_t>(count / LanguageCount) : 0;
  DetailLevelCount = CountLines("MESHES.TXT", count) ? static_cast<uint8_t>(count / LanguageCount) : 0;
  TextureLevelCount = CountLines("TEXTURES.TXT", count) ? static_cast<uint8_t>(count / LanguageCount) : 0;
  FontCount = CountLines("FONTS.TXT", count) ? static_cast<uint8_t>(std::max(count, 1)) : 1;
  // A language the lists do not hold (a setting from another data set): the first.
  if (Language >= LanguageCount) Language = 0;

  plat::StringList splash;
  if (CountLines("SPLASH.TXT", count, &splash)) {
    uint8_t pictures = 0;
    ExitPicturesLeft = splash.Count() > 0 && plat::TryStrToIntT<uint8_t>(splash[0], pictures) ? pictures : 0;
    ExitPictureSeconds = SecondsLine(splash, 1);
    LastExitPictureSeconds = SecondsLine(splash, 2);
    StayAfterExitPictures = splash.Count() > 3 && plat::UpperCase(splash[3]) == "TRUE" ? 1 : 0;
  } else {
    ExitPicturesLeft = 0;
  }
}

void TMenu::LoadSounds() {
  if (!SoundDevicePresent || !MusicEngine) return;
  plat::StringList found;
  TEncrypt cipher;
  cipher.ListFiles("Sounds\\S*.ZQV", found);
  MenuSoundCount = static_cast<uint8_t>(std::min(found.Count(), 255));
  if (MenuSoundCount > 0) {
    // The files are taken by number; the names found only give the count.
    MusicEngine->LoadSoundFromFile("SOUNDS\\X.ZQV", 1, 1, BaseSeed, false, true);
    for (int n = 0; n < MenuSoundCount; ++n) {
      MusicEngine->LoadSoundFromFile("SOUNDS\\S" + plat::IntToStr(n) + ".ZQV", n + 2, 1, BaseSeed, false, true);
      MusicEngine->SetSoundVolume(100, n + 2);
    }
  }
  if (MusicTrack == 0 && MusicMode > 0) {
    MusicTrack = MusicMode;
    PlayMusicTrack(MusicTrack);
  }
}

void TMenu::PlayMusicTrack(uint8_t Track) {
  if (!MusicEngine) return;
  if (Track == 0) {  // no track: nothing to play
    MusicTrack = 0;
    return;
  }
  MusicTrack = Track == 1 ? static_cast<uint8_t>(plat::Random(MusicTrackCount) + 1) : static_cast<uint8_t>(Track - 1);
  // A track that cannot be loaded (missing or damaged) switches the music off, as one
  // that does not start does.
  const std::string file = "MUSIC\\" + plat::IntToStr(MusicTrack - 1) + ".OGG";
  if (plat::Failed(MusicEngine->LoadOggFromFile(file, MusicSlot, 1, BaseSeed, false, true))) {
    MusicTrack = 0;
    MusicMode = 0;
    return;
  }
  MusicEngine->PlayOgg(MusicSlot);
  WaitForMusicStart();
  MusicEngine->SetOggVolume(MusicVolume * 2 + 2, MusicSlot);
}

void TMenu::UpdateMusic() {
  if (MusicTrack == 0 || !MusicEngine || MusicEngine->IsOggPlaying(MusicSlot)) return;
  MusicEngine->StopOgg(MusicSlot);
  if (MusicMode == 1) {
    PlayMusicTrack(1);
  } else {
    MusicEngine->PlayOgg(MusicSlot);
    WaitForMusicStart();
  }
}
