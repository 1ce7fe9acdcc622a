/*
 * Draws textures as 2-D sprites through one D3DX sprite object that lives from Attach to Detach.
 * The draw methods turn integer positions into a float translation, the scaled ones first get
 * their factors from Scaling, and the result goes to the sprite's own Draw. BeginDraw must come
 * before a group of draws and EndDraw after it. Around a device reset, DeviceLost has to run
 * before and DeviceReset after, since the sprite holds device resources that would block the
 * reset.
 */
#include "framework/u_surface.h"

using namespace plat;

namespace {

constexpr float kPi = 3.14159265358979f;

// The scaling of a source of w x h pixels: factor mode as given, size mode so that the
// sprite covers SX x SY pixels. False when the size mode has nothing to divide by.
bool Scaling(float SX, float SY, float w, float h, bool ScaleIsFactor, D3DXVECTOR2& out) {
  if (ScaleIsFactor) {
    out = {SX, SY};
    return true;
  }
  // An empty source would divide by zero; the callers take false as a reason to draw nothing.
  if (w == 0 || h == 0) return false;
  // A 50 x 20 source that is to cover 100 x 10 pixels gets the factors 2 and 0.5.
  out = {SX / w, SY / h};
  return true;
}

float RectWidth(const RECT& r) { return static_cast<float>(r.right - r.left); }
float RectHeight(const RECT& r) { return static_cast<float>(r.bottom - r.top); }

}  // namespace

TKXSpriteEngine::~TKXSpriteEngine() { Detach(); }

void TKXSpriteEngine::Attach(const DevicePtr& NewDevice) {
  Device = NewDevice;
  if (Failed(D3DXCreateSprite(Device, &Sprite))) Sprite = nullptr;
}

void TKXSpriteEngine::Detach() {
  // The sprite was made on the device, so it is let go first.
  Sprite = nullptr;
  Device = nullptr;
}

void TKXSpriteEngine::DeviceLost() {
  if (Sprite) Sprite->OnLostDevice();
}

void TKXSpriteEngine::DeviceReset() {
  if (Sprite) Sprite->OnResetDevice();
}

void TKXSpriteEngine::BeginDraw() {
  if (Sprite) Sprite->Begin();
}

void TKXSpriteEngine::EndDraw() {
  if (Sprite) Sprite->End();
}

void TKXSpriteEngine::Draw(uint16_t X, uint16_t Y, TKXTexture& Tex, D3DCOLOR Color) {
  if (!Sprite) return;
  D3DXVECTOR2 t{static_cast<float>(X), static_cast<float>(Y)};
  Sprite->Draw(Tex.Texture, nullptr, nullptr, nullptr, 0, &t, Color);
}

void TKXSpriteEngine::DrawScaled(uint16_t X, uint16_t Y, float SX, float SY, TKXTexture& Tex, bool ScaleIsFactor,
                                 D3DCOLOR Color) {
  if (!Sprite) return;
  D3DXVECTOR2 s;
  if (!Scaling(SX, SY, static_cast<float>(Tex.Width), static_cast<float>(Tex.Height), ScaleIsFactor, s)) return;
  D3DXVECTOR2 t{static_cast<float>(X), static_cast<float>(Y)};
  Sprite->Draw(Tex.Texture, nullptr, &s, nullptr, 0, &t, Color);
}

void TKXSpriteEngine::DrawPart(uint16_t X, uint16_t Y, const RECT& SrcRect, TKXTexture& Tex, D3DCOLOR Color) {
  if (!Sprite) return;
  D3DXVECTOR2 t{static_cast<float>(X), static_cast<float>(Y)};
  Sprite->Draw(Tex.Texture, &SrcRect, nullptr, nullptr, 0, &t, Color);
}

void TKXSpriteEngine::DrawPartScaled(uint16_t X, uint16_t Y, float SX, float SY, const RECT& SrcRect,
                                     TKXTexture& Tex, bool ScaleIsFactor, D3DCOLOR Color) {
  if (!Sprite) return;
  D3DXVECTOR2 s;
  if (!Scaling(SX, SY, RectWidth(SrcRect), RectHeight(SrcRect), ScaleIsFactor, s)) return;
  D3DXVECTOR2 t{static_cast<float>(X), static_cast<float>(Y)};
  Sprite->Draw(Tex.Texture, &SrcRect, &s, nullptr, 0, &t, Color);
}

void TKXSpriteEngine::DrawPartRotated(uint16_t X, uint16_t Y, float SX, float SY, const RECT& SrcRect,
                                      TKXTexture& Tex, float Angle, uint16_t CX, uint16_t CY, bool ScaleIsFactor,
                                      D3DCOLOR Color) {
  // Factor 1 leaves the scale as computed; the 0 goes to the parameter that is not read.
  DrawPartRotatedFactor(X, Y, SX, SY, SrcRect, Tex, Angle, CX, CY, 1, 0, ScaleIsFactor, Color);
}

void TKXSpriteEngine::DrawPartRotatedFactor(uint16_t X, uint16_t Y, float SX, float SY, const RECT& SrcRect,
                                            TKXTexture& Tex, float Angle, uint16_t CX, uint16_t CY, int8_t Factor,
                                            int32_t Unused, bool ScaleIsFactor, D3DCOLOR Color) {
  (void)Unused;
  if (!Sprite) return;
  D3DXVECTOR2 s;
  if (!Scaling(SX, SY, RectWidth(SrcRect), RectHeight(SrcRect), ScaleIsFactor, s)) return;
  // Factor multiplies after size mode is resolved: SX 100 over a 50 pixel part gives 2, and Factor
  // 3 makes it 6, so 300 pixels are covered.
  s.x *= static_cast<float>(Factor);
  s.y *= static_cast<float>(Factor);
  D3DXVECTOR2 c{static_cast<float>(CX), static_cast<float>(CY)};
  D3DXVECTOR2 t{static_cast<float>(X), static_cast<float>(Y)};
  // D3DX wants radians, so an Angle of 90 goes in as about -1.571.
  Sprite->Draw(Tex.Texture, &SrcRect, &s, &c, -Angle * kPi / 180, &t, Color);
}
