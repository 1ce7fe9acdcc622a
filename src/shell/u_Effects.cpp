/*
 * Changes the full-screen background picture, at once or through a timed effect. StartTransition
 * loads IncomingPicture and sets TransitionState, then DrawTransition, called per frame, draws the
 * running effect. Its first frame finds TransitionRange at 0 and sets the range and start time;
 * later frames turn elapsed time into progress. At the end FinishTransition makes the incoming
 * picture the shown one, except for effect 4, which fades ShownPicture itself and loads nothing.
 */
#include "shell/u_Effects.h"

#include <algorithm>

#include "framework/kx_engine.h"
#include "framework/u_surface.h"
#include "platform/dx_texture.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/u_Variables.h"

namespace {

// Tenths of a degree: DrawSwing divides the progress by 10, so 900 is a quarter turn.
constexpr uint32_t kSwingRange = 900;
constexpr uint32_t kFadeRange = 255;

// White with the given opacity in the top byte, capped at 255: 128 gives 0x80FFFFFF.
D3DCOLOR White(uint32_t Alpha) { return (std::min<uint32_t>(Alpha, 255) << 24) | 0x00FFFFFFu; }

uint16_t ScreenWidth() { return static_cast<uint16_t>(Engine->Width); }
uint16_t ScreenHeight() { return static_cast<uint16_t>(Engine->Height); }

// Holds at most one ready texture for the next load, together with the path it was made from.
struct Offered {
  std::string path;
  plat::TexturePtr texture;
  plat::D3DXIMAGE_INFO info;
} g_offered;

// A picture that cannot be read leaves the incoming picture empty; the effect still runs.
void LoadIncoming(const std::string& Path) {
  // The slot is emptied before the path is compared, so an offer serves one load at most, and one
  // for a different path is dropped.
  Offered offered = std::move(g_offered);
  g_offered = Offered{};
  // A file removed since it was read is missing, as it would be without the offer.
  if (offered.texture && offered.path == Path && plat::FileExists(Path)) {
    AdoptTexture(offered.texture, offered.info, IncomingPicture);
    return;
  }
  try {
    LoadTexture(Path, 0, 1, IncomingPicture, 1, BaseSeed, false, true);
  } catch (const plat::FileError&) {
    IncomingPicture.Texture = nullptr;
  }
}

}  // namespace

void DrawFullScreen(TKXTexture& Picture, uint32_t Colour) {
  if (!Engine || !Engine->SpriteEngine) return;
  Engine->SpriteEngine->DrawScaled(0, 0, static_cast<float>(Engine->Width), static_cast<float>(Engine->Height),
                                   Picture, false, Colour);
}

void TEffects::StartTransition(const std::string& Name, uint8_t Effect, uint32_t Duration, uint8_t NewTag,
                               bool Force) {
  // Set ahead of the early returns, so the tag changes even when the picture does not.
  Tag = NewTag;
  if (Effect == 4) {
    TransitionState = 4;
    TransitionTime = Duration;
    TransitionRange = 0;
    return;
  }
  // The same name in other letter case counts as the same picture. A transition already running
  // then carries on untouched.
  if (plat::SameText(Name, PictureName) && !Force) return;
  const std::string path = "GRAPHICS\\" + Name;
  if (plat::FileExists(path)) {
    LoadIncoming(path);
    PictureName = Name;
  } else {
    // Applies even with Force: when a missing picture would lead to the default that is already
    // current, nothing is reloaded.
    if (plat::SameText(PictureName, "DEFAULT.ZQG")) return;
    LoadIncoming("GRAPHICS\\DEFAULT.ZQG");
    PictureName = "DEFAULT.ZQG";
  }
  if (Effect == 0) {
    TransitionState = 0;
    // The picture is taken at once, whatever ran before.
    ShownPicture.Texture = IncomingPicture.Texture;
    ShownPicture.Width = IncomingPicture.Width;
    ShownPicture.Height = IncomingPicture.Height;
    return;
  }
  TransitionState = Effect;
  TransitionTime = Duration;
  // Marks the effect as not yet begun. Its clock starts at the first frame drawn, so the loading
  // time above is not counted.
  TransitionRange = 0;
}

void TEffects::OfferPicture(const std::string& Path, const plat::TexturePtr& Texture,
                            const plat::D3DXIMAGE_INFO& Info) {
  g_offered = Offered{Path, Texture, Info};
}

void TEffects::FinishTransition() {
  if (TransitionState == 0) return;
  ShownPicture.Texture = IncomingPicture.Texture;
  ShownPicture.Width = IncomingPicture.Width;
  ShownPicture.Height = IncomingPicture.Height;
  TransitionState = 0;
}

// Scales elapsed time to the range: 400 ms of 1000 with range 255 gives 102. The result may exceed
// the range, so callers test with >=. The unsigned 32-bit difference stays right when the tick
// counter wraps.
uint32_t TEffects::Progress() const {
  if (TransitionTime == 0) return TransitionRange;  // no duration: done at once
  const double p = static_cast<double>(TransitionRange) / TransitionTime * static_cast<uint32_t>(FrameTick - TransitionStart);
  return static_cast<uint32_t>(std::max<int64_t>(0, plat::Round(p)));
}

