/*
 * Gives the program a Windows-style window and message interface on top of SDL. SDL events are
 * drained, shown to an optional hook and turned into queued messages, invalid flags or directly
 * sent messages; PeekMessage and GetMessage then hand out messages one at a time, and
 * DispatchMessage calls the window's procedure. Windows, classes, timers, key states and the
 * cursor live in one shared state without any locking. A class must be registered before a window
 * of it is created, and a handle is valid only until DestroyWindow.
 */
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/text.h"

namespace plat {

// What an HWND points to. CreateWindow allocates it and DestroyWindow deletes it, so a kept handle
// may dangle; the functions that take a handle from the program check it with Live before reading
// through it.
struct WindowRecord {
  SDL_Window* sdl = nullptr;
  uint32_t sdlId = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  HCURSOR classCursor = nullptr;
  // Set by an expose event or InvalidateRect. It is a flag and not a queued message, so several
  // invalidations before the next paint merge into one WM_PAINT.
  bool invalid = false;
  // Client size that mouse positions are scaled to; 0 leaves them in window pixels.
  int logicalW = 0;
  int logicalH = 0;
  // The window's place, size and border before it went full screen, given back after.
  SDL_Rect windowed{0, 0, 0, 0};
  bool windowedBordered = true;
};

namespace {

struct ClassRecord {
  std::string name;
  WNDCLASS wc;
};

// A timer is identified by window and id together. due is a ClockMs time, and hwnd is null for a
// timer that belongs to no window.
struct TimerRecord {
  HWND hwnd;
  uintptr_t id;
  uint32_t elapse;
  TIMERPROC proc;
  uint64_t due;
};

// Everything the message functions share.
struct PumpState {
  std::vector<ClassRecord> classes;
  // In order of creation; the front one receives input whose SDL window id is unknown.
  std::vector<HWND> windows;
  std::deque<MSG> queue;  // posted messages and input, in arrival order
  std::vector<TimerRecord> timers;
  bool quitPosted = false;
  int quitCode = 0;
  void (*hook)(const SDL_Event&) = nullptr;
  // The pointer can be visible only while this is 0 or more.
  int cursorCount = 0;
  HCURSOR cursor = nullptr;
  // False until the first SetCursor call; until then the null cursor does not hide the pointer.
  bool cursorChosen = false;
  uint8_t keys[256] = {};  // bit 7 down, bit 0 toggle
  bool lastWasWindowClose = false;
  uintptr_t nextThreadTimerId = 1;
  // Last mouse position in client coordinates, stamped on each new message.
  POINT mouse{0, 0};
  bool videoStarted = false;
};

// The state is built on first use, so it does not depend on the order in which static objects are
// initialised.
PumpState& P() {
  static PumpState s;
  return s;
}

// Only the addresses of these three matter: they serve as distinct handles that are not null.
int g_moduleToken = 0;
int g_arrowToken = 0;
int g_iconToken = 0;

// Compares without regard to ASCII case; a null name matches nothing.
bool SameName(const std::string& a, const char* b) {
  if (!b) return false;
  size_t n = std::strlen(b);
  if (n != a.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Compares the pointer with the list and never reads through it, so a handle that was already
// destroyed can be tested too.
bool Live(HWND hwnd) {
  auto& w = P().windows;
  return hwnd && std::find(w.begin(), w.end(), hwnd) != w.end();
}

HWND MainWindow() { return P().windows.empty() ? nullptr : P().windows.front(); }

void ApplyCursor() {
  if (!P().videoStarted) return;
  bool visible = P().cursorCount >= 0 && (!P().cursorChosen || P().cursor != nullptr);
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Time and mouse position are those of the moment of posting, not of the moment the message is
// fetched.
void Post(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  MSG m{hwnd, msg, w, l, GetTickCount(), P().mouse};
  P().queue.push_back(m);
}

bool KeyDown(int vk) { return (P().keys[vk & 0xFF] & 0x80) != 0; }

// The toggle bit flips only when the key goes from up to down, so auto-repeat leaves it alone.
// From 0x00, a press gives 0x81, the release 0x01, the next press 0x80 and its release 0x00.
void SetKey(int vk, bool down) {
  uint8_t& k = P().keys[vk & 0xFF];
  if (down) {
    if (!(k & 0x80)) k ^= 1;
    k |= 0x80;
  } else {
    k &= static_cast<uint8_t>(~0x80);
  }
}

// Derives the side-neutral modifiers, so Shift stays down while either Shift key is held.
void UpdateGenericKeys() {
  SetKey(VK_SHIFT, KeyDown(VK_LSHIFT) || KeyDown(VK_RSHIFT));
  SetKey(VK_CONTROL, KeyDown(VK_LCONTROL) || KeyDown(VK_RCONTROL));
  SetKey(VK_MENU, KeyDown(VK_LMENU) || KeyDown(VK_RMENU));
}

WPARAM MouseKeyFlags() {
  WPARAM f = 0;
  if (KeyDown(VK_LBUTTON)) f |= MK_LBUTTON;
  if (KeyDown(VK_RBUTTON)) f |= MK_RBUTTON;
  if (KeyDown(VK_MBUTTON)) f |= MK_MBUTTON;
  if (KeyDown(VK_SHIFT)) f |= MK_SHIFT;
  if (KeyDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

// Window pixels to client coordinates (scaled to the logical size in full screen).
POINT ToClient(HWND hwnd, int x, int y) {
  if (hwnd && hwnd->logicalW > 0 && hwnd->logicalH > 0 && hwnd->sdl) {
    int w = 0, h = 0;
    SDL_GetWindowSize(hwnd->sdl, &w, &h);
    if (w > 0 && h > 0) {
      // Multiplies in 64 bits before dividing, which avoids overflow and keeps precision: x = 960
      // in a window 1920 wide with logical width 640 gives 960 * 640 / 1920 = 320.
      x = static_cast<int>(static_cast<int64_t>(x) * hwnd->logicalW / w);
      y = static_cast<int>(static_cast<int64_t>(y) * hwnd->logicalH / h);
    }
  }
  return POINT{x, y};
}

LPARAM ClientSizeParam(HWND hwnd) {
  int w = 0, h = 0;
  if (hwnd->sdl) SDL_GetWindowSize(hwnd->sdl, &w, &h);
  return MAKELPARAM(w, h);
}

// Records the key in the key table first and then builds the message from it, so the Alt and Ctrl
// states already include this event.
void ConvertKey(const SDL_KeyboardEvent& e) {
  HWND hwnd = WindowFromSdlId(e.windowID);
  if (!hwnd) hwnd = MainWindow();
  int vk = VirtualKeyOf(e.keysym);
  if (!vk) return;
  bool down = e.state == SDL_PRESSED;
  bool wasDown = false;
  int side = 0;
  switch (e.keysym.scancode) {
    case SDL_SCANCODE_LSHIFT: side = VK_LSHIFT; break;
    case SDL_SCANCODE_RSHIFT: side = VK_RSHIFT; break;
    case SDL_SCANCODE_LCTRL: side = VK_LCONTROL; break;
    case SDL_SCANCODE_RCTRL: side = VK_RCONTROL; break;
    case SDL_SCANCODE_LALT: side = VK_LMENU; break;
    case SDL_SCANCODE_RALT: side = VK_RMENU; break;
    default: break;
  }
  // VirtualKeyOf returns the same code for left and right modifiers, so each side is recorded
  // under its own code and the neutral one is derived from both. The posted message still carries
  // the neutral code.
  if (side) {
    wasDown = KeyDown(side);
    SetKey(side, down);
    UpdateGenericKeys();
  } else {
    wasDown = KeyDown(vk);
    SetKey(vk, down);
  }
  bool alt = KeyDown(VK_MENU);
  bool ctrl = KeyDown(VK_CONTROL);
  // Bits of lParam: 29 Alt held, 30 key was down before, 31 key released. Without Alt, a first
  // press gives 1, a repeat 0x40000001 and the release 0xC0000001.
  uint32_t lp = 1;  // repeat count
  if (alt) lp |= 1u << 29;
  if (wasDown) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  UINT msg;
  // Alt alone makes a system key message; Ctrl with Alt counts as ordinary typing, as AltGr does
  // on Windows.
  if (alt && !ctrl)
    msg = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  else
    msg = down ? WM_KEYDOWN : WM_KEYUP;
  // Matters when one Alt key is released while the other is still held: alt is then still true,
  // but the release is reported as WM_KEYUP.
  if (!down && vk == VK_MENU) msg = WM_KEYUP;
  // Without a window the key table is still updated; only the message is dropped.
  if (!hwnd) return;
  Post(hwnd, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<int32_t>(lp)));
}

// Turns one SDL event into messages. Most are queued, WM_SETCURSOR is sent at once, and an expose
// only marks the window for painting.
void ConvertEvent(const SDL_Event& e) {
  PumpState& s = P();
  bool windowClose = false;
  switch (e.type) {
    case SDL_QUIT:
      // A closed last window arrives as a window close followed by SDL_QUIT: one WM_CLOSE.
      if (!s.lastWasWindowClose && MainWindow()) Post(MainWindow(), WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT: {
      HWND hwnd = WindowFromSdlId(e.window.windowID);
      if (!hwnd) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Post(hwnd, WM_CLOSE, 0, 0);
          windowClose = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          hwnd->invalid = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          Post(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          Post(hwnd, WM_SIZE, SIZE_MAXIMIZED, ClientSizeParam(hwnd));
          break;
        case SDL_WINDOWEVENT_RESTORED:
          Post(hwnd, WM_SIZE, SIZE_RESTORED, ClientSizeParam(hwnd));
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The size comes from the event itself, so each queued WM_SIZE keeps the size of its own
          // step. WM_EXITSIZEMOVE follows every step, so one drag can produce it many times.
          Post(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.window.data1, e.window.data2));
          Post(hwnd, WM_EXITSIZEMOVE, 0, 0);
          break;
        case SDL_WINDOWEVENT_MOVED:
          Post(hwnd, WM_MOVE, 0, MAKELPARAM(e.window.data1, e.window.data2));
          Post(hwnd, WM_EXITSIZEMOVE, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Post(hwnd, WM_ACTIVATEAPP, 1, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Post(hwnd, WM_ACTIVATEAPP, 0, 0);
          break;
        case SDL_WINDOWEVENT_ENTER:
          // Sent directly, so the window procedure runs while the events are still being drained.
          SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                      MAKELPARAM(HTCLIENT, static_cast<int>(WM_MOUSEMOVE)));
          break;
        default:
          break;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ConvertKey(e.key);
      break;
    case SDL_MOUSEMOTION: {
      HWND hwnd = WindowFromSdlId(e.motion.windowID);
      if (!hwnd) hwnd = MainWindow();
      if (!hwnd) break;
      POINT p = ToClient(hwnd, e.motion.x, e.motion.y);
      s.mouse = p;
      SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                  MAKELPARAM(HTCLIENT, static_cast<int>(WM_MOUSEMOVE)));
      // The WM_SETCURSOR handler may have destroyed the window, and a message posted to a dead
      // handle must not enter the queue.
      if (!Live(hwnd)) break;
      Post(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(p.x, p.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND hwnd = WindowFromSdlId(e.button.windowID);
      if (!hwnd) hwnd = MainWindow();
      if (!hwnd) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int vk;
      UINT msg;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: vk = VK_LBUTTON; msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: vk = VK_RBUTTON; msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: vk = VK_MBUTTON; msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: return;
      }
      // Must come before MouseKeyFlags, so that WM_LBUTTONDOWN carries MK_LBUTTON and WM_LBUTTONUP
      // does not.
      SetKey(vk, down);
      POINT p = ToClient(hwnd, e.button.x, e.button.y);
      s.mouse = p;
      Post(hwnd, msg, MouseKeyFlags(), MAKELPARAM(p.x, p.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      HWND hwnd = WindowFromSdlId(e.wheel.windowID);
      if (!hwnd) hwnd = MainWindow();
      if (!hwnd) break;
      int dy = e.wheel.y;
      // A flipped wheel reports the opposite sign; negating it gives both settings the same
      // direction.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      int delta = dy * WHEEL_DELTA;
      // Low word the key flags, high word the signed distance. One notch towards the user is -120,
      // stored as 0xFF88; the cast through 16 bits keeps the sign from spilling into higher bits.
      WPARAM w = (MouseKeyFlags() & 0xFFFF) |
                 (static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16);
      // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages, so the window's
      // position is added to the last client position.
      int sx = s.mouse.x, sy = s.mouse.y;
      if (hwnd->sdl) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(hwnd->sdl, &wx, &wy);
        sx += wx;
        sy += wy;
      }
      Post(hwnd, WM_MOUSEWHEEL, w, MAKELPARAM(sx, sy));
      break;
    }
    default:
      break;
  }
  // Remembers a window close for the next event only, so an SDL_QUIT that comes later after other
  // input still posts its own WM_CLOSE.
  s.lastWasWindowClose = windowClose;
}

// Takes every SDL event that is waiting: the hook first, then the messages.
void DrainSdl() {
  if (!P().videoStarted) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The hook runs before the conversion, so GetKeyState called from it does not yet show this
    // event.
    if (P().hook) P().hook(e);
    ConvertEvent(e);
  }
}

// WM_QUIT passes every filter, so a loop that filters its messages can still end. A range of 0 to
// 0 means all messages.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (m.message == WM_QUIT) return true;
  if (hwnd && m.hwnd != hwnd) return false;
  if (lo || hi) return m.message >= lo && m.message <= hi;
  return true;
}

// The next message by Windows' priorities: posted and input, quit, paint, timers.
bool NextMessage(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  PumpState& s = P();
  DrainSdl();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    // Copied before the erase, which destroys the element the iterator refers to.
    MSG m = *it;
    if (remove) s.queue.erase(it);
    *out = m;
    return true;
  }
  // Reached only when no queued message matches, so messages posted before the quit request are
  // delivered first. A peek without removal leaves the request standing.
  if (s.quitPosted) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, GetTickCount(), s.mouse};
    if (remove) s.quitPosted = false;
    return true;
  }
  // WM_PAINT is produced only when no message range is given, and only after the queue is empty of
  // matching messages, so painting never delays input.
  if (!lo && !hi) {
    for (HWND w : s.windows) {
      if (w->invalid && (!hwnd || hwnd == w)) {
        if (remove) w->invalid = false;
        *out = MSG{w, WM_PAINT, 0, 0, GetTickCount(), s.mouse};
        return true;
      }
    }
  }
  if ((!lo && !hi) || (WM_TIMER >= lo && WM_TIMER <= hi)) {
    uint64_t now = ClockMs();
    TimerRecord* best = nullptr;
    for (TimerRecord& t : s.timers) {
      // Picks the most overdue timer; on equal times the one set first wins.
      if (t.due <= now && (!hwnd || t.hwnd == hwnd) && (!best || t.due < best->due)) best = &t;
    }
    if (best) {
      *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
                 static_cast<DWORD>(now), s.mouse};
      // Counted from now and not from the old due time, so missed intervals collapse into one
      // message: a 100 ms timer due at 1000 but fetched at 1350 fires once and is next due at
      // 1450.
      if (remove) best->due = now + best->elapse;
      return true;
    }
  }
  return false;
}

}  // namespace

// Starts SDL video on first use and then returns true at once. After a failure nothing is marked
// as started, so a later call tries again.
bool EnsureVideo() {
  PumpState& s = P();
  if (s.videoStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  s.videoStarted = true;
  // Every window can carry the GL device: its surface is made with the attributes of the
  // device's contexts (GL 2.1 compatibility, double buffered, no depth or multisampling of
  // its own: the device renders into a framebuffer object). They must be set before the
  // first window exists.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  // Keep the GL library loaded for the life of the process: SDL would unload it with the
  // last GL window, and a device may come and go several times.
  SDL_GL_LoadLibrary(nullptr);
  return true;
}

HINSTANCE GetModuleHandle(const char*) { return &g_moduleToken; }

// Refuses an incomplete class or a name already in use, ignoring case. The name is copied into the
// record, so lookups do not rely on the caller's string staying alive.
bool RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return false;
  for (const ClassRecord& c : P().classes)
    if (SameName(c.name, wc->lpszClassName)) return false;
  P().classes.push_back(ClassRecord{wc->lpszClassName, *wc});
  return true;
}

HICON LoadIcon(HINSTANCE, const char*) { return &g_iconToken; }

HCURSOR LoadCursor(HINSTANCE, const char*) { return &g_arrowToken; }

// Leaves the rectangle as it is: SDL window sizes leave out the border, so the client size is
// already the size to ask for.
bool AdjustWindowRect(RECT* rect, DWORD, bool) { return rect != nullptr; }

// Creates the SDL window and its record, then lets the procedure set a minimum size and accept or
// refuse the creation. Returns null for an unknown class, when video or the window cannot be
// started, or when WM_CREATE is refused.
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND, HMENU, HINSTANCE, void*) {
  const ClassRecord* cls = nullptr;
  for (const ClassRecord& c : P().classes)
    if (SameName(c.name, className)) cls = &c;
  if (!cls || !EnsureVideo()) return nullptr;
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!(style & WS_VISIBLE)) flags |= SDL_WINDOW_HIDDEN;
  // A popup, or a window without a caption, has no border; SetWindowLong applies the same rule.
  if ((style & WS_POPUP) || !(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  std::string utf8 = Cp1252ToUtf8(title ? title : "");
  SDL_Window* win = SDL_CreateWindow(utf8.c_str(), x, y, std::max(width, 1), std::max(height, 1), flags);
  if (!win) return nullptr;
  auto* rec = new WindowRecord;
  rec->sdl = win;
  rec->sdlId = SDL_GetWindowID(win);
  // The class fields are copied before the first message is sent: a procedure that registers
  // another class could move the vector cls points into.
  rec->proc = cls->wc.lpfnWndProc;
  rec->style = style;
  rec->classCursor = cls->wc.hCursor;
  // Must come before the messages below, since SendMessage ignores a window that is not in the
  // list.
  P().windows.push_back(rec);
  MINMAXINFO mmi{};
  // Default of 1 x 1, kept when the procedure leaves the structure alone.
  mmi.ptMinTrackSize = POINT{1, 1};
  SendMessage(rec, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  if (mmi.ptMinTrackSize.x > 0 && mmi.ptMinTrackSize.y > 0)
    SDL_SetWindowMinimumSize(win, mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y);
  // An answer of -1 cancels the creation; the window then also receives WM_DESTROY and its record
  // is freed.
  if (SendMessage(rec, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(rec);
    return nullptr;
  }
  return rec;
}

bool DestroyWindow(HWND hwnd) {
  if (!Live(hwnd)) return false;
  // Sent while the window is still in the list, so the procedure can use its handle a last time.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  PumpState& s = P();
  s.windows.erase(std::find(s.windows.begin(), s.windows.end(), hwnd));
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [hwnd](const TimerRecord& t) { return t.hwnd == hwnd; }),
                 s.timers.end());
  // Drops messages still addressed to the window. A quit request made during WM_DESTROY survives,
  // because PostQuitMessage sets a flag and does not use the queue.
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                               [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                s.queue.end());
  if (hwnd->sdl) SDL_DestroyWindow(hwnd->sdl);
  delete hwnd;
  return true;
}

bool IsWindow(HWND hwnd) { return Live(hwnd); }

// Returns whether the window was visible before the call, not whether the call succeeded.
bool ShowWindow(HWND hwnd, int cmd) {
  if (!Live(hwnd)) return false;
  bool wasVisible = (SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_SHOWN) != 0;
  switch (cmd) {
    case SW_HIDE: SDL_HideWindow(hwnd->sdl); hwnd->style &= ~WS_VISIBLE; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: SDL_MinimizeWindow(hwnd->sdl); break;
    case SW_RESTORE: SDL_RestoreWindow(hwnd->sdl); SDL_ShowWindow(hwnd->sdl); hwnd->style |= WS_VISIBLE; break;
    default: SDL_ShowWindow(hwnd->sdl); hwnd->style |= WS_VISIBLE; break;
  }
  return wasVisible;
}

bool SetWindowText(HWND hwnd, const std::string& text) {
  if (!Live(hwnd)) return false;
  SDL_SetWindowTitle(hwnd->sdl, Cp1252ToUtf8(text).c_str());
  return true;
}

// SDL reports place and size without the border, so this rectangle is the client area in screen
// coordinates.
bool GetWindowRect(HWND hwnd, RECT* rect) {
  if (!Live(hwnd) || !rect) return false;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(hwnd->sdl, &x, &y);
  SDL_GetWindowSize(hwnd->sdl, &w, &h);
  *rect = RECT{x, y, x + w, y + h};
  return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
  if (!Live(hwnd) || !rect) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(hwnd->sdl, &w, &h);
  *rect = RECT{0, 0, w, h};
  return true;
}

bool SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (!Live(hwnd)) return false;
  // In full screen the place and size are those the window gets back when it leaves.
  if (SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_FULLSCREEN) {
    if (!(flags & SWP_NOMOVE)) hwnd->windowed.x = x, hwnd->windowed.y = y;
    if (!(flags & SWP_NOSIZE)) hwnd->windowed.w = std::max(cx, 1), hwnd->windowed.h = std::max(cy, 1);
  }
  if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(hwnd->sdl, x, y);
  // Sizes below 1 are raised to 1, as in CreateWindow.
  if (!(flags & SWP_NOSIZE)) SDL_SetWindowSize(hwnd->sdl, std::max(cx, 1), std::max(cy, 1));
  if (flags & SWP_SHOWWINDOW) {
    SDL_ShowWindow(hwnd->sdl);
    hwnd->style |= WS_VISIBLE;
  }
  if (flags & SWP_HIDEWINDOW) {
    SDL_HideWindow(hwnd->sdl);
    hwnd->style &= ~WS_VISIBLE;
  }
  return true;
}

int32_t GetWindowLong(HWND hwnd, int index) {
  if (!Live(hwnd) || index != GWL_STYLE) return 0;
  return static_cast<int32_t>(hwnd->style);
}

// Supports the style only and returns the old one. Of the new style just the border is applied to
// the SDL window; the other bits are stored for GetWindowLong.
int32_t SetWindowLong(HWND hwnd, int index, int32_t value) {
  if (!Live(hwnd) || index != GWL_STYLE) return 0;
  int32_t old = static_cast<int32_t>(hwnd->style);
  hwnd->style = static_cast<DWORD>(value);
  bool bordered = !(hwnd->style & WS_POPUP) && (hwnd->style & WS_CAPTION);
  SDL_SetWindowBordered(hwnd->sdl, bordered ? SDL_TRUE : SDL_FALSE);
  return old;
}

// Marks the whole window; the rectangle is ignored.
bool InvalidateRect(HWND hwnd, const RECT*, bool) {
  if (!Live(hwnd)) return false;
  hwnd->invalid = true;
  return true;
}

SDL_Window* SdlWindowOf(HWND hwnd) { return Live(hwnd) ? hwnd->sdl : nullptr; }

HWND WindowFromSdlId(uint32_t windowId) {
  for (HWND w : P().windows)
    if (w->sdlId == windowId) return w;
  return nullptr;
}

// Sets the size mouse positions are scaled to; it does not resize the window. A width or height of
// 0 switches the scaling off.
void SetLogicalSize(HWND hwnd, int width, int height) {
  if (!Live(hwnd)) return;
  hwnd->logicalW = width;
  hwnd->logicalH = height;
}

namespace {

// Places the window over its display, borderless and of the display's size, and waits a
// moment for the configure events to confirm it (SDL reports what the X server did).
void CoverDisplay(SDL_Window* win) {
  SDL_Rect b;
  const int display = SDL_GetWindowDisplayIndex(win);
  // Without usable display bounds the window is left untouched.
  if (display < 0 || SDL_GetDisplayBounds(display, &b) != 0 || b.w <= 0 || b.h <= 0) return;
  SDL_SetWindowBordered(win, SDL_FALSE);
  SDL_SetWindowPosition(win, b.x, b.y);
  SDL_SetWindowSize(win, b.w, b.h);
  // At most 50 rounds of 5 ms; if the size is never confirmed, the caller simply goes on.
  for (int waited = 0; waited < 250; waited += 5) {
    // Only gathers events and removes none, so DrainSdl still sees those that arrive during the
    // wait.
    SDL_PumpEvents();
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(win, &x, &y);
    SDL_GetWindowSize(win, &w, &h);
    if (x == b.x && y == b.y && w == b.w && h == b.h) break;
    SDL_Delay(5);
  }
}

}  // namespace

void SetFullscreenDesktop(HWND hwnd, bool fullscreen) {
  if (!Live(hwnd)) return;
  Uint32 want = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  // Asking for the current mode again does nothing; otherwise a second full-screen call would save
  // the full-screen place over the windowed one.
  if ((SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == want) return;
  if (fullscreen) {
    // Only a window manager honours the full-screen request; without one (a bare X
    // server, a kiosk) the window keeps its size and place while SDL reports the
    // desktop's, so the picture is cut and clicks land elsewhere. The window is first
    // made to cover the display itself, which is what the request asks a manager to do.
    SDL_Rect& r = hwnd->windowed;
    // Saved before CoverDisplay changes the border, place and size.
    SDL_GetWindowPosition(hwnd->sdl, &r.x, &r.y);
    SDL_GetWindowSize(hwnd->sdl, &r.w, &r.h);
    hwnd->windowedBordered = (SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_BORDERLESS) == 0;
    CoverDisplay(hwnd->sdl);
    SDL_SetWindowFullscreen(hwnd->sdl, want);
    return;
  }
  // Leaves full screen first, so that the saved border, place and size apply to the normal window.
  SDL_SetWindowFullscreen(hwnd->sdl, want);
  const SDL_Rect& r = hwnd->windowed;
  // A width and height of 0 mean that no place was ever saved.
  if (r.w > 0 && r.h > 0) {
    SDL_SetWindowBordered(hwnd->sdl, hwnd->windowedBordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowPosition(hwnd->sdl, r.x, r.y);
    SDL_SetWindowSize(hwnd->sdl, r.w, r.h);
  }
}

// Never waits. A null msg is allowed, but with PM_REMOVE the message is still taken out.
bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG m{};
  if (!NextMessage(&m, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return false;
  if (msg) *msg = m;
  return true;
}

// Waits until a message matches. Returns false for WM_QUIT, and also when there is nothing to
// fetch and video cannot be started.
bool GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m{};
  for (;;) {
    if (NextMessage(&m, hwnd, filterMin, filterMax, true)) break;
    // Nothing waiting: sleep until an event arrives or the next timer is due.
    int timeout = -1;
    uint64_t now = ClockMs();
    for (const TimerRecord& t : P().timers) {
      if (hwnd && t.hwnd != hwnd) continue;
      int64_t left = static_cast<int64_t>(t.due) - static_cast<int64_t>(now);
      // An overdue timer gives 0 and a distant one is cut to 1000000 ms, which fits an int; after
      // a cut wait the loop just computes the rest again.
      int ms = static_cast<int>(std::clamp<int64_t>(left, 0, 1000000));
      if (timeout < 0 || ms < timeout) timeout = ms;
    }
    if (ClockIsFixed() && timeout >= 0) {
      // The virtual clock only moves forward by itself: a wait for a timer takes no time.
      SDL_PumpEvents();
      // Waiting input is handled before the virtual clock moves, so it is processed at the current
      // time.
      if (P().videoStarted && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) continue;
      // Moves the clock exactly to the nearest due time, so the next pass finds that timer.
      AdvanceClock(static_cast<uint32_t>(timeout));
      continue;
    }
    if (!EnsureVideo()) return false;
    // The null argument leaves the event in SDL's queue, where DrainSdl picks it up on the next
    // pass.
    if (timeout < 0)
      SDL_WaitEvent(nullptr);
    else
      SDL_WaitEventTimeout(nullptr, std::max(timeout, 1));
  }
  if (msg) *msg = m;
  return m.message != WM_QUIT;
}

bool TranslateMessage(const MSG*) { return false; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with its own procedure bypasses the window procedure, so it also works without a
  // window.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  // The window may have been destroyed after its message was fetched; such a message is dropped.
  if (!Live(msg->hwnd)) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Calls the procedure at once, past the queue; a dead window gives 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Live(hwnd) || !hwnd->proc) return 0;
  return hwnd->proc(hwnd, msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted and its message can be fetched, but DispatchMessage delivers it to
  // no one.
  if (hwnd && !Live(hwnd)) return false;
  Post(hwnd, msg, wParam, lParam);
  return true;
}

void PostQuitMessage(int exitCode) {
  P().quitPosted = true;
  P().quitCode = exitCode;
}

// Default handling for messages a window procedure passes on. Its follow-up commands go through
// SendMessage, so the window's own procedure can still intercept them.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && Live(hwnd)) {
        // A class without a cursor passes null here, which hides the pointer over the client area.
        SetCursor(hwnd->classCursor);
        return 1;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // VK_F1 + 3 is F4. Alt+F4 thus runs through WM_SYSCOMMAND with SC_CLOSE, then WM_CLOSE,
      // whose default destroys the window.
      if ((lParam & (1 << 29)) && wParam == static_cast<WPARAM>(VK_F1 + 3))
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if ((lParam & (1 << 29)) && wParam == static_cast<WPARAM>(VK_SPACE))
        SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off, because Windows reserves them for its own
      // use.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      if ((wParam & 0xFFF0) == SC_MINIMIZE && Live(hwnd)) SDL_MinimizeWindow(hwnd->sdl);
      return 0;
    case WM_PAINT:
      if (Live(hwnd)) hwnd->invalid = false;
      return 0;
    default:
      return 0;
  }
}

HACCEL LoadAccelerators(HINSTANCE, uintptr_t) { return nullptr; }

int TranslateAccelerator(HWND, HACCEL, const MSG*) { return 0; }

// Creates a timer or, for the same window and id, restarts the existing one with the new interval
// and procedure. Returns the id, or 0 for a dead window or a window timer with id 0.
uintptr_t SetTimer(HWND hwnd, uintptr_t idEvent, uint32_t elapseMs, TIMERPROC proc) {
  PumpState& s = P();
  if (hwnd && !Live(hwnd)) return 0;
  if (elapseMs < 10) elapseMs = 10;  // the system's minimum timer interval
  if (!hwnd) {
    // A timer without a window gets a fresh id in place of the caller's, so it never replaces
    // another one; the returned id is needed for KillTimer.
    idEvent = s.nextThreadTimerId++;
  } else if (idEvent == 0) {
    return 0;
  }
  uint64_t due = ClockMs() + elapseMs;
  for (TimerRecord& t : s.timers) {
    if (t.hwnd == hwnd && t.id == idEvent) {
      t.elapse = elapseMs;
      t.proc = proc;
      t.due = due;
      return idEvent;
    }
  }
  s.timers.push_back(TimerRecord{hwnd, idEvent, elapseMs, proc, due});
  return idEvent;
}

// Timer messages are made on demand by NextMessage and are not queued by it, so once the record is
// gone no WM_TIMER from it is left waiting.
bool KillTimer(HWND hwnd, uintptr_t idEvent) {
  auto& t = P().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const TimerRecord& r) {
    return r.hwnd == hwnd && r.id == idEvent;
  });
  if (it == t.end()) return false;
  t.erase(it);
  return true;
}

