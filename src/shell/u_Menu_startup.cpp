// TMenu: the start-up loading (one step per frame over the splash picture and its loading
// bar), the defaults of the front end, and the exit pictures shown before the end.
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_music.h"
#include "framework/u_surface.h"
#include "framework/u_texture.h"
#include "game/u_MainGame.h"
#include "platform/clock.h"
#include "platform/dx_texture.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shell/u_CheckSystem.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

constexpr D3DCOLOR kOpaque = 0xFFFFFFFFu;
constexpr uint32_t kSoundFlags = 0x4080;

// The loading bar of the splash, in design pixels: its right end, its top, its height
// and the design pixels it grows per step.
constexpr double kBarRight = 757, kBarTop = 497, kBarHeight = 36, kBarStep = 3.95;

void Load(const std::string& path, TKXTexture& into) {
  try {
    LoadTexture(path, 0, 1, into, 1, BaseSeed, false, true);
  } catch (const plat::FileError&) {
    into.Texture = nullptr;
  }
}

void BeginSprites() {
  if (Engine->SpriteEngine) Engine->SpriteEngine->BeginDraw();
}
void EndSprites() {
  if (Engine->SpriteEngine) Engine->SpriteEngine->EndDraw();
}

void PlayTransitionSound(uint8_t MinTag) {
  if (SoundsOn && TransitionState != 0 && Effects->Tag > MinTag && MusicEngine)
    MusicEngine->PlaySound(kSoundFlags, Effects->Tag + 1);
}

// The picture the hand-over shows: the main menu's, or on a first start with more than
// one language the language choice's, else the default picture.
std::string HandOverPicture() {
  const bool menu = plat::FileExists("FIRSTINT.CFG") || LanguageCount == 1;
  const std::string name = menu ? "G-1.ZQG" : "LANGUAGE.ZQG";
  return plat::FileExists("GRAPHICS\\" + name) ? name : "DEFAULT.ZQG";
}

// The hand-over's picture made on a worker thread between steps 60 and 98, so step 101
// only gives it to the device. The worker reads, deciphers and decodes the file and
// makes a texture of no device: nothing shared. It runs while the main thread decodes no
// picture (after the machine's textures, before the font) and is joined before the font.
class HandOverPrefetch {
 public:
  ~HandOverPrefetch() { Finish(); }
  void Start(std::string path, int32_t seed) {
    Finish();
    path_ = std::move(path);
    texture_ = nullptr;
    worker_ = std::thread([this, seed] { texture_ = MakeDetachedPictureTexture(path_, seed, 1, info_); });
  }
  void Finish() {
    if (worker_.joinable()) worker_.join();
  }
  // After Finish: the texture made, offered to the transition that loads it.
  void Offer() {
    Finish();
    if (texture_) Effects->OfferPicture(path_, texture_, info_);
    texture_ = nullptr;
  }

 private:
  std::thread worker_;
  std::string path_;
  plat::TexturePtr texture_;
  plat::D3DXIMAGE_INFO info_;
};

HandOverPrefetch& HandOverAhead() {
  static HandOverPrefetch p;
  return p;
}

// The work of one loading step.
void LoadingStep(TMenu& menu, uint8_t step) {
  switch (step) {
    case 10: menu.LoadDataLists(); break;
    case 20: menu.InitDefaults(); break;
    case 30: menu.LoadCursor(); break;
    case 35: MainGame->InitDefaults(); break;
    case 40:
      menu.LoadSettings();
      // The settings name the machine: its pictures decode on a worker until step 60.
      MainGame->PrefetchMachinePictures();
      break;
    case 50: menu.LoadSounds(); break;
    case 60:
      MainGame->EnterSelectedMachine();
      HandOverAhead().Start("GRAPHICS\\" + HandOverPicture(), BaseSeed);
      break;
    case 70: MainGame->MachineStateFile(true); break;
    case 80: {
      std::string text;
      MainGame->HiscoreFile(true, text);
      break;
    }
    case 97:
      if (Engine->Device) Engine->Device->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
      break;
    case 98:
      HandOverAhead().Finish();  // the font is a picture: one decoder at a time
      // Without its font the game cannot show a menu: it ends without a message.
      if (!menu.LoadFont(FontIndex)) QuitRequested = 1;
      break;
    default: break;
  }
}

// The end of loading: the main menu over G-1, or on a first start with more than one
// language the language choice over LANGUAGE.
void HandOverToMenu() {
  HandOverAhead().Offer();
  if (plat::FileExists("FIRSTINT.CFG") || LanguageCount == 1) {
    CurrentScreen = 1;
    Effects->StartTransition(HandOverPicture(), 3, 500, 6, false);
  } else {
    CurrentScreen = 98;
    Effects->StartTransition(HandOverPicture(), 2, 1500, 4, false);
  }
  Effects->OfferPicture("", nullptr, plat::D3DXIMAGE_INFO{});  // what it did not take
  MenuText->BuildScreen(true);
  PlayTransitionSound(0);
  ProgramPhase = PhaseMenu;
}

}  // namespace

