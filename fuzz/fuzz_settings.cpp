// libFuzzer target: the settings file reader on arbitrary bytes, stored both as they
// are (the reader deciphers them into noise) and enciphered (the reader sees them as
// the text). Every input must give usable settings, never a crash or a value outside
// its range.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/u_Encrypt.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Menu.h"
#include "shell/u_Variables.h"

namespace {
std::string workDir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KK_HEADLESS", "1", 1);
  workDir = (std::filesystem::temp_directory_path() / ("kk_fuzz_settings_" + std::to_string(getuid()))).string();
  std::filesystem::create_directories(workDir);
  BaseSeed = FixedBaseSeed;
  CheckSystem = new TCheckSystem();
  DisplayModeList = new plat::StringList{"9906400480", "9908000600", "16064004800", "32080006001"};
  DesktopDepth = 32;
  MachineList = new plat::StringList{"A.txt", "B.txt"};
  MusicTrackCount = 2;
  FontCount = 2;
  DetailLevelCount = 2;
  TextureLevelCount = 2;
  SoundDevicePresent = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) {
    TEncrypt cipher;
    cipher.CryptMemory(bytes, 0, false, cipher.NameSeed("FIRSTINT.CFG", BaseSeed, false));
  }
  // The game reads its files from the current folder; libFuzzer keeps its own paths
  // relative to the folder it was started in.
  const std::string home = plat::GetCurrentDir();
  plat::SetCurrentDir(workDir);
  {
    std::ofstream out("FIRSTINT.CFG", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  TMenu menu;
  menu.ReadStartupSettings();
  menu.LoadSettings();
  plat::SetCurrentDir(home);
  if (DisplayModeIndex >= DisplayModeList->Count()) std::abort();
  if (ScreenSettings.DesignWidth == 0 || ScreenSettings.DesignHeight == 0) std::abort();
  if (AntiAlias.Level > 16 || Gamma < -10 || Gamma > 10 || MusicVolume > 49) std::abort();
  if (MusicMode > MusicTrackCount + 1 || MachineIndex >= MachineList->Count() || FontIndex >= FontCount) std::abort();
  if (ObjectDetail >= DetailLevelCount || TextureQuality >= TextureLevelCount) std::abort();
  return 0;
}
