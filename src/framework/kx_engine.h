// The framework's application object: derives from the scene base, owns the input,
// sprite and font objects and the camera, measures and smooths the frame time, turns
// window messages into the game's procedure callbacks, keeps the mouse pick ray, draws
// the full-screen brightness overlay and offers a few device operations.
#pragma once
#include <cstdint>

#include "framework/u_helperfunctions.h"
#include "framework/u_scene.h"
#include "framework/u_texture.h"
#include "framework/u_typedefs.h"
#include "platform/dx_math.h"

class TKXInputEngine;
class TKXSpriteEngine;
class TSimpleFont;

// Modifier flags of the callbacks, at the bit positions of the class library's shift set.
using TShiftState = uint8_t;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;

// Mouse buttons of the callbacks.
constexpr int32_t mbLeft = 0;
constexpr int32_t mbRight = 1;
constexpr int32_t mbMiddle = 2;

using TNotifyProc = void (*)();
using TCloseRequestProc = void (*)(bool& CanClose);
using TMouseButtonProc = void (*)(int32_t Button, TShiftState Shift, int32_t X, int32_t Y);
using TMouseMoveProc = void (*)(TShiftState Shift, int32_t X, int32_t Y);
using TKeyProc = void (*)(uint16_t Key, TShiftState Shift);

// Decoding of the message parameters (mouse: MK_ flags of wParam; keys: the current key
// state and the context bit 29 of lParam).
TShiftState MouseShiftState(plat::WPARAM wParam);
TShiftState KeyShiftState(plat::LPARAM lParam);

class TKXEngine : public TBasisScene {
 public:
  TKXEngine();
  ~TKXEngine() override;

  plat::Result DoPrepare() override;
  plat::Result DoDeviceCreated() override;
  plat::Result DoDeviceReset() override;
  plat::Result DoUpdate() override;
  plat::Result DoDraw() override;
  plat::Result DoDeviceLost() override;
  plat::Result DoDeviceDestroyed() override;
  plat::Result DoShutdown() override;
  plat::LRESULT DoMessage(plat::HWND Wnd, plat::UINT Msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  plat::Result Start();
  plat::Result RequestQuit();
  // The smoothed time step: 0.9 of the previous FrameDelta plus 0.1 of the measured one.
  float ElapsedSeconds();
  // Counts one call and returns the published frames-per-second count.
  int32_t CountFPS();
  void UpdatePickRay(const plat::POINT& Point);

  plat::Result SetDirectionalLight(const D3DCOLORVALUE& Diffuse, const D3DCOLORVALUE& Ambient,
                                   const D3DCOLORVALUE& Specular, const D3DXVECTOR3& Direction, float Range,
                                   uint32_t Index);
  void SetWorldMatrix(const D3DXMATRIX& M);
  void SetTexture(uint32_t Stage, TKXTexture& Tex);
  void ClearTexture(uint32_t Stage);
  void SetLighting(bool Enabled);
  void EnableSphereMap(uint32_t Stage, const D3DXMATRIX& M, uint8_t Mode);
  void DisableSphereMap(uint32_t Stage);
  void SetBrightness(int32_t Level);
  void DrawBrightness();

  // Fields after the inherited ones, in declaration order.
  double SecondsPerTick = 0;
  int64_t LastCount = 0;
  uint8_t HasPerformanceCounter = 0;
  int32_t FpsValue = 0;
  int32_t FpsFrames = 0;
  float FpsTime = 0;
  TScreenVertex OverlayVertices[4]{};
  plat::VertexBufferPtr OverlayBuffer;
  uint8_t OverlayReady = 0;
  TKXInputEngine* InputEngine = nullptr;
  TKXSpriteEngine* SpriteEngine = nullptr;
  TSimpleFont* Font = nullptr;
  float FrameDelta = 0;
  float TotalTime = 0;
  D3DMATERIAL8 Material{};
  D3DXMATRIX WorldMatrix{};
  D3DCOLOR ClearColor = 0;
  TPickRay PickRay{};
  int32_t Brightness = 0;

  TNotifyProc OnWindowCreate = nullptr;
  TNotifyProc OnShutdown = nullptr;
  TCloseRequestProc OnCloseRequest = nullptr;
  TNotifyProc OnDrawFrame = nullptr;
  TNotifyProc OnDeviceCreated = nullptr;
  TNotifyProc OnDeviceReset = nullptr;
  TNotifyProc OnDeviceLost = nullptr;
  TMouseButtonProc OnMouseDown = nullptr;
  TMouseMoveProc OnMouseMove = nullptr;
  TMouseButtonProc OnMouseUp = nullptr;
  TKeyProc OnKeyDown = nullptr;
  TKeyProc OnKeyUp = nullptr;

 private:
  int64_t ReadCounter() const;
};

// The one engine of the program, created by the main program.
inline TKXEngine* Engine = nullptr;
