// The sound engine on the null device with a long wave in every machine slot, so that a
// test finds the slots a step played still playing after it, and takes them.
#pragma once
#include <set>

#include "framework/u_music.h"

namespace kktest {

class SoundLog {
 public:
  // Opens the engine and makes it the game's (MusicEngine, SoundsOn); false without a device.
  bool Open();
  // The slots 8..30 playing now; they are stopped, so the next call sees only new ones.
  std::set<int> Take();
  ~SoundLog();

 private:
  TKXMusicEngine engine_;
  bool open_ = false;
};

}  // namespace kktest