// The parameters mean different things per effect: the swing takes pivot corner, moving picture
// and fading, the fade takes end point and direction, the other two ignore them.
void TEffects::DrawTransition(int32_t P1, int32_t P2, int32_t P3) {
  switch (TransitionState) {
    case 1: DrawRoll(); break;
    case 2: DrawSwing(P1, P2, P3); break;
    case 3: DrawCrossFade(); break;
    case 4: DrawFade(P1, P2); break;
    default: break;
  }
}

void TEffects::DrawRoll() {
  const uint16_t designHeight = ScreenSettings.DesignHeight;
  if (TransitionRange == 0) {
    TransitionRange = designHeight;
    TransitionStart = FrameTick;
    // A design height of 0 falls through and finishes at once, before it could become a divisor.
    if (TransitionRange != 0) return;
  }
  const uint32_t p = Progress();
  if (p >= TransitionRange) {
    FinishTransition();
    return;
  }
  TKXSpriteEngine* sprites = Engine->SpriteEngine;
  DrawFullScreen(IncomingPicture, 0xFFFFFFFFu);
  const int32_t h = IncomingPicture.Height;
  // The incoming picture appears from the bottom up, and the one-pixel row at the edge is
  // stretched over the part above it. With height and design height 480 and progress 120, r is
  // 360: row 359 covers the upper 360 design lines.
  const int32_t r = h - static_cast<int32_t>(plat::Round(static_cast<double>(h) * p / designHeight));
  const plat::RECT row{0, r - 1, IncomingPicture.Width, r};
  const float w = static_cast<float>(plat::Round(ScreenSettings.DesignWidth * ScaleX));
  const float sh = static_cast<float>(plat::Round((designHeight - static_cast<double>(p)) * ScaleY));
  sprites->DrawPartScaled(0, 0, w, sh, row, IncomingPicture, false, 0xFFFFFFFFu);
}

void TEffects::DrawSwing(int32_t P1, int32_t P2, int32_t P3) {
  if (TransitionRange == 0) {
    TransitionRange = kSwingRange;
    TransitionStart = FrameTick;
    DrawFullScreen(ShownPicture, 0xFFFFFFFFu);
    return;
  }
  const uint32_t p = Progress();
  uint32_t a;
  // With P3 set, a climbs from 0 to 255 over the 900 steps, for example 170 at 600. Without it, a
  // is chosen so that the moving picture is opaque in either branch below.
  if (P3 != 0)
    a = static_cast<uint32_t>(std::min<int64_t>(255, plat::Round(p * 0.2833333)));
  else
    a = P2 != 0 ? 0 : 255;
  if (p >= kSwingRange) {
    FinishTransition();
    return;
  }
  uint16_t cx = 0, cy = 0;
  // Rotation centre: 0 top left, 1 bottom left, 2 top right, other values bottom right.
  switch (P1) {
    case 0: break;
    case 1: cy = ScreenHeight(); break;
    case 2: cx = ScreenWidth(); break;
    default: cx = ScreenWidth(), cy = ScreenHeight(); break;
  }
  TKXSpriteEngine* sprites = Engine->SpriteEngine;
  const float w = static_cast<float>(Engine->Width), h = static_cast<float>(Engine->Height);
  const float degrees = static_cast<float>(p / 10);
  // Either the shown picture swings away from 0 towards 90 degrees over the incoming one, or the
  // incoming picture swings in from 90 to 0 over the shown one.
  if (P2 != 0) {
    DrawFullScreen(IncomingPicture, 0xFFFFFFFFu);
    const plat::RECT all{0, 0, ShownPicture.Width, ShownPicture.Height};
    sprites->DrawPartRotatedFactor(0, 0, w, h, all, ShownPicture, degrees, cx, cy, 1, 0, false, White(255 - a));
  } else {
    DrawFullScreen(ShownPicture, 0xFFFFFFFFu);
    const plat::RECT all{0, 0, IncomingPicture.Width, IncomingPicture.Height};
    sprites->DrawPartRotatedFactor(0, 0, w, h, all, IncomingPicture, 90 - degrees, cx, cy, 1, 0, false, White(a));
  }
}

void TEffects::DrawCrossFade() {
  if (TransitionRange == 0) {
    TransitionRange = kFadeRange;
    TransitionStart = FrameTick;
    DrawFullScreen(ShownPicture, 0xFFFFFFFFu);
    return;
  }
  const uint32_t p = Progress();
  if (p >= kFadeRange) {
    FinishTransition();
    return;
  }
  // The order matters: the incoming picture lies opaque underneath while the old one on top grows
  // transparent.
  DrawFullScreen(IncomingPicture, 0xFFFFFFFFu);
  DrawFullScreen(ShownPicture, White(255 - p));
}

// P2 other than 0 fades the shown picture out, 0 fades it in. P1 can end the fade early: with 128
// it stops at the first progress above 128.
void TEffects::DrawFade(int32_t P1, int32_t P2) {
  if (TransitionRange == 0) {
    TransitionRange = kFadeRange;
    TransitionStart = FrameTick;
    if (P2 != 0) DrawFullScreen(ShownPicture, 0xFFFFFFFFu);
    return;
  }
  const uint32_t p = Progress();
  if (p >= kFadeRange || static_cast<int64_t>(p) > P1) {
    // Ends without FinishTransition, because this effect has no incoming picture to take over.
    TransitionState = 0;
    if (P2 == 0) DrawFullScreen(ShownPicture, White(p));
    return;
  }
  DrawFullScreen(ShownPicture, P2 != 0 ? White(255 - p) : White(p));
}
