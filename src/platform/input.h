// Stands in for DirectInput 8's system keyboard and mouse. The window's message pump hands
// every SDL event to this layer (InstallInputHook); the layer keeps the live state (keys by
// DirectInput key code from a fixed SDL scancode table, mouse buttons 0 left, 1 right,
// 2 middle, 3 and 4 the side buttons, relative motion, the wheel in DirectInput units of
// 120 per notch), and a device's GetDeviceState takes a snapshot of it. A key pressed and
// released between two snapshots is not seen. Motion and wheel are the movement since the
// device's previous snapshot.
// Not done: joysticks, buffered data, exclusive access, force feedback.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/result_codes.h"
#include "platform/window.h"

namespace plat {

// DirectInput key codes (scan code set 1 numbering).
enum : uint8_t {
  DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05, DIK_5 = 0x06, DIK_6 = 0x07,
  DIK_7 = 0x08, DIK_8 = 0x09, DIK_9 = 0x0A, DIK_0 = 0x0B, DIK_MINUS = 0x0C, DIK_EQUALS = 0x0D, DIK_BACK = 0x0E,
  DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12, DIK_R = 0x13, DIK_T = 0x14, DIK_Y = 0x15,
  DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18, DIK_P = 0x19, DIK_LBRACKET = 0x1A, DIK_RBRACKET = 0x1B,
  DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D, DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20, DIK_F = 0x21, DIK_G = 0x22,
  DIK_H = 0x23, DIK_J = 0x24, DIK_K = 0x25, DIK_L = 0x26, DIK_SEMICOLON = 0x27, DIK_APOSTROPHE = 0x28,
  DIK_GRAVE = 0x29, DIK_LSHIFT = 0x2A, DIK_BACKSLASH = 0x2B, DIK_Z = 0x2C, DIK_X = 0x2D, DIK_C = 0x2E,
  DIK_V = 0x2F, DIK_B = 0x30, DIK_N = 0x31, DIK_M = 0x32, DIK_COMMA = 0x33, DIK_PERIOD = 0x34, DIK_SLASH = 0x35,
  DIK_RSHIFT = 0x36, DIK_MULTIPLY = 0x37, DIK_LMENU = 0x38, DIK_SPACE = 0x39, DIK_CAPITAL = 0x3A,
  DIK_F1 = 0x3B, DIK_F2 = 0x3C, DIK_F3 = 0x3D, DIK_F4 = 0x3E, DIK_F5 = 0x3F, DIK_F6 = 0x40, DIK_F7 = 0x41,
  DIK_F8 = 0x42, DIK_F9 = 0x43, DIK_F10 = 0x44, DIK_NUMLOCK = 0x45, DIK_SCROLL = 0x46, DIK_NUMPAD7 = 0x47,
  DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49, DIK_SUBTRACT = 0x4A, DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C,
  DIK_NUMPAD6 = 0x4D, DIK_ADD = 0x4E, DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51,
  DIK_NUMPAD0 = 0x52, DIK_DECIMAL = 0x53, DIK_OEM_102 = 0x56, DIK_F11 = 0x57, DIK_F12 = 0x58,
  DIK_F13 = 0x64, DIK_F14 = 0x65, DIK_F15 = 0x66, DIK_KANA = 0x70, DIK_ABNT_C1 = 0x73, DIK_CONVERT = 0x79,
  DIK_NOCONVERT = 0x7B, DIK_YEN = 0x7D, DIK_ABNT_C2 = 0x7E, DIK_NUMPADEQUALS = 0x8D, DIK_PREVTRACK = 0x90,
  DIK_KANJI = 0x94, DIK_STOP = 0x95, DIK_NEXTTRACK = 0x99, DIK_NUMPADENTER = 0x9C, DIK_RCONTROL = 0x9D,
  DIK_MUTE = 0xA0, DIK_CALCULATOR = 0xA1, DIK_PLAYPAUSE = 0xA2, DIK_MEDIASTOP = 0xA4, DIK_VOLUMEDOWN = 0xAE,
  DIK_VOLUMEUP = 0xB0, DIK_WEBHOME = 0xB2, DIK_NUMPADCOMMA = 0xB3, DIK_DIVIDE = 0xB5, DIK_SYSRQ = 0xB7,
  DIK_RMENU = 0xB8, DIK_PAUSE = 0xC5, DIK_HOME = 0xC7, DIK_UP = 0xC8, DIK_PRIOR = 0xC9, DIK_LEFT = 0xCB,
  DIK_RIGHT = 0xCD, DIK_END = 0xCF, DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_INSERT = 0xD2, DIK_DELETE = 0xD3,
  DIK_LWIN = 0xDB, DIK_RWIN = 0xDC, DIK_APPS = 0xDD, DIK_POWER = 0xDE, DIK_SLEEP = 0xDF, DIK_WAKE = 0xE3,
  DIK_WEBSEARCH = 0xE5, DIK_WEBFAVORITES = 0xE6, DIK_WEBREFRESH = 0xE7, DIK_WEBSTOP = 0xE8,
  DIK_WEBFORWARD = 0xE9, DIK_WEBBACK = 0xEA, DIK_MYCOMPUTER = 0xEB, DIK_MAIL = 0xEC, DIK_MEDIASELECT = 0xED,
};

// The DirectInput key code of an SDL scancode; 0 for keys a PC keyboard does not have.
uint8_t DirectInputKeyOf(SDL_Scancode scancode);

// The mouse state of a snapshot: movement since the previous one and eight buttons
// (bit 7 set = down).
struct DIMOUSESTATE2 {
  int32_t lX, lY, lZ;
  uint8_t rgbButtons[8];
};

constexpr uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr uint32_t DISCL_FOREGROUND = 0x4;
constexpr uint32_t DISCL_BACKGROUND = 0x8;
constexpr uint32_t DIDC_ATTACHED = 0x1;
constexpr Result DIERR_NOTACQUIRED = MakeResult(0x8007000Cu);
constexpr Result DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr Result DIERR_OTHERAPPHASPRIO = MakeResult(0x80070005u);

enum class InputDeviceKind { Keyboard, Mouse };

// One opened device (IDirectInputDevice8 with the standard keyboard or mouse format).
class InputDevice {
 public:
  ~InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  Result SetCooperativeLevel(HWND window, uint32_t flags);  // only non-exclusive background access
  Result Acquire();
  Result Unacquire();
  // Capability flags (DIDC_ATTACHED while the device is there).
  Result GetCapabilities(uint32_t* flags) const;
  // Keyboard: 256 bytes by key code, bit 7 = down. Mouse: sizeof(DIMOUSESTATE2) = 20 bytes.
  // DIERR_NOTACQUIRED before Acquire; DIERR_INPUTLOST after the input was lost, until the
  // device is acquired again.
  Result GetDeviceState(uint32_t size, void* data);
  InputDeviceKind Kind() const { return kind_; }