// Holds one hook: a new one replaces the old, and null turns it off.
void SetInputEventHook(void (*hook)(const SDL_Event&)) { P().hook = hook; }

// Counts calls instead of storing a state: after two hides it takes two shows to bring the pointer
// back. Returns the new count.
int ShowCursor(bool show) {
  P().cursorCount += show ? 1 : -1;
  ApplyCursor();
  return P().cursorCount;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = P().cursor;
  P().cursor = cursor;
  P().cursorChosen = true;
  ApplyCursor();
  return old;
}

// Bit 15 means down, which makes the result negative, and bit 0 is the toggle: a stored 0x81 gives
// 0x8001. The state is that of the last event drained, so it changes only while messages are being
// fetched.
int16_t GetKeyState(int virtualKey) {
  uint8_t k = P().keys[virtualKey & 0xFF];
  int16_t r = static_cast<int16_t>(k & 1);
  if (k & 0x80) r = static_cast<int16_t>(r | static_cast<int16_t>(0x8000));
  return r;
}

// Clears the toggle bits as well as the pressed keys.
void ResetKeyState() {
  for (uint8_t& k : P().keys) k = 0;
}

// Letters follow the keyboard layout through the key symbol: the key in the Q position of a French
// layout gives 'A'. Everything else goes by physical position. Returns 0 for a key without a code,
// and ConvertKey then drops the event.
int VirtualKeyOf(const SDL_Keysym& key) {
  SDL_Keycode kc = key.sym;
  if (kc >= 'a' && kc <= 'z') return static_cast<int>(kc - 'a' + 'A');
  SDL_Scancode sc = key.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers the digit keys 1 to 9 and then 0, so 0 needs its own line; the keypad digits are
  // ordered the same way.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  // F13 to F24 are a separate range in SDL but follow F12 directly in the virtual codes, hence the
  // 12: F13 gives VK_F1 + 12.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    // Both sides share one code here; ConvertKey tells them apart by scancode.
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    default: return 0;
  }
}

}  // namespace plat
