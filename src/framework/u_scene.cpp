/*
 * Creates the window and the Direct3D device, runs the message and frame loop and carries the
 * scene through mode changes, lost devices and shutdown. Startup picks a device from the
 * enumerated ones, makes the window and calls OpenDevice; Execute then handles messages and calls
 * StepFrame when none is waiting. DoDeviceCreated and DoDeviceReset run once a device is there,
 * DoDeviceLost and DoDeviceDestroyed before it is released. Active follows the window's state and
 * Ready tells whether frames may be drawn; the loop draws only while both are set.
 */
#include "framework/u_scene.h"

using namespace plat;

namespace {

// The window procedure is a plain function and finds its scene through this pointer; the scene
// built last receives the messages.
TBasisScene* theScene = nullptr;

constexpr const char* SceneClassName = "Halvorn Window";

int32_t RectWidth(const RECT& r) { return r.right - r.left; }
int32_t RectHeight(const RECT& r) { return r.bottom - r.top; }


}  // namespace

TBasisScene* ActiveScene() { return theScene; }

LRESULT SceneWindowProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (theScene) return theScene->WindowMessage(Wnd, Msg, wParam, lParam);
  return DefWindowProc(Wnd, Msg, wParam, lParam);
}

TBasisScene::TBasisScene() { theScene = this; }

TBasisScene::~TBasisScene() {
  // The window procedure must not reach a half-destroyed scene.
  if (theScene == this) theScene = nullptr;
  // The device goes before the interface that made it and before the window it draws into. No
  // hooks are called here, so Shutdown has to run earlier if DoDeviceLost and DoDeviceDestroyed
  // have something to release.
  Device = nullptr;
  Direct3D = nullptr;
  if (Window && IsWindow(Window)) DestroyWindow(Window);
  Window = nullptr;
}

Result TBasisScene::DoAdvance(uint32_t) { return S_OK; }
Result TBasisScene::DoPrepare() { return S_OK; }
Result TBasisScene::DoDeviceCreated() { return S_OK; }
Result TBasisScene::DoDeviceReset() { return S_OK; }
Result TBasisScene::DoUpdate() { return S_OK; }
Result TBasisScene::DoDraw() { return S_OK; }
Result TBasisScene::DoDeviceLost() { return S_OK; }
Result TBasisScene::DoDeviceDestroyed() { return S_OK; }
Result TBasisScene::DoShutdown() { return S_OK; }
// Nonzero lets WindowMessage go on to DefWindowProc; 0 means the message has been dealt with.
LRESULT TBasisScene::DoMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }

TD3DAdapterInfo& TBasisScene::CurrentAdapterInfo() {
  // An index outside the array falls back to the first record, so callers always get a valid
  // reference.
  int32_t a = GraphicSystem.CurrentAdapter;
  if (a < 0 || a >= MaxAdapters) a = 0;
  return GraphicSystem.Adapters[a];
}

TD3DDeviceInfo& TBasisScene::CurrentDeviceInfo() {
  TD3DAdapterInfo& adapter = CurrentAdapterInfo();
  int32_t d = adapter.CurrentDevice;
  if (d < 0 || d >= MaxDevicesPerAdapter) d = 0;
  return adapter.Devices[d];
}

namespace {

const TDisplayModeEntry& CurrentModeOf(const TD3DDeviceInfo& device) {
  // Stands in when the device has no valid current mode: callers then read zeros for size, format
  // and flags. It is static because a reference to it is returned.
  static const TDisplayModeEntry none{};
  int32_t m = device.CurrentMode;
  if (m < 0 || m >= device.ModeCount || m >= MaxModesPerDevice) return none;
  return device.Modes[m];
}

}  // namespace

