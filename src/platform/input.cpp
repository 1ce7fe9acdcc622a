/*
 * Folds SDL events into one process-wide live state and lets keyboard and mouse devices take
 * snapshots of it. DirectInput::Create installs the event hook, after which FeedInputEvent updates
 * key and button bytes and adds motion to running totals. A device must be acquired before it can
 * be read; it remembers the totals at its last snapshot, so several devices can each measure
 * movement without disturbing one another. Input loss works in a similar way, through a shared
 * counter that each device compares with its own copy. No lock guards the shared state, so feeding
 * and reading must not overlap.
 */
#include "platform/input.h"

#include <array>
#include <cstring>

namespace plat {

namespace {

// Key and button bytes hold 0x80 while down and 0 otherwise, which is the form a snapshot copies
// out unchanged.
struct LiveInput {
  std::array<uint8_t, 256> keys{};
  std::array<uint8_t, 8> buttons{};
  int64_t totalX = 0, totalY = 0, totalZ = 0;  // motion since start, for per-device deltas
  // A counter rather than a flag, so that one device noticing a loss does not hide it from
  // another.
  uint64_t lossSerial = 0;
};

LiveInput& Live() {
  static LiveInput live;
  return live;
}

// Entries not set here stay 0, which means no key. Several scancodes may share one code, as both
// mute keys do.
struct KeyMap {
  std::array<uint8_t, SDL_NUM_SCANCODES> code{};
  KeyMap() {
    auto set = [this](SDL_Scancode s, uint8_t k) { code[static_cast<size_t>(s)] = k; };
    // SDL numbers the letters alphabetically but the DirectInput codes follow the keyboard rows (A
    // is 0x1E, B is 0x30), so the letters need a table.
    for (int i = 0; i < 26; ++i) {
      static const uint8_t letters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                          DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                          DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
      set(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), letters[i]);
    }
    // Both sides are consecutive here: i = 8 maps the 9 key to 0x02 + 8 = 0x0A, DIK_9.
    for (int i = 0; i < 9; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), static_cast<uint8_t>(DIK_1 + i));
    set(SDL_SCANCODE_0, DIK_0);
    set(SDL_SCANCODE_RETURN, DIK_RETURN);
    set(SDL_SCANCODE_ESCAPE, DIK_ESCAPE);
    set(SDL_SCANCODE_BACKSPACE, DIK_BACK);
    set(SDL_SCANCODE_TAB, DIK_TAB);
    set(SDL_SCANCODE_SPACE, DIK_SPACE);
    set(SDL_SCANCODE_MINUS, DIK_MINUS);
    set(SDL_SCANCODE_EQUALS, DIK_EQUALS);
    set(SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET);
    set(SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET);
    set(SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH);
    set(SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH);  // the same key position on ISO boards
    set(SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON);
    set(SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE);
    set(SDL_SCANCODE_GRAVE, DIK_GRAVE);
    set(SDL_SCANCODE_COMMA, DIK_COMMA);
    set(SDL_SCANCODE_PERIOD, DIK_PERIOD);
    set(SDL_SCANCODE_SLASH, DIK_SLASH);
    set(SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL);
    // Only F1 to F10 are consecutive in DirectInput (0x3B to 0x44); F11 jumps to 0x57 and is set
    // on its own.
    for (int i = 0; i < 10; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), static_cast<uint8_t>(DIK_F1 + i));
    set(SDL_SCANCODE_F11, DIK_F11);
    set(SDL_SCANCODE_F12, DIK_F12);
    set(SDL_SCANCODE_F13, DIK_F13);
    set(SDL_SCANCODE_F14, DIK_F14);
    set(SDL_SCANCODE_F15, DIK_F15);
    set(SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ);
    set(SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL);
    set(SDL_SCANCODE_PAUSE, DIK_PAUSE);
    set(SDL_SCANCODE_INSERT, DIK_INSERT);
    set(SDL_SCANCODE_HOME, DIK_HOME);
    set(SDL_SCANCODE_PAGEUP, DIK_PRIOR);
    set(SDL_SCANCODE_DELETE, DIK_DELETE);
    set(SDL_SCANCODE_END, DIK_END);
    set(SDL_SCANCODE_PAGEDOWN, DIK_NEXT);
    set(SDL_SCANCODE_RIGHT, DIK_RIGHT);
    set(SDL_SCANCODE_LEFT, DIK_LEFT);
    set(SDL_SCANCODE_DOWN, DIK_DOWN);
    set(SDL_SCANCODE_UP, DIK_UP);
    set(SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK);
    set(SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE);
    set(SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY);
    set(SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT);
    set(SDL_SCANCODE_KP_PLUS, DIK_ADD);
    set(SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER);
    set(SDL_SCANCODE_KP_1, DIK_NUMPAD1);
    set(SDL_SCANCODE_KP_2, DIK_NUMPAD2);
    set(SDL_SCANCODE_KP_3, DIK_NUMPAD3);
    set(SDL_SCANCODE_KP_4, DIK_NUMPAD4);
    set(SDL_SCANCODE_KP_5, DIK_NUMPAD5);
    set(SDL_SCANCODE_KP_6, DIK_NUMPAD6);
    set(SDL_SCANCODE_KP_7, DIK_NUMPAD7);
    set(SDL_SCANCODE_KP_8, DIK_NUMPAD8);
    set(SDL_SCANCODE_KP_9, DIK_NUMPAD9);
    set(SDL_SCANCODE_KP_0, DIK_NUMPAD0);
    set(SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL);
    set(SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS);
    set(SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA);
    set(SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102);
    set(SDL_SCANCODE_APPLICATION, DIK_APPS);
    set(SDL_SCANCODE_POWER, DIK_POWER);
    set(SDL_SCANCODE_SLEEP, DIK_SLEEP);
    set(SDL_SCANCODE_MUTE, DIK_MUTE);
    set(SDL_SCANCODE_AUDIOMUTE, DIK_MUTE);
    set(SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP);
    set(SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN);
    set(SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK);
    set(SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK);
    set(SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP);
    set(SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE);
    set(SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT);
    set(SDL_SCANCODE_MAIL, DIK_MAIL);
    set(SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR);
    set(SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER);
    set(SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH);
    set(SDL_SCANCODE_AC_HOME, DIK_WEBHOME);
    set(SDL_SCANCODE_AC_BACK, DIK_WEBBACK);
    set(SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD);
    set(SDL_SCANCODE_AC_STOP, DIK_WEBSTOP);
    set(SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH);
    set(SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES);
    set(SDL_SCANCODE_STOP, DIK_STOP);
    set(SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1);
    set(SDL_SCANCODE_INTERNATIONAL2, DIK_KANA);
    set(SDL_SCANCODE_INTERNATIONAL3, DIK_YEN);
    set(SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT);
    set(SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT);
    set(SDL_SCANCODE_LANG1, DIK_KANA);
    set(SDL_SCANCODE_LANG2, DIK_KANJI);
    set(SDL_SCANCODE_LCTRL, DIK_LCONTROL);
    set(SDL_SCANCODE_LSHIFT, DIK_LSHIFT);
    set(SDL_SCANCODE_LALT, DIK_LMENU);
    set(SDL_SCANCODE_LGUI, DIK_LWIN);
    set(SDL_SCANCODE_RCTRL, DIK_RCONTROL);
    set(SDL_SCANCODE_RSHIFT, DIK_RSHIFT);
    set(SDL_SCANCODE_RALT, DIK_RMENU);
    set(SDL_SCANCODE_RGUI, DIK_RWIN);
  }
};

