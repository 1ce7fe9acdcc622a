// Line hover, fade and clicks: once per frame the mouse is tested against the menu
// lines; the hovered line sounds, brightens and shows its hint, the others fade back,
// pulsing lines run their pulse; a click steps the hovered line's option value,
// applies the line and opens its target screen.
#include <algorithm>
#include <cmath>

#include "framework/kx_engine.h"
#include "framework/u_music.h"
#include "shell/u_Menu.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"

namespace {

void PlayMenuSound(uint8_t Id) {
  if (SoundsOn != 0 && Id > 0 && MusicEngine != nullptr) MusicEngine->PlaySound(0x4080, Id + 1);
}

// The box of a line, without the spacing after its last glyph.
bool MouseInside(const TLine& L) {
  const int32_t spacing = L.Font <= 3 ? FontTable[L.Font].Spacing : 0;
  return Mouse.Y >= L.Y && Mouse.Y <= L.Y + L.Height && Mouse.X >= L.X && Mouse.X <= L.X + L.Width - spacing;
}

void TakeHover(TMenu& Self, uint8_t K) {
  for (int k = 1; k <= 25; ++k) Lines[k].Hovered = 0;
  Lines[K].Hovered = 1;
  if (Lines[K].HasHint != 0) {
    Self.ClearHintLines();
    if (MenuText != nullptr) MenuText->ShowHints();
    Hints.OwnerLine = K;
  }
}

void HintFadeIn(const TLine& L, float Dt) {
  const TColourRamp& h = RampOf(Hints.ColourRamp);
  if (Hints.Alpha < h.MaxPhase && L.HasHint != 0) Hints.Alpha = std::min<float>(Hints.Alpha + h.RiseRate * Dt, h.MaxPhase);
}

}  // namespace

void TMenu::UpdateLineHover() {
  const float dt = Engine != nullptr ? Engine->FrameDelta : 0.0f;
  for (uint8_t k = 1; k <= LineCount && k <= 25; ++k) {
    TLine& l = Lines[k];
    const TColourRamp& r = RampOf(l.ColourRamp);
    const bool inside = MouseInside(l);
    if (l.PulseSpeed > 0) {
      // The phase keeps rising and is folded back: its absolute value runs a triangle
      // wave between PulseMin and PulseMax.
      l.Phase += l.PulseSpeed * dt;
      if (std::abs(l.Phase) > r.PulseMax) l.Phase = static_cast<float>(-r.PulseMax);
      if (std::abs(l.Phase) < r.PulseMin) l.Phase = static_cast<float>(r.PulseMin);
      if (inside) {
        if (l.Hovered == 0) TakeHover(*this, k);
        HintFadeIn(l, dt);
      } else {
        l.Hovered = 0;
      }
      continue;
    }
    if (inside) {
      if (l.Hovered == 0) {
        PlayMenuSound(l.HoverSound);
        TakeHover(*this, k);
      }
      HintFadeIn(l, dt);
      if (l.Phase < r.MaxPhase) l.Phase = std::min<float>(l.Phase + r.RiseRate * dt, r.MaxPhase);
    } else {
      if (l.Hovered != 0) PlayMenuSound(l.LeaveSound);
      l.Hovered = 0;
      if (l.Phase > r.MinPhase) l.Phase = std::max<float>(l.Phase - r.FallRate * dt, r.MinPhase);
    }
  }
  if (Hints.OwnerLine >= 1 && Hints.OwnerLine <= 25 && Lines[Hints.OwnerLine].Hovered == 0) {
    const TColourRamp& h = RampOf(Hints.ColourRamp);
    if (Hints.Alpha > h.MinPhase) Hints.Alpha = std::max<float>(Hints.Alpha - h.FallRate * dt, h.MinPhase);
  }
  HoveredLine = 0;
  for (uint8_t k = 1; k <= LineCount && k <= 25; ++k)
    if (Lines[k].Hovered != 0) HoveredLine = k;
}

void TMenu::HandleLineClick() {
  if (Mouse.LeftClicked == 0 && Mouse.RightClicked == 0) return;
  for (uint8_t k = 1; k <= LineCount && k <= 25; ++k) {
    TLine& l = Lines[k];
    if (l.Hovered == 0) continue;
    PlayMenuSound(l.ClickSound);
    if (l.ValueCount > 0 && l.Kind == 1) {
      // Normally the left button steps down and the right one up; with both, down.
      const bool down = l.SwapButtons == 0 ? Mouse.LeftClicked != 0 : Mouse.RightClicked != 0;
      if (down) {
        if (l.Wrap != 0 && l.Value == 1)
          l.Value = l.ValueCount;
        else if (l.Value > 1)
          --l.Value;
      } else {
        if (l.Wrap != 0 && l.Value == l.ValueCount)
          l.Value = 1;
        else if (l.Value < l.ValueCount)
          ++l.Value;
      }
      if (l.Value > l.ValueCount) l.Value = 1;
      if (l.Value < 1) l.Value = l.ValueCount;
      if (MenuText != nullptr) MenuText->ApplyLine(k);
    }
    if (l.TargetScreen > 0 && l.Kind == 1) {
      const bool changed = l.TargetScreen != CurrentScreen;
      PreviousScreen = CurrentScreen;
      ClickedLineFont = l.Font;
      CurrentScreen = l.TargetScreen;
      if (MenuText != nullptr) MenuText->BuildScreen(changed);
    }
  }
  Mouse.LeftClicked = 0;
  Mouse.RightClicked = 0;
}
