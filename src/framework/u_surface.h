// 2-D sprites: textures drawn at pixel positions, whole or as a source rectangle,
// scaled and rotated, through the layer's sprite object. Callers bracket a group of
// draws with BeginDraw and EndDraw; every draw does nothing while there is no sprite.
#pragma once
#include <cstdint>

#include "framework/u_texture.h"
#include "platform/dx_sprite.h"

class TKXSpriteEngine {
 public:
  TKXSpriteEngine() = default;
  ~TKXSpriteEngine();
  TKXSpriteEngine(const TKXSpriteEngine&) = delete;
  TKXSpriteEngine& operator=(const TKXSpriteEngine&) = delete;

  // Keeps the device and makes the sprite; on failure Sprite stays empty.
  void Attach(const plat::DevicePtr& Device);
  void Detach();
  void DeviceLost();
  void DeviceReset();
  void BeginDraw();
  void EndDraw();

  // X, Y: the sprite's top-left corner in screen pixels. Color modulates the texture,
  // alpha included. ScaleIsFactor False: SX, SY are the size to cover in pixels.
  void Draw(uint16_t X, uint16_t Y, TKXTexture& Tex, D3DCOLOR Color);
  void DrawScaled(uint16_t X, uint16_t Y, float SX, float SY, TKXTexture& Tex, bool ScaleIsFactor, D3DCOLOR Color);
  void DrawPart(uint16_t X, uint16_t Y, const plat::RECT& SrcRect, TKXTexture& Tex, D3DCOLOR Color);
  void DrawPartScaled(uint16_t X, uint16_t Y, float SX, float SY, const plat::RECT& SrcRect, TKXTexture& Tex,
                      bool ScaleIsFactor, D3DCOLOR Color);
  // Turned by -Angle degrees (clockwise on screen for positive angles) about (CX, CY),
  // given in pixels of the scaled part relative to its top-left corner.
  void DrawPartRotated(uint16_t X, uint16_t Y, float SX, float SY, const plat::RECT& SrcRect, TKXTexture& Tex,
                       float Angle, uint16_t CX, uint16_t CY, bool ScaleIsFactor, D3DCOLOR Color);
  // As DrawPartRotated with both scale components multiplied by Factor; Unused is not read.
  void DrawPartRotatedFactor(uint16_t X, uint16_t Y, float SX, float SY, const plat::RECT& SrcRect,
                             TKXTexture& Tex, float Angle, uint16_t CX, uint16_t CY, int8_t Factor, int32_t Unused,
                             bool ScaleIsFactor, D3DCOLOR Color);

  plat::SpritePtr Sprite;
  plat::DevicePtr Device;
};
