// Full-screen picture transitions: the next picture of the folder GRAPHICS comes in over
// the shown one by a roll (1), a swing (2) or a cross-fade (3); a fade (4) fades the shown
// picture alone. The frame routines read the state and call DrawTransition every frame
// while one runs.
#pragma once
#include <cstdint>
#include <string>

#include "framework/u_texture.h"

class TEffects {
 public:
  TEffects() = default;
  // Loads GRAPHICS\Name into IncomingPicture (DEFAULT.ZQG when it is missing) and starts
  // Effect over Duration ms; effect 0 takes the picture at once, effect 4 loads nothing.
  // The same picture again without Force, or a missing one while DEFAULT is current,
  // changes nothing (the running state stays). Tag is kept in Tag either way.
  void StartTransition(const std::string& Name, uint8_t Effect, uint32_t Duration, uint8_t Tag, bool Force);
  // The texture of the picture file Path made ahead off the device (from the file as the
  // loader reads it, one level: plat::D3DXCreateDetachedTextureFromPicture), for the next
  // load of the incoming picture to take in place of reading Path; a load of another
  // file drops it.
  void OfferPicture(const std::string& Path, const plat::TexturePtr& Texture, const plat::D3DXIMAGE_INFO& Info);
  // One frame of the running effect. Swing: P1 pivot corner (0 top-left, 1 bottom-left,
  // 2 top-right, else bottom-right), P2 set = the old picture swings away, P3 set = fade.
  // Fade: P1 limit of the progress, P2 set = fade out.
  void DrawTransition(int32_t P1, int32_t P2, int32_t P3);
  // The incoming picture becomes the shown one (when a transition runs).
  void FinishTransition();

  uint8_t Tag = 0;  // callers play sound slot Tag + 1 with the transition

 private:
  uint32_t Progress() const;
  void DrawRoll();
  void DrawSwing(int32_t P1, int32_t P2, int32_t P3);
  void DrawCrossFade();
  void DrawFade(int32_t P1, int32_t P2);
};

inline TEffects* Effects = nullptr;

// The transition state: 0 none, 1 roll, 2 swing, 3 cross-fade, 4 fade running.
inline uint8_t TransitionState = 0;
inline uint32_t TransitionStart = 0;  // FrameTick at the effect's first frame
inline uint32_t TransitionTime = 0;   // duration, ms
inline uint32_t TransitionRange = 0;  // progress units; 0 until the first frame

// Draws a picture over the whole back buffer in Colour (the sprite batch is open).
void DrawFullScreen(TKXTexture& Picture, uint32_t Colour);
