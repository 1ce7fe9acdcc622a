// Stands in for the Win32 window class, window, message loop, window timers, cursor display
// and key state. One SDL2 window per created window; the message pump turns SDL events into
// the window messages (with their Windows wParam/lParam encodings) and serves window timers
// on the calling thread. No child windows, menus, accelerators (LoadAccelerators gives
// nothing), WM_CHAR, double clicks or non-client messages.
//
// Coordinates: a caption window's outer rectangle equals its client rectangle here (the
// system draws its frame outside what we see), so AdjustWindowRect leaves a rectangle as it
// is. While a logical size is set (full screen: the back buffer stretched over a
// desktop-sized window), mouse positions are scaled to that size, as a full-screen display
// mode of that size would report them.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

namespace plat {

struct WindowRecord;
using HWND = WindowRecord*;
using HINSTANCE = void*;
using HICON = void*;
using HCURSOR = void*;
using HACCEL = void*;
using HMENU = void*;
using UINT = uint32_t;
using DWORD = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND hwnd, uint32_t msg, uintptr_t idEvent, uint32_t time);

struct POINT {
  int32_t x, y;
};

struct RECT {
  int32_t left, top, right, bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  uintptr_t hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_SYSCOMMAND wParam.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// Mouse-message key flags (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr int HTCLIENT = 1;
constexpr short WHEEL_DELTA = 120;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

constexpr int GWL_STYLE = -16;

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Virtual-key codes (letters and digits are their ASCII capitals).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;
constexpr int VK_OEM_102 = 0xE2;

// Predefined cursor and icon names.
inline const char* const IDC_ARROW = "IDC_ARROW";
inline const char* const IDI_APPLICATION = "IDI_APPLICATION";

// Word helpers.
constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(lo)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}

// The module instance (the executable).
HINSTANCE GetModuleHandle(const char* moduleName);

// Classes and windows.
bool RegisterClass(const WNDCLASS* wc);  // a name registered twice fails
HICON LoadIcon(HINSTANCE instance, const char* name);
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
bool AdjustWindowRect(RECT* rect, DWORD style, bool menu);
// Creates the SDL window (hidden unless WS_VISIBLE); sends WM_GETMINMAXINFO and WM_CREATE
// before it returns. Null when the class is unknown, SDL fails, or WM_CREATE answers -1.
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
bool DestroyWindow(HWND hwnd);  // sends WM_DESTROY, then the window is gone
bool IsWindow(HWND hwnd);
bool ShowWindow(HWND hwnd, int cmd);
bool SetWindowText(HWND hwnd, const std::string& text);  // text in Windows-1252
bool GetWindowRect(HWND hwnd, RECT* rect);               // screen coordinates
bool GetClientRect(HWND hwnd, RECT* rect);               // (0, 0, width, height)
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// GWL_STYLE only: a WS_POPUP style makes the window borderless, a caption style bordered.
int32_t GetWindowLong(HWND hwnd, int index);
int32_t SetWindowLong(HWND hwnd, int index, int32_t value);
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
SDL_Window* SdlWindowOf(HWND hwnd);
HWND WindowFromSdlId(uint32_t windowId);

// Full-screen presentation: the window covers the desktop, and mouse positions are scaled
// to width x height. SetLogicalSize(hwnd, 0, 0) goes back to client pixels.
void SetLogicalSize(HWND hwnd, int width, int height);
// Full screen: the window is placed over its display at the display's size (with or without
// a window manager) and then asked to be full screen; leaving gives back its place, size and
// border from before.
void SetFullscreenDesktop(HWND hwnd, bool fullscreen);

// Messages.
bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; false when it is WM_QUIT (the message is then in msg).
bool GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // calls the procedure
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HACCEL LoadAccelerators(HINSTANCE instance, uintptr_t tableName);  // always null
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);  // always 0

// Window timers, served inside PeekMessage/GetMessage on the calling thread as WM_TIMER
// messages; DispatchMessage of a WM_TIMER with a procedure calls it with GetTickCount.
// A timer with no window uses its return value as id. Setting an existing id replaces it.
uintptr_t SetTimer(HWND hwnd, uintptr_t idEvent, uint32_t elapseMs, TIMERPROC proc);  // 0 = failure
bool KillTimer(HWND hwnd, uintptr_t idEvent);

// Raw event hook for the input layer: every SDL event the pump takes is passed to it (if set)
// before it is turned into messages.
void SetInputEventHook(void (*hook)(const SDL_Event&));

// Cursor: shown while the ShowCursor counter is >= 0 and the current cursor is not null.
int ShowCursor(bool show);  // returns the new counter
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous cursor

// Key state as of the messages taken from the queue so far: bit 15 set (negative) while the
// key is down, bit 0 toggled at every press. VK_SHIFT/VK_CONTROL/VK_MENU cover both keys.
int16_t GetKeyState(int virtualKey);
// Releases every key of that state (for tests that start from no key held).
void ResetKeyState();

// Lazily starts SDL's video subsystem (once per process); false when it cannot start.
bool EnsureVideo();

// Translation of one SDL key to a virtual-key code (0 when there is none).
int VirtualKeyOf(const SDL_Keysym& key);

}  // namespace plat
