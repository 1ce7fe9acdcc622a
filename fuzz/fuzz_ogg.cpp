// libFuzzer target for the music slots: any bytes loaded as an Ogg Vorbis stream must fail
// the load or load and stream to an end through the refill rule, never read outside the
// data or hang. Runs on OpenAL Soft's null device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/u_music.h"

namespace {

TKXMusicEngine& FuzzEngine() {
  static TKXMusicEngine* engine = [] {
    auto* e = new TKXMusicEngine;
    e->Initialize(nullptr, 128, DMUS_APATH_DYNAMIC_STEREO);
    return e;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TKXMusicEngine& engine = FuzzEngine();
  const std::vector<uint8_t> bytes(data, data + size);
  const int index = engine.OggCount == 0 ? 0 : 1;
  if (engine.LoadOggFromStream(bytes, static_cast<int>(bytes.size()), index) != plat::S_OK) return 0;
  TOggSegment& s = *engine.OggSegments[0];
  engine.SetOggVolume(50, 1);
  engine.PlayOgg(1);
  // Every tick finds the play cursor at the write cursor, so each one decodes a chunk.
  for (int i = 0; i < 200 && engine.IsOggPlaying(1); ++i) {
    s.Buffer->ScriptPlayCursor(s.WriteCursor);
    OggRefillTimerProc(nullptr, 0, 0, 0);
  }
  engine.StopOgg(0);
  return 0;
}