// SDL counts the middle button before the right one, while the snapshot has right at 1 and middle
// at 2, so the number cannot simply be shifted. Unknown buttons give -1 and are ignored by the
// caller.
int ButtonIndexOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

}  // namespace

uint8_t DirectInputKeyOf(SDL_Scancode scancode) {
  // The table is built once, on the first call.
  static const KeyMap map;
  const auto i = static_cast<size_t>(scancode);
  // The cast turns a negative scancode into a huge index, so this one test covers both ends of the
  // range.
  return i < map.code.size() ? map.code[i] : 0;
}

void FeedInputEvent(const SDL_Event& e) {
  LiveInput& live = Live();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint8_t k = DirectInputKeyOf(e.key.keysym.scancode);
      // Code 0 is skipped, so unmapped keys never mark slot 0 as down. Key repeat merely writes
      // 0x80 again.
      if (k) live.keys[k] = e.type == SDL_KEYDOWN ? 0x80 : 0x00;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Mouse events that SDL synthesises from touches are dropped, here and for motion and wheel.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int b = ButtonIndexOf(e.button.button);
      if (b >= 0) live.buttons[static_cast<size_t>(b)] = e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0x00;
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // Totals only accumulate; reading a device never clears them.
      live.totalX += e.motion.xrel;
      live.totalY += e.motion.yrel;
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // Positive is away from the user, as DirectInput reports it.
      const int64_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      // Two notches away from the user add 240; with a flipped wheel SDL reports -2 for the same
      // turn, and the negation above gives 240 again.
      live.totalZ += notches * WHEEL_DELTA;
      break;
    }
    default: break;
  }
}

void InstallInputHook() { SetInputEventHook(&FeedInputEvent); }

