/*
 * Drives the play routines with synthetic input: the key, button and wheel calls feed SDL events
 * into the platform's input state, and Poll makes the input object read it. The constructor clears
 * the shared state, then hangs new parts on the global Engine, which has to exist by then. The
 * destructor detaches the globals and clears the state again for the next test. Sound is optional,
 * and Played stays false until WithSounds has created the engine.
 */
#include "support/play_rig.h"

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "framework/u_surface.h"
#include "platform/input.h"
#include "shell/u_Effects.h"
#include "shell/u_Variables.h"
#include "support/audio_fixtures.h"

namespace kktest {

namespace {

void ClearPlayState() {
  Lines = {};
  Mouse = TMouseState{};
  MouseWasDown = EnterWasDown = FKeyWasDown = 0;
  Language = 0;
  SoundsOn = 0;
  ShowFps = HintsOn = 0;
  StartTextShown = CompetitionMode = CompetitionRunning = NewCompetitionHiscore = 0;
  CompetitionGame = CompetitionPoints = HiscorePoints = 0;
  CompetitionCredit = 0;
  MoneyHiscore = 0;
  NewMoneyHiscore = 0;
  SimulationWon = SimulationGames = 0;
  Likelihood = TLikelihoodState{};
  TransitionState = 0;
  ScreenChangeEffect = TScreenChangeEffect{};
  FrameTick = 5000;
  ScaleX = ScaleY = FontScaleX = FontScaleY = 1;
  CursorColour = 0xFF000001u;
  CursorHoverColour = 0xFF000002u;
}

// Only the type and scancode are filled in, so the event carries no keycode or modifiers.
SDL_Event KeyEvent(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  return e;
}

SDL_Event ButtonEvent(uint8_t b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = b;
  return e;
}

}  // namespace

PlayRig::PlayRig() {
  ClearPlayState();
  plat::ResetInputState();
  Engine->InputEngine = new TKXInputEngine(nullptr);
  Engine->SpriteEngine = new TKXSpriteEngine;
  Engine->SpriteEngine->Attach(scene.rec.device);
  Camera = new TCamera;
  Effects = new TEffects;
  MainGame = &game;  // the machine's own routines reach the game through the global
  game.InitDefaults();
}

PlayRig::~PlayRig() {
  if (music) music->StopSound(0);
  // The global only borrows the engine that music owns, and music is destroyed after this body.
  MusicEngine = nullptr;
  SoundsOn = 0;
  delete Camera;
  Camera = nullptr;
  delete Effects;
  Effects = nullptr;
  MainGame = nullptr;
  // Frees a list that a test left behind; deleting null does nothing.
  delete Machine.ForcedResults;
  Machine.ForcedResults = nullptr;
  plat::ResetInputState();
  ClearPlayState();
}

// The key counts as held until Release is called, and the input object learns of either change at
// the next Poll.
void PlayRig::Hold(SDL_Scancode key) { plat::FeedInputEvent(KeyEvent(key, true)); }
void PlayRig::Release(SDL_Scancode key) { plat::FeedInputEvent(KeyEvent(key, false)); }
void PlayRig::HoldButton(uint8_t b) { plat::FeedInputEvent(ButtonEvent(b, true)); }
void PlayRig::ReleaseButton(uint8_t b) { plat::FeedInputEvent(ButtonEvent(b, false)); }

void PlayRig::Wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  plat::FeedInputEvent(e);
}

void PlayRig::Poll() { Engine->InputEngine->Update(); }

// On a false return music may already be set, but MusicEngine and SoundsOn are unchanged, so the
// play routines still see no sound.
bool PlayRig::WithSounds() {
  if (!AudioAvailable()) return false;
  music = std::make_unique<TKXMusicEngine>();
  if (plat::Failed(music->Initialize(nullptr, 128, 8))) return false;
  // The tone has to outlast the steps of a test, because Played asks whether a slot is still
  // sounding.
  const Bytes tone = SineWave(5.0);
  for (int slot = 1; slot <= 30; ++slot)
    if (plat::Failed(music->LoadSoundFromStream(tone, static_cast<int>(tone.size()), false, slot))) return false;
  MusicEngine = music.get();
  SoundsOn = 1;
  return true;
}

bool PlayRig::Played(int slot) const { return music && music->IsSoundPlaying(slot); }

void PlayRig::Silence() {
  if (music) music->StopSound(0);
}

}  // namespace kktest