 private:
  friend class DirectInput;
  explicit InputDevice(InputDeviceKind kind) : kind_(kind) {}
  InputDeviceKind kind_;
  bool acquired_ = false;
  bool lost_ = false;
  uint64_t lostSerial_ = 0;     // input-loss count seen at Acquire
  int64_t lastX_ = 0, lastY_ = 0, lastZ_ = 0;  // the motion totals at the previous snapshot
};

// The DirectInput object: installs the event hook and makes devices.
class DirectInput {
 public:
  // DirectInput8Create: E_FAIL when the layer cannot start (a test hook refuses it).
  static Result Create(std::unique_ptr<DirectInput>& out);
  Result CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>& out);
};

// The event hook the pump calls (also callable directly by tests); InstallInputHook sets it.
void FeedInputEvent(const SDL_Event& event);
void InstallInputHook();
// Forgets every key and button held (the live state only).
void ResetInputState();

// Test hooks: no mouse attached; DirectInput refuses to start; Acquire fails with
// DIERR_OTHERAPPHASPRIO. SimulateInputLoss: every acquired device loses its input.
struct InputTestHooks {
  bool mouseDetached = false;
  bool refuseCreate = false;
  bool refuseAcquire = false;
};
InputTestHooks& InputHooks();
void SimulateInputLoss();

}  // namespace plat