void TMenu::StartupFrame() {
  BeginSprites();
  if (StartupStep == 0) {
    Load(plat::FileExists("GRAPHICS\\SPLASH.ZQG") ? "GRAPHICS\\SPLASH.ZQG" : "GRAPHICS\\DEFAULT.ZQG", ShownPicture);
    if (plat::FileExists("GRAPHICS\\SPLASHB.ZQG")) Load("GRAPHICS\\SPLASHB.ZQG", IncomingPicture);
    // The design size of DEFRESO.TXT, or its documented default.
    if (ScreenSettings.DesignWidth == 0 || ScreenSettings.DesignHeight == 0) {
      ScreenSettings.DesignWidth = 800;
      ScreenSettings.DesignHeight = 600;
    }
    ScaleX = static_cast<float>(Engine->Width) / ScreenSettings.DesignWidth;
    ScaleY = static_cast<float>(Engine->Height) / ScreenSettings.DesignHeight;
    ProgramPhase = PhaseLoading;
    StartupStep = 1;
    EndSprites();
    return;
  }
  if (StartupStep < 101) ++StartupStep;
  DrawFullScreen(ShownPicture, kOpaque);
  if (StartupStep <= 100 && Engine->SpriteEngine) {
    const double w = (100 - StartupStep) * kBarStep;
    Engine->SpriteEngine->DrawScaled(static_cast<uint16_t>(plat::Round((kBarRight - w) * ScaleX)),
                                     static_cast<uint16_t>(plat::Round(kBarTop * ScaleY)),
                                     static_cast<float>(plat::Round(w * ScaleX)),
                                     static_cast<float>(plat::Round(kBarHeight * ScaleY)), IncomingPicture, false,
                                     kOpaque);
  }
  LoadingStep(*this, StartupStep);
  // The machine's textures made ahead go to the device one per frame until step 60.
  if (StartupStep > 40 && StartupStep < 60) MainGame->HandOverPrefetchedTexture();
  if (StartupStep > 100) HandOverToMenu();
  EndSprites();
}

void TMenu::InitDefaults() {
  plat::Randomize();
  SoundsOn = SoundDevicePresent ? 1 : 0;
  for (int i = 0; i < 6; ++i) ColourRamps[i] = StartupColourRamps[i];
  for (int i = 0; i < 3; ++i) FontShadows[i] = StartupFontShadows[i];
  Hints.ColourRamp = 0;
  Hints.Colour[1] = 0xFF0000;
  Hints.Colour[2] = 0xFFFF00;
  Hints.Colour[3] = 0xFF00FF;
  HintsOn = 1;
  ShadowsOn = 1;
}

void TMenu::ExitPicturesFrame() {
  PollMenuKeys();
  CheckSplashSkip();
  BeginSprites();
  if (TransitionState != 0) {
    Effects->DrawTransition(ExitPicturesLeft == 2 ? 1 : 0, ExitPicturesLeft == 2 ? 1 : 0, 1);
    if (TransitionState == 0) DrawFullScreen(ShownPicture, kOpaque);
    EndSprites();
    // Clicks during a transition are discarded.
    Mouse.LeftClicked = Mouse.MiddleClicked = Mouse.RightClicked = 0;
    return;
  }
  DrawFullScreen(ShownPicture, kOpaque);
  if (FrameTick >= NextExitPictureTime) {
    if (ExitPicturesLeft == 0) {
      if (StayAfterExitPictures)
        plat::Sleep(500);  // the last picture stays until the window is closed
      else
        QuitRequested = 1;
    } else {
      const uint8_t c = ExitPicturesLeft;
      uint8_t effect = 2, tag = 4;
      if (c == 3 && Closing) effect = 0;
      if (c == 2) tag = 5;
      // Pictures beyond the three defined ones roll in like the last.
      if (c == 1 || c > 3) effect = 1, tag = 2;
      const std::string plain = "SPLASH" + std::to_string(c);
      const std::string own = plain + "-" + std::to_string(Language) + ".ZQG";
      Effects->StartTransition(plat::FileExists("GRAPHICS\\" + own) ? own : plain + ".ZQG", effect, 1500, tag, false);
      PlayTransitionSound(1);
      ExitPicturesLeft = c - 1;
      if (ExitPicturesLeft == 0) ExitPictureSeconds = LastExitPictureSeconds;
      NextExitPictureTime = FrameTick + ExitPictureSeconds * 1000u;
    }
  }
  EndSprites();
}
