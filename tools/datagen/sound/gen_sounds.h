// The sound set of the demo data: the hiscore fanfare, the six menu sounds, the fallback
// machine sound and the 23 sounds of each demo machine, as 22,050 Hz mono 16-bit waves.
#pragma once
#include <string>
#include <vector>

#include "datagen/sound/synth.h"

namespace dg::sounds {

enum class Family { Reel, Money };

struct MachineVoice {
  const char* name;   // the machine's folder name in SOUNDS
  Family family;
  double pitch;       // scales every tone of the set
  uint32_t seed;      // noise seed
  int ownSounds;      // files 0 .. ownSounds - 1 are shipped; the rest fall back to X\0
};

const std::vector<MachineVoice>& DemoMachines();

constexpr int MachineSoundCount = 23;

// The samples of one sound (before the wave file is written).
synth::Signal HiscoreFanfare();
synth::Signal MenuSound(int n);       // n = 0 .. 5
synth::Signal FallbackSound();
synth::Signal MachineSound(const MachineVoice& voice, int n);  // n = 0 .. 22
// True for the machine sounds the game plays with endless repeats: they loop seamlessly.
bool IsLoop(Family family, int n);

}  // namespace dg::sounds
