#include "framework/u_input.h"

using namespace plat;

TKXInputEngine::TKXInputEngine(HWND Wnd) : Window(Wnd) {
  Result r = OpenDirectInput();
  if (Succeeded(r)) r = OpenKeyboard();
  if (Succeeded(r)) r = OpenMouse();
  if (Succeeded(r)) {
    WheelFactor = 1.0f;
    Ready = 1;
  }
}

Result TKXInputEngine::OpenDirectInput() { return plat::DirectInput::Create(DirectInput); }

Result TKXInputEngine::OpenKeyboard() {
  Result r = DirectInput->CreateDevice(InputDeviceKind::Keyboard, Keyboard);
  if (Succeeded(r)) r = Keyboard->SetCooperativeLevel(Window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  if (Succeeded(r)) r = Keyboard->Acquire();
  return r;
}

Result TKXInputEngine::OpenMouse() {
  Result r = DirectInput->CreateDevice(InputDeviceKind::Mouse, Mouse);
  if (Succeeded(r)) r = Mouse->SetCooperativeLevel(Window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  if (Succeeded(r)) r = Mouse->Acquire();
  uint32_t caps = 0;
  if (Succeeded(r)) r = Mouse->GetCapabilities(&caps);
  if (Succeeded(r) && !(caps & DIDC_ATTACHED)) r = E_FAIL;
  return r;
}

// One read. After lost input: one re-acquire and a second read; *retried tells that the
// result is theirs. A failed read leaves the destination as it was.
Result TKXInputEngine::ReadDevice(InputDevice& device, uint32_t size, void* data, bool* retried) {
  *retried = false;
  Result r = device.GetDeviceState(size, data);
  if (r == DIERR_INPUTLOST) {
    *retried = true;
    r = device.Acquire();
    if (Failed(r)) return r;
    r = device.GetDeviceState(size, data);
  }
  return r;
}

Result TKXInputEngine::Update() {
  if (!Ready) return E_FAIL;
  bool retried = false;
  // A failed re-acquire or second read ends the update; any other keyboard failure is
  // passed over and the old key state stays.
  const Result k = ReadDevice(*Keyboard, sizeof KeyState, KeyState, &retried);
  if (Failed(k) && retried) return k;
  return ReadDevice(*Mouse, sizeof MouseState, &MouseState, &retried);
}

bool TKXInputEngine::KeyDown(int Key) const {
  if (!Ready || Key < 0 || Key > 255) return false;
  return (KeyState[Key] & 0x80) != 0;
}

bool TKXInputEngine::MouseButtonDown(int Button) const {
  if (!Ready || Button < 0 || Button > 7) return false;
  return (MouseState.rgbButtons[Button] & 0x80) != 0;
}

float TKXInputEngine::WheelDelta() const { return static_cast<float>(MouseState.lZ) * WheelFactor; }

void TKXInputEngine::Close() {
  Ready = 0;
  if (Keyboard) {
    Keyboard->Unacquire();
    Keyboard.reset();
  }
  if (Mouse) {
    Mouse->Unacquire();
    Mouse.reset();
  }
  DirectInput.reset();
}
