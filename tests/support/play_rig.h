// Test rig of the play routines: the machine scene on the recording device with an input
// object fed by synthetic SDL events, a camera, a sprite engine, and optionally a sound
// engine on the null device whose slots hold a long tone, so a test can see which slots
// played. The shared play state starts cleared.
#pragma once
#include <SDL.h>

#include <memory>

#include "framework/u_camera.h"
#include "framework/u_music.h"
#include "game/u_MainGame.h"
#include "support/machine_trace.h"

namespace kktest {

class PlayRig {
 public:
  PlayRig();
  ~PlayRig();
  PlayRig(const PlayRig&) = delete;
  PlayRig& operator=(const PlayRig&) = delete;

  // Live key and button state, as the message pump would feed it.
  void Hold(SDL_Scancode key);
  void Release(SDL_Scancode key);
  void HoldButton(uint8_t sdlButton);
  void ReleaseButton(uint8_t sdlButton);
  void Wheel(int notches);
  // The input object's snapshot of the live state (the poll of a frame).
  void Poll();

  // Loads slots 1..30 with a long tone and turns sounds on; false without an audio device.
  bool WithSounds();
  bool Played(int slot) const;
  void Silence();

  MachineScene scene;
  TMainGame game;
  std::unique_ptr<TKXMusicEngine> music;
};

}  // namespace kktest