Result TBasisScene::Startup(HINSTANCE Instance) {
  Direct3D = Direct3DCreate8(220);
  if (!Direct3D) return E_FAIL;

  Result r = EnumerateGraphics(Direct3D, MinDepthBits, MinStencilBits, GraphicSystem);
  if (Failed(r)) {
    Direct3D = nullptr;
    return r;
  }

  // The last adapter with a fitting device wins; within an adapter the first device.
  bool selected = false;
  for (int32_t i = 0; i < GraphicSystem.AdapterCount; ++i) {
    TD3DAdapterInfo& adapter = GraphicSystem.Adapters[i];
    for (int32_t j = 0; j < adapter.DeviceCount; ++j) {
      TD3DDeviceInfo& device = adapter.Devices[j];
      int32_t m = FindMode(device, Width, Height, Bpp);
      if (Fullscreen) {
        // Full screen needs an exact match of size and colour depth. The break leaves only the
        // inner loop, so later adapters are still looked at.
        if (m >= 0) {
          GraphicSystem.CurrentAdapter = i;
          adapter.CurrentDevice = j;
          device.CurrentMode = m;
          device.Windowed = 0;
          Windowed = 0;
          selected = true;
          break;
        }
      } else if (device.CanRenderWindowed) {
        GraphicSystem.CurrentAdapter = i;
        adapter.CurrentDevice = j;
        // A window needs no matching mode. Without one the mode chosen by the enumeration stays,
        // and OpenDevice takes its behaviour flags and depth format.
        if (m >= 0) device.CurrentMode = m;
        device.Windowed = 1;
        Windowed = 1;
        selected = true;
        break;
      }
    }
  }
  if (!selected) {
    Direct3D = nullptr;
    return E_FAIL;
  }

  // A window left from an earlier Startup is used again.
  if (!Window) {
    WNDCLASS wc{};
    wc.style = 0;
    wc.lpfnWndProc = SceneWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = Instance;
    wc.hIcon = LoadIcon(Instance, "KX_ICON");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = 1;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = SceneClassName;
    RegisterClass(&wc);  // a second scene in one process finds the class registered
    Style = SceneWindowStyle;
    RECT outer{0, 0, Width, Height};
    // Enlarges the rectangle by the frame, so that the client area, not the whole window, measures
    // Width x Height.
    AdjustWindowRect(&outer, Style, false);
    Window = CreateWindow(SceneClassName, Caption.c_str(), Style, WindowX, WindowY, RectWidth(outer),
                          RectHeight(outer), nullptr, nullptr, Instance, nullptr);
    if (!Window) {
      Direct3D = nullptr;
      return E_FAIL;
    }
  }

  if (!CursorVisible) ShowCursor(false);

  Protokoll.SetWindow(Window);
  // Read back from the window, because ApplyWindowStyle later restores this value. OpenDevice
  // needs both rectangles for a windowed back buffer and for placing the window.
  Style = static_cast<DWORD>(GetWindowLong(Window, GWL_STYLE));
  GetWindowRect(Window, &WindowRect);
  GetClientRect(Window, &ClientRect);

  // Runs with the window in place but before any device exists.
  r = DoPrepare();
  if (Failed(r)) {
    Direct3D = nullptr;
    return r;
  }
  r = OpenDevice();
  if (Failed(r)) {
    Direct3D = nullptr;
    return r;
  }
  // Set last, so that no frame is stepped before the device and its resources are complete.
  Ready = 1;
  return S_OK;
}

