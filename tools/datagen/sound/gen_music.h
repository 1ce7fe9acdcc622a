// The two background tracks of the demo data: about 30 s each of bass, pads, lead and
// drums, rendered at 44.1 kHz stereo and encoded as Ogg Vorbis.
#pragma once
#include "datagen/sound/synth.h"

namespace dg::music {

constexpr int TrackCount = 2;
constexpr float Quality = 0.3f;

// Interleaved stereo samples of track k (0 or 1).
synth::Signal RenderTrack(int k);

}  // namespace dg::music
