/*
 * Open loads the slots once but sets the two engine globals on each successful call; Take polls
 * that engine, and the destructor withdraws the pointer.
 */
#include "support/sound_log.h"

#include "shell/u_Variables.h"
#include "support/audio_fixtures.h"

namespace kktest {

bool SoundLog::Open() {
  if (!AudioAvailable()) return false;
  if (!open_) {
    if (engine_.Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO) != plat::S_OK) return false;
    const Bytes wave = SineWave(2.0);
    for (int s = 1; s <= 30; ++s)
      if (engine_.LoadSoundFromStream(wave, static_cast<int>(wave.size()), false, s) != plat::S_OK) return false;
    open_ = true;
  }
  MusicEngine = &engine_;
  SoundsOn = 1;
  return true;
}

std::set<int> SoundLog::Take() {
  std::set<int> played;
  if (!open_) return played;
  for (int s = 8; s <= 30; ++s)
    if (engine_.IsSoundPlaying(s)) {
      played.insert(s);
      engine_.StopSound(s);
    }
  return played;
}

SoundLog::~SoundLog() {
  // Cleared only while it still points to this engine, so another one installed since stays in
  // place.
  if (MusicEngine == &engine_) MusicEngine = nullptr;
}

}  // namespace kktest