Result TBasisScene::OpenDevice() {
  if (!Direct3D) return E_FAIL;
  TD3DAdapterInfo& adapter = CurrentAdapterInfo();
  TD3DDeviceInfo& device = CurrentDeviceInfo();
  const TDisplayModeEntry& mode = CurrentModeOf(device);

  ApplyWindowStyle();

  PresentParams = D3DPRESENT_PARAMETERS{};
  PresentParams.Windowed = device.Windowed ? 1 : 0;
  PresentParams.BackBufferCount = 1;
  PresentParams.MultiSampleType = device.MultiSampleType;
  PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  PresentParams.EnableAutoDepthStencil = 1;
  PresentParams.AutoDepthStencilFormat = mode.DepthStencilFormat;
  PresentParams.hDeviceWindow = Window;
  // In a window the back buffer takes the client area's size and the desktop's format; in full
  // screen it takes both from the chosen mode.
  if (Windowed) {
    PresentParams.BackBufferWidth = static_cast<uint32_t>(RectWidth(ClientRect));
    PresentParams.BackBufferHeight = static_cast<uint32_t>(RectHeight(ClientRect));
    PresentParams.BackBufferFormat = adapter.DesktopMode.Format;
  } else {
    PresentParams.BackBufferWidth = static_cast<uint32_t>(mode.Width);
    PresentParams.BackBufferHeight = static_cast<uint32_t>(mode.Height);
    PresentParams.BackBufferFormat = mode.Format;
  }

  // Refuses a null reference device, which would accept calls but draw nothing.
  if (device.Caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE) return E_FAIL;

  uint32_t flags = mode.BehaviorFlags;
  if (PreserveFPU) flags |= D3DCREATE_FPU_PRESERVE;
  Device = nullptr;
  Result r = Direct3D->CreateDevice(static_cast<uint32_t>(GraphicSystem.CurrentAdapter), device.DeviceType, Window,
                                    flags, &PresentParams, &Device);
  // Success without a device counts as failure too, so the code below can rely on Device.
  if (Failed(r) || !Device) {
    Device = nullptr;
    return Failed(r) ? r : E_FAIL;
  }

  if (Windowed)
    SetWindowPos(Window, HWND_NOTOPMOST, WindowRect.left, WindowRect.top, RectWidth(WindowRect),
                 RectHeight(WindowRect), SWP_SHOWWINDOW);
  Device->GetDeviceCaps(&DeviceCaps);
  Device->GetBackBufferDesc(0, D3DBACKBUFFER_TYPE_MONO, &BackBufferDesc);

  r = DoDeviceCreated();
  if (Succeeded(r)) r = DoDeviceReset();
  if (Succeeded(r)) {
    Active = 1;
    return S_OK;
  }
  // Both hooks run whichever of the two calls above failed, so they have to cope with resources
  // that were never made.
  DoDeviceLost();
  DoDeviceDestroyed();
  Device = nullptr;
  return r;
}

// Uses PresentParams as it stands, so callers change it first. Direct3D refuses a reset while
// resources in default memory are still held, so DoDeviceLost has to release them and
// DoDeviceReset makes them again. After a failed Reset they stay released.
Result TBasisScene::ResetDevice() {
  if (!Device) return E_FAIL;
  Result r = DoDeviceLost();
  if (Failed(r)) return r;
  r = Device->Reset(&PresentParams);
  if (Failed(r)) return r;
  Device->GetBackBufferDesc(0, D3DBACKBUFFER_TYPE_MONO, &BackBufferDesc);
  return DoDeviceReset();
}

Result TBasisScene::StepFrame() {
  if (!Device) return E_FAIL;
  Result r = Device->TestCooperativeLevel();
  if (Succeeded(r)) {
    r = DoUpdate();
    if (Failed(r)) return r;
    r = DoDraw();
    if (Failed(r)) return r;
    // The result is not needed: a device lost during Present is noticed by TestCooperativeLevel in
    // the next frame.
    Device->Present(nullptr, nullptr, nullptr, nullptr);
    return S_OK;
  }
  if (r == D3DERR_DEVICELOST) return S_OK;  // wait: the test repeats in the next idle pass
  if (r == D3DERR_DEVICENOTRESET) {
    // The desktop's format may have changed while the device was lost, and a windowed back buffer
    // has to match it.
    if (Windowed && Direct3D) {
      TD3DAdapterInfo& adapter = CurrentAdapterInfo();
      Direct3D->GetAdapterDisplayMode(static_cast<uint32_t>(GraphicSystem.CurrentAdapter), &adapter.DesktopMode);
      PresentParams.BackBufferFormat = adapter.DesktopMode.Format;
    }
    r = ResetDevice();
    // A device that cannot be reset draws nothing more: the loop waits for messages.
    if (Failed(r)) Ready = 0;
    return r;
  }
  return r;
}