// The motion totals must stay: zeroing them would make the next snapshot of an acquired mouse
// report a false jump back by its whole last total.
void ResetInputState() {
  Live().keys.fill(0);
  Live().buttons.fill(0);
}

// The flags are read at each call that honours them, so a change takes effect from the next such
// call.
InputTestHooks& InputHooks() {
  static InputTestHooks hooks;
  return hooks;
}

// A device notices this at its next GetDeviceState; an Acquire that succeeds before then takes
// over the new count and the loss goes unreported.
void SimulateInputLoss() { ++Live().lossSerial; }

// ---------------------------------------------------------------- devices

InputDevice::~InputDevice() = default;

Result InputDevice::SetCooperativeLevel(HWND window, uint32_t flags) {
  (void)window;
  // Flags 0xA (non-exclusive, background) pass; 0x5 (exclusive, foreground) is refused. The
  // foreground and background bits are not examined, and nothing is stored.
  if ((flags & DISCL_EXCLUSIVE) || !(flags & DISCL_NONEXCLUSIVE)) return DIERR_INVALIDPARAM;
  return S_OK;
}

Result InputDevice::Acquire() {
  // Both refusals return before any state changes, so a lost device stays lost.
  if (InputHooks().refuseAcquire) return DIERR_OTHERAPPHASPRIO;
  if (kind_ == InputDeviceKind::Mouse && InputHooks().mouseDetached) return E_FAIL;
  // Acquiring again while already acquired keeps the old totals, so motion not yet read is not
  // thrown away.
  if (!acquired_) {
    // Movement counts from here.
    lastX_ = Live().totalX;
    lastY_ = Live().totalY;
    lastZ_ = Live().totalZ;
  }
  acquired_ = true;
  lost_ = false;
  lostSerial_ = Live().lossSerial;
  return S_OK;
}

Result InputDevice::Unacquire() {
  // lost_ is left alone: a device that has reported a loss goes on doing so until Acquire
  // succeeds.
  acquired_ = false;
  return S_OK;
}

Result InputDevice::GetCapabilities(uint32_t* flags) const {
  if (!flags) return DIERR_INVALIDPARAM;
  *flags = kind_ == InputDeviceKind::Mouse && InputHooks().mouseDetached ? 0 : DIDC_ATTACHED;
  return S_OK;
}

Result InputDevice::GetDeviceState(uint32_t size, void* data) {
  // Arguments are checked first, so a bad call neither consumes motion nor acknowledges a loss.
  if (!data) return DIERR_INVALIDPARAM;
  if (kind_ == InputDeviceKind::Keyboard && size != 256) return DIERR_INVALIDPARAM;
  if (kind_ == InputDeviceKind::Mouse && size != sizeof(DIMOUSESTATE2)) return DIERR_INVALIDPARAM;
  // A lost device keeps reporting the loss until it is acquired again.
  if (lost_ || (acquired_ && lostSerial_ != Live().lossSerial)) {
    // Clearing this makes the next Acquire restart the motion count, which drops movement made
    // during the loss.
    acquired_ = false;
    lost_ = true;
    return DIERR_INPUTLOST;
  }
  if (!acquired_) return DIERR_NOTACQUIRED;
  const LiveInput& live = Live();
  if (kind_ == InputDeviceKind::Keyboard) {
    std::memcpy(data, live.keys.data(), 256);
    return S_OK;
  }
  DIMOUSESTATE2 st{};
  // The totals are 64-bit but the fields 32-bit; a difference beyond the range is cut to its limit
  // and the excess is not carried over.
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  };
  // With a total of 150 and a previous 100 this reports 50; the assignments below then store 150,
  // so a second call without motion reports 0.
  st.lX = clamp32(live.totalX - lastX_);
  st.lY = clamp32(live.totalY - lastY_);
  st.lZ = clamp32(live.totalZ - lastZ_);
  lastX_ = live.totalX;
  lastY_ = live.totalY;
  lastZ_ = live.totalZ;
  std::memcpy(st.rgbButtons, live.buttons.data(), 8);
  std::memcpy(data, &st, sizeof st);
  return S_OK;
}

Result DirectInput::Create(std::unique_ptr<DirectInput>& out) {
  // Emptied first, so a refused start leaves no old object behind and installs no hook.
  out.reset();
  if (InputHooks().refuseCreate) return E_FAIL;
  InstallInputHook();
  out.reset(new DirectInput());
  return S_OK;
}

Result DirectInput::CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>& out) {
  // The constructor is private and open to DirectInput as a friend, so std::make_unique could not
  // call it. The device starts unacquired, and a detached mouse is still created; its Acquire is
  // what fails.
  out.reset(new InputDevice(kind));
  return S_OK;
}

}  // namespace plat
