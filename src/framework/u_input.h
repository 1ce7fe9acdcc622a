// TKXInputEngine: keyboard and mouse polled once per frame. Update takes a snapshot; the
// queries answer from that snapshot until the next Update.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/input.h"
#include "platform/result_codes.h"
#include "platform/window.h"

class TKXInputEngine {
 public:
  // Opens DirectInput, the keyboard and the mouse; Ready stays 0 unless all three open.
  explicit TKXInputEngine(plat::HWND Wnd);
  plat::Result Update();
  bool KeyDown(int Key) const;            // Key: DirectInput key code 0..255
  bool MouseButtonDown(int Button) const;  // 0 left, 1 right, 2 middle .. 7
  float WheelDelta() const;               // wheel movement of the last update times WheelFactor
  void Close();

  uint8_t Ready = 0;
  plat::HWND Window = nullptr;
  std::unique_ptr<plat::DirectInput> DirectInput;
  std::unique_ptr<plat::InputDevice> Keyboard;
  std::unique_ptr<plat::InputDevice> Mouse;
  uint8_t KeyState[256] = {};
  plat::DIMOUSESTATE2 MouseState = {};
  float WheelFactor = 0.0f;

 private:
  plat::Result OpenDirectInput();
  plat::Result OpenKeyboard();
  plat::Result OpenMouse();
  static plat::Result ReadDevice(plat::InputDevice& device, uint32_t size, void* data, bool* retried);
};