int TBasisScene::Execute() {
  // No accelerator table exists, so nothing is ever translated by it.
  HACCEL accelerators = LoadAccelerators(nullptr, 113);
  MSG msg{};
  // Gives the loop condition a defined value when no message is waiting yet.
  msg.message = WM_NULL;
  PeekMessage(&msg, Window, 0, 0, PM_NOREMOVE);
  while (msg.message != WM_QUIT) {
    bool taken;
    // One message is taken in each pass and a frame is stepped only when none was waiting, so
    // input is handled before drawing.
    if (Active && Ready) {
      taken = PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    } else {
      // Nothing to draw (inactive, or a device that could not be reset): block until a
      // message arrives instead of spinning; false means WM_QUIT, which ends the loop.
      taken = GetMessage(&msg, nullptr, 0, 0) || msg.message == WM_QUIT;
    }
    if (taken) {
      if (msg.message != WM_QUIT && !TranslateAccelerator(Window, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    } else if (Ready) {
      // A frame that fails asks the window to close; a device that is merely lost returns S_OK and
      // does not get here.
      if (Failed(StepFrame())) SendMessage(Window, WM_CLOSE, 0, 0);
    }
    if (QuitRequested) {
      // Ends the loop after this pass, whatever message was taken last.
      msg.message = WM_QUIT;
      Shutdown();
    }
  }
  return static_cast<int>(msg.wParam);
}

void TBasisScene::Shutdown() {
  Active = 0;
  Ready = 0;
  // A second call finds no device and runs only DoShutdown again.
  if (Device) {
    DoDeviceLost();
    DoDeviceDestroyed();
    Device = nullptr;
    Direct3D = nullptr;
  }
  DoShutdown();
}

Result TBasisScene::ChangeMode(int32_t NewWidth, int32_t NewHeight, int32_t NewBpp, bool NewFullscreen) {
  if (!Device) return E_FAIL;
  TD3DAdapterInfo& adapter = CurrentAdapterInfo();
  TD3DDeviceInfo& device = CurrentDeviceInfo();
  // Everything that can be refused is tested before the scene's fields change, so E_FAIL from
  // these tests leaves the running mode as it was. A window may have a size that is in no mode
  // list.
  int32_t m = FindMode(device, NewWidth, NewHeight, NewBpp);
  if (NewFullscreen) {
    if (m < 0) return E_FAIL;
    device.CurrentMode = m;
    device.Windowed = 0;
  } else {
    if (!device.CanRenderWindowed) return E_FAIL;
    device.Windowed = 1;
  }

  // Stays 0 if the reset below fails, and Execute then waits for messages instead of drawing.
  Ready = 0;
  Windowed = NewFullscreen ? 0 : 1;
  device.Windowed = Windowed;
  Width = NewWidth;
  Height = NewHeight;
  Bpp = NewBpp;
  Fullscreen = NewFullscreen ? 1 : 0;
  // For a window this is still the mode that was current before; only its depth format is used
  // then.
  const TDisplayModeEntry& mode = CurrentModeOf(device);
  PresentParams.Windowed = device.Windowed ? 1 : 0;
  PresentParams.MultiSampleType = device.MultiSampleType;
  PresentParams.AutoDepthStencilFormat = mode.DepthStencilFormat;
  PresentParams.hDeviceWindow = Window;
  if (Windowed) {
    // Starts as the client area and grows by the frame: 640x480 at 100,50 begins as 100,50,740,530
    // before AdjustWindowRect widens it.
    WindowRect = RECT{WindowX, WindowY, WindowX + Width, WindowY + Height};
    ClientRect = RECT{0, 0, Width, Height};
    AdjustWindowRect(&WindowRect, Style, false);
    PresentParams.BackBufferWidth = static_cast<uint32_t>(Width);
    PresentParams.BackBufferHeight = static_cast<uint32_t>(Height);
    PresentParams.BackBufferFormat = adapter.DesktopMode.Format;
  } else {
    PresentParams.BackBufferWidth = static_cast<uint32_t>(mode.Width);
    PresentParams.BackBufferHeight = static_cast<uint32_t>(mode.Height);
    PresentParams.BackBufferFormat = mode.Format;
  }

  Result r = ResetDevice();
  if (Failed(r)) return r;

  // Style and position change only after the reset has succeeded.
  ApplyWindowStyle();
  if (Windowed)
    SetWindowPos(Window, HWND_NOTOPMOST, WindowRect.left, WindowRect.top, RectWidth(WindowRect),
                 RectHeight(WindowRect), SWP_SHOWWINDOW);
  Ready = 1;
  return S_OK;
}

Result TBasisScene::ApplyWindowStyle() {
  // Style itself is never overwritten with the full-screen style, so a return to windowed mode
  // gets the old frame back.
  if (Window) SetWindowLong(Window, GWL_STYLE, static_cast<int32_t>(Windowed ? Style : SceneFullscreenStyle));
  return S_OK;
}

// Cases that break go on to DoMessage and then perhaps DefWindowProc; cases that return keep the
// message from both.
LRESULT TBasisScene::WindowMessage(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_SIZE:
      Active = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? 0 : 1;
      break;
    case WM_PAINT:
      // While Ready is 0 the loop steps no frames, so the window's content is redrawn from here.
      if (Device && !Ready && Windowed) {
        DoDraw();
        Device->Present(nullptr, nullptr, nullptr, nullptr);
      }
      break;
    case WM_ACTIVATEAPP:
      Active = static_cast<uint8_t>(wParam & 0xFF);
      break;
    case WM_SETCURSOR:
      // Hides the pointer over a full-screen picture; returning 1 keeps the default handling from
      // setting it again.
      if (Active == 1 && Ready == 1 && !Windowed) {
        SetCursor(nullptr);
        return 1;
      }
      break;
    case WM_GETMINMAXINFO:
      if (lParam) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The smallest size a user can drag the window to.
        info->ptMinTrackSize.x = 100;
        info->ptMinTrackSize.y = 100;
      }
      break;
    case WM_SYSCOMMAND:
      // In full screen these commands would move or resize the window, open its menu or switch off
      // the monitor, so they are swallowed.
      if (!Windowed && (wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_MAXIMIZE || wParam == SC_KEYMENU ||
                        wParam == SC_MONITORPOWER))
        return 1;
      break;
    case WM_EXITSIZEMOVE:
      // Waits for the end of the drag, so that the device is reset once and not at every step of
      // the mouse.
      if (Active && Windowed) {
        RECT oldClient = ClientRect;
        GetWindowRect(Window, &WindowRect);
        GetClientRect(Window, &ClientRect);
        // A window that was only moved keeps its client size; the new rectangles are stored but no
        // reset is needed.
        if (RectWidth(oldClient) != RectWidth(ClientRect) || RectHeight(oldClient) != RectHeight(ClientRect)) {
          Ready = 0;
          PresentParams.BackBufferWidth = static_cast<uint32_t>(RectWidth(ClientRect));
          PresentParams.BackBufferHeight = static_cast<uint32_t>(RectHeight(ClientRect));
          // On failure Ready stays 0 and drawing in the loop stops; the error is logged and the
          // message ends here.
          if (Failed(ResetDevice())) {
            Protokoll.WriteError(static_cast<int32_t>(0x8200000Cu), 0);
            return 0;
          }
          Ready = 1;
        }
      }
      break;
    default:
      break;
  }
  if (DoMessage(Wnd, Msg, wParam, lParam) != 0) return DefWindowProc(Wnd, Msg, wParam, lParam);
  return 0;
}
