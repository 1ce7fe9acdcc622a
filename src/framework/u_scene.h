// The scene base of the framework's application object: the one window and the one
// device, the choice of adapter, device and display mode, device creation, loss and
// reset, display-mode changes, and the program's message and frame loop. Everything
// specific happens in the virtual Do* operations that the engine overrides.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/u_error.h"
#include "framework/u_resolution.h"
#include "platform/d3d.h"
#include "platform/result_codes.h"
#include "platform/window.h"

class TBasisScene {
 public:
  TBasisScene();
  virtual ~TBasisScene();
  TBasisScene(const TBasisScene&) = delete;
  TBasisScene& operator=(const TBasisScene&) = delete;

  // The virtual operations, in their table order; the base versions do nothing.
  virtual plat::Result DoAdvance(uint32_t Value);
  virtual plat::Result DoPrepare();
  virtual plat::Result DoDeviceCreated();
  virtual plat::Result DoDeviceReset();
  virtual plat::Result DoUpdate();
  virtual plat::Result DoDraw();
  virtual plat::Result DoDeviceLost();
  virtual plat::Result DoDeviceDestroyed();
  virtual plat::Result DoShutdown();
  // Non-zero lets the default window procedure run.
  virtual plat::LRESULT DoMessage(plat::HWND Wnd, plat::UINT Msg, plat::WPARAM wParam, plat::LPARAM lParam);
  // The run loop; returns the quit message's wParam.
  virtual int Execute();

  plat::Result Startup(plat::HINSTANCE Instance);
  plat::Result ChangeMode(int32_t NewWidth, int32_t NewHeight, int32_t NewBpp, bool NewFullscreen);
  void Shutdown();

  plat::Result OpenDevice();
  plat::Result ResetDevice();
  plat::Result StepFrame();
  plat::Result ApplyWindowStyle();
  plat::LRESULT WindowMessage(plat::HWND Wnd, plat::UINT Msg, plat::WPARAM wParam, plat::LPARAM lParam);

  // Fields, in their declaration order.
  plat::DWORD Style = 0;
  plat::RECT WindowRect{};
  plat::RECT ClientRect{};
  TGraphicSystem GraphicSystem{};
  uint8_t Windowed = 0;
  uint8_t Active = 0;
  uint8_t Ready = 0;
  TProtokoll Protokoll;
  D3DPRESENT_PARAMETERS PresentParams{};
  plat::HWND Window = nullptr;
  plat::Direct3DPtr Direct3D;
  plat::DevicePtr Device;
  D3DCAPS8 DeviceCaps{};
  D3DSURFACE_DESC BackBufferDesc{};
  std::string Caption = "Halvorn Framework";
  uint8_t CursorVisible = 1;
  int32_t MinDepthBits = 16;
  int32_t MinStencilBits = 0;
  int32_t Width = 640;
  int32_t Height = 480;
  int32_t WindowX = 100;
  int32_t WindowY = 100;
  int32_t Bpp = 16;
  uint8_t Fullscreen = 0;
  uint8_t PreserveFPU = 0;
  uint8_t ShowDialog = 0;  // the resolution dialog is never offered here
  uint8_t QuitRequested = 0;

  // The adapter and device in use (indices out of range count as 0).
  TD3DAdapterInfo& CurrentAdapterInfo();
  TD3DDeviceInfo& CurrentDeviceInfo();
};

// The registered window procedure: passes every message to the one scene.
plat::LRESULT SceneWindowProc(plat::HWND Wnd, plat::UINT Msg, plat::WPARAM wParam, plat::LPARAM lParam);

// The scene the window procedure serves (the last one created and still alive).
TBasisScene* ActiveScene();

// Style of the window in windowed mode (visible, caption, system menu) and full screen
// (pop-up, visible, system menu).
constexpr plat::DWORD SceneWindowStyle = 0x10C80000;
constexpr plat::DWORD SceneFullscreenStyle = 0x90080000;
