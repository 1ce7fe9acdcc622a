// TMenu: the menu frame of the menu phase, the two menu keys, Escape and the frame-rate
// switch, the exit pictures' skip test, and the cursor settings.
#include <cmath>
#include <string>

#include "framework/kx_engine.h"
#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "framework/u_input.h"
#include "framework/u_surface.h"
#include "framework/u_texture.h"
#include "game/u_MainGame.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "shell/u_Cursor.h"
#include "shell/u_Effects.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

// Runs one frame of the menu. MenuFrame polls the keys, lets the hotkeys act and then draws by
// TransitionState: 0 is the live menu with hover and clicks, 4 the overlay fade with hover but no
// clicks, and the remaining states show the transition and the cursor. PollMenuKeys leaves key
// edges in KeyPressed, which HandleMenuHotkeys and CheckSplashSkip read, so polling has to come
// first.
constexpr int kEscape = 1, kSpace = 57, kLeftShift = 42, kRightShift = 54, kKeyI = 23;
constexpr D3DCOLOR kOpaque = 0xFFFFFFFFu;
constexpr D3DCOLOR kOverMachine = 0xAAFFFFFFu;  // the machine-choice picture over the 3D machine

bool Down(int Key) { return Engine && Engine->InputEngine && Engine->InputEngine->KeyDown(Key); }

void BeginSprites() {
  if (Engine && Engine->SpriteEngine) Engine->SpriteEngine->BeginDraw();
}
void EndSprites() {
  if (Engine && Engine->SpriteEngine) Engine->SpriteEngine->EndDraw();
}

void DrawCursor() {
  if (Cursor) Cursor->Draw(Mouse.HotSpotX, Mouse.HotSpotY, ScaleX, Mouse.CursorColour);
}

// The background picture; on the machine choice the machine in 3D behind it, seen by a
// slowly swaying camera, and the picture again over it.
void DrawBackground() {
  DrawFullScreen(ShownPicture, kOpaque);
  if (CurrentScreen != 49) return;
  // The sprite batch is closed for the 3D drawing and reopened after it, so the caller's
  // EndSprites still has its match.
  EndSprites();
  if (Camera) {
    // The eye swings 150 to either side and between -50 and 90 in height, with periods of about
    // 6283 and 15080 ticks.
    const double t = FrameTick;
    Camera->Eye = D3DXVECTOR3(static_cast<float>(150 * std::sin(t / 1000)),
                              static_cast<float>(70 * std::sin(t / 2400) + 20), -350.0f);
    Camera->Target = D3DXVECTOR3(0, static_cast<float>(Machine.PreviewHeight), 0);
    Camera->ApplyView();
  }
  if (MainGame) MainGame->DrawMachine();
  BeginSprites();
  DrawFullScreen(ShownPicture, kOverMachine);
}

}  // namespace

// Compares the keys before and after the engine's Update, so KeyPressed is 1 just in the frame a
// key goes down and 0 while it is held. A second poll in the same frame would wipe that edge.
void TMenu::PollMenuKeys() {
  const bool escapeBefore = Down(kEscape), spaceBefore = Down(kSpace);
  if (Engine && Engine->InputEngine) Engine->InputEngine->Update();
  KeyPressed[kEscape] = Down(kEscape) && !escapeBefore ? 1 : 0;
  KeyPressed[kSpace] = Down(kSpace) && !spaceBefore ? 1 : 0;
}

void TMenu::HandleMenuHotkeys() {
  const bool shift = Down(kLeftShift) || Down(kRightShift);
  if (shift && Down(kKeyI)) ShowFps = 1;
  if (!shift) ShowFps = 0;
  if (KeyPressed[kEscape] && CurrentScreen != 98) {
    TransitionState = 0;
    PreviousScreen = CurrentScreen;
    ClickedLineFont = 0;
    CurrentScreen = CurrentScreen == 1 ? 99 : 1;
    if (MenuText) MenuText->BuildScreen(true);
  }
}

// A key counts from the frame after its press, a mouse click at once; nothing is skipped during a
// transition.
void TMenu::CheckSplashSkip() {
  if (TransitionState != 0) return;
  const bool held = (Down(kEscape) && !KeyPressed[kEscape]) || (Down(kSpace) && !KeyPressed[kSpace]);
  if (Mouse.LeftClicked || Mouse.RightClicked || Mouse.MiddleClicked || held) NextExitPictureTime = FrameTick;
}

void TMenu::LoadCursor() {
  if (plat::FileExists("GRAPHICS\\CURSOR.ZQP")) {
    try {
      LoadTexture("GRAPHICS\\CURSOR.ZQP", 0, 1, CursorTexture, 1, BaseSeed, false, true);
    } catch (const plat::FileError&) {
      CursorTexture.Texture = nullptr;  // no cursor is shown
    }
  }
  // Set before CURSOR.TXT is looked for, so a missing file leaves these values in force.
  Mouse.HotSpotX = 0;
  Mouse.HotSpotY = 0;
  Mouse.CursorColour = 0xFFFFFFFFu;
  if (!plat::FileExists("CURSOR.TXT")) return;
  plat::StringList lines;
  int badLine = 0;
  std::string reason;
  bool ok = false;
  if (LoadDataList("CURSOR.TXT", BaseSeed, lines))
    ok = ReadCursorSettings(lines, Mouse.HotSpotX, Mouse.HotSpotY, Mouse.CursorColour, badLine, reason);
  else
    reason = "the file cannot be read";
  // A faulty file leaves the defaults.
  if (!ok)
    plat::MessageDlg("Error in CURSOR.TXT" + (badLine > 0 ? ", line " + std::to_string(badLine) : std::string()) +
                         ": " + reason + ".",
                     plat::DialogKind::Error);
}

void TMenu::MenuFrame() {
  PollMenuKeys();
  HandleMenuHotkeys();
  BeginSprites();
  if (TransitionState == 0) {
    DrawBackground();
    DrawLines();
    if (HintsOn) DrawHintLines();
    DrawCursor();
    EndSprites();
    // Hover comes before the click, because HandleLineClick acts on the lines marked as hovered.
    UpdateLineHover();
    HandleLineClick();
    if (ShowFps) DrawFps();
  } else if (TransitionState == 4) {
    // The overlay fade: lines react to hovering; clicks stay latched until it ends.
    DrawBackground();
    DrawLines();
    if (HintsOn) DrawHintLines();
    Effects->DrawTransition(255, 1, 1);
    DrawCursor();
    EndSprites();
    UpdateLineHover();
  } else {
    Effects->DrawTransition(0, 1, 1);
    // DrawTransition can end the transition within this call, so the state is tested again and the
    // finished picture is drawn in the same frame.
    if (TransitionState == 0) {
      if (ScreenChangeEffect.OverlayEffect != 0)
        Effects->StartTransition("X", ScreenChangeEffect.OverlayEffect, ScreenChangeEffect.OverlayTime, 0, false);
      DrawFullScreen(ShownPicture, kOpaque);
    }
    DrawCursor();
    EndSprites();
  }
}
