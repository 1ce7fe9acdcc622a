// The message pump: SDL events in, window messages with Windows encodings out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/window.h"

using namespace plat;

namespace {

// Pushes hand-made SDL events into the queue, pumps them through PeekMessage and DispatchMessage,
// and compares the window messages that arrive with those Windows would send. The window procedure
// notes messages in g_seen, a global because the procedure is a plain function, and the tests read
// that list after Drain. Events pushed by Key, Window and Button have no effect until the queue is
// pumped, so a test pushes first, drains, and then looks. Timers, the input hook and window
// creation are tested around the same loop.
struct Seen {
  UINT msg;
  WPARAM w;
  LPARAM l;
};
std::vector<Seen> g_seen;
// While this is true the procedure swallows WM_CLOSE, so a test can count close requests and still
// have its window.
bool g_vetoClose = false;

LRESULT CALLBACK_Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Cursor and size-limit queries are left out of the record, since tests compare exact counts and
  // positions in g_seen.
  if (msg != WM_SETCURSOR && msg != WM_GETMINMAXINFO) g_seen.push_back({msg, w, l});
  if (msg == WM_CLOSE && g_vetoClose) return 0;
  // Everything but a vetoed close goes on to the default procedure, which the Alt+F4 and close
  // tests need: it turns the system key into a close and destroys the window.
  return DefWindowProc(hwnd, msg, w, l);
}

class Pump : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureVideo()) << SDL_GetError();
    // The fixture is built anew for each test, but a registered class stays for the life of the
    // process and registering it twice fails.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = CALLBACK_Proc;
      wc.lpszClassName = "Test Window";
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      ASSERT_TRUE(RegisterClass(&wc));
      registered = true;
    }
    hwnd = CreateWindow("Test Window", "t", WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 10, 10, 400, 300, nullptr, nullptr,
                        GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Creating the window already produces messages. They are dispatched first and then cleared
    // from g_seen; the other way round they would turn up in the test's own counts.
    Drain();
    ResetKeyState();  // no key held over from an earlier test in this process
    g_seen.clear();
    g_vetoClose = true;
  }
  void TearDown() override {
    // A test may have destroyed the window itself.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  // Dispatches everything waiting, as a run loop does.
  void Drain() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // The quit message belongs to no window, so it is kept in quit and ends the loop instead of
      // being dispatched.
      if (m.message == WM_QUIT) {
        quit = m;
        break;
      }
      DispatchMessage(&m);
    }
  }
  void Key(SDL_Scancode sc, SDL_Keycode kc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // The window id is how the pump finds the HWND an event belongs to.
    e.key.windowID = SDL_GetWindowID(SdlWindowOf(hwnd));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = kc;
    SDL_PushEvent(&e);
  }
  void Window(SDL_WindowEventID id, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(SdlWindowOf(hwnd));
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = a;
    e.window.data2 = b;
    SDL_PushEvent(&e);
  }
  void Button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(SdlWindowOf(hwnd));
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  // Picks out one kind of message in order of arrival, so a test need not care what else came in
  // between.
  std::vector<Seen> Only(UINT msg) {
    std::vector<Seen> r;
    for (const Seen& s : g_seen)
      if (s.msg == msg) r.push_back(s);
    return r;
  }
  HWND hwnd = nullptr;
  MSG quit{};
};

TEST_F(Pump, KeyMessagesCarryVirtualKeysContextBitAndKeyState) {
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
  Key(SDL_SCANCODE_A, SDLK_a, true);
  Key(SDL_SCANCODE_A, SDLK_a, true, true);  // auto-repeat: previous-state bit
  Key(SDL_SCANCODE_A, SDLK_a, false);
  Drain();
  // Each of the four events gives exactly one message, so the index into g_seen is also the index
  // of the event.
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].msg, WM_KEYDOWN);
  EXPECT_EQ(g_seen[0].w, static_cast<WPARAM>(VK_SHIFT));
  EXPECT_EQ(g_seen[1].msg, WM_KEYDOWN);
  EXPECT_EQ(g_seen[1].w, static_cast<WPARAM>('A'));
  EXPECT_EQ(g_seen[1].l & (1 << 29), 0) << "no Alt context on a plain key-down";
  EXPECT_EQ(g_seen[1].l & (1 << 30), 0);
  EXPECT_NE(g_seen[2].l & (1 << 30), 0) << "repeat has the previous-state bit";
  EXPECT_EQ(g_seen[3].msg, WM_KEYUP);
  // Bit 31 marks a key going up. It is the sign bit of a 32-bit value, hence the unsigned cast and
  // the 1u.
  EXPECT_NE(static_cast<uint32_t>(g_seen[3].l) & (1u << 31), 0u);
  // GetKeyState sets the top bit of a short while a key is down, so held means negative. Shift was
  // never released, while A was.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState('A'), 0);

  g_seen.clear();
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  Key(SDL_SCANCODE_LALT, SDLK_LALT, true);
  Key(SDL_SCANCODE_X, SDLK_x, true);
  Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
  Key(SDL_SCANCODE_X, SDLK_x, true);
  Drain();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // In order: Shift up, Alt down, X, Ctrl down, X. Entries 2 and 4 are thus the same key, once
  // with Alt alone and once with Ctrl added.
  ASSERT_EQ(g_seen.size(), 5u);
  // Alt held: system key messages with the context bit; Ctrl+Alt: key messages with it.
  EXPECT_EQ(g_seen[1].msg, WM_SYSKEYDOWN);
  EXPECT_EQ(g_seen[2].msg, WM_SYSKEYDOWN);
  EXPECT_EQ(g_seen[2].w, static_cast<WPARAM>('X'));
  EXPECT_NE(g_seen[2].l & (1 << 29), 0);
  EXPECT_EQ(g_seen[4].msg, WM_KEYDOWN);
  EXPECT_NE(g_seen[4].l & (1 << 29), 0);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetKeyState(VK_MENU), 0);
}

TEST_F(Pump, AltF4BecomesCloseThroughTheDefaultProcedure) {
  Key(SDL_SCANCODE_LALT, SDLK_LALT, true);
  Key(SDL_SCANCODE_F4, SDLK_F4, true);
  Drain();
  auto sys = Only(WM_SYSCOMMAND);
  // The key press reaches the default procedure, which issues WM_SYSCOMMAND with SC_CLOSE; that in
  // turn leads to WM_CLOSE. Both steps pass through the recording procedure, so both can be
  // counted.
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].w, SC_CLOSE);
  EXPECT_EQ(Only(WM_CLOSE).size(), 1u);
  EXPECT_TRUE(IsWindow(hwnd)) << "the procedure vetoed the close";
}

TEST_F(Pump, MouseMessagesCarryButtonFlagsAndClientPosition) {
  Key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
  Button(SDL_BUTTON_RIGHT, true, 30, 40);
  Button(SDL_BUTTON_LEFT, true, 31, 41);
  Button(SDL_BUTTON_RIGHT, false, 32, 42);
  Drain();
  auto rd = Only(WM_RBUTTONDOWN), ld = Only(WM_LBUTTONDOWN), ru = Only(WM_RBUTTONUP);
  ASSERT_EQ(rd.size(), 1u);
  ASSERT_EQ(ld.size(), 1u);
  ASSERT_EQ(ru.size(), 1u);
  EXPECT_EQ(rd[0].w, MK_RBUTTON | MK_CONTROL);
  EXPECT_EQ(rd[0].l, MAKELPARAM(30, 40));
  // A down message includes the button just pressed as well as those already held, so the left
  // press reports both buttons.
  EXPECT_EQ(ld[0].w, MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
  EXPECT_EQ(ru[0].w, MK_LBUTTON | MK_CONTROL) << "an up message no longer has its own button";
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(ru[0].l)), 32);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(ru[0].l)), 42);
}

TEST_F(Pump, FullScreenLogicalSizeScalesMousePositions) {
  RECT rc;
  ASSERT_TRUE(GetClientRect(hwnd, &rc));
  ASSERT_EQ(rc.right, 400);
  SetLogicalSize(hwnd, 800, 600);
  Button(SDL_BUTTON_LEFT, true, 200, 150);
  Drain();
  auto ld = Only(WM_LBUTTONDOWN);
  ASSERT_EQ(ld.size(), 1u);
  // The client area is 400 by 300 and the logical size twice that, so (200, 150) is reported as
  // (400, 300).
  EXPECT_EQ(ld[0].l, MAKELPARAM(400, 300));
}

// Full screen covers the display whether or not a window manager honours the request, and
// leaving it gives the window back its place and size (or the one set meanwhile).
TEST_F(Pump, FullScreenCoversTheDisplayAndLeavingGivesTheWindowBack) {
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  auto rect = [&] {
    RECT rc{};
    EXPECT_TRUE(GetWindowRect(hwnd, &rc));
    return std::vector<int>{rc.left, rc.top, rc.right, rc.bottom};
  };
  SetFullscreenDesktop(hwnd, true);
  EXPECT_EQ(rect(), (std::vector<int>{display.x, display.y, display.x + display.w, display.y + display.h}));
  SetFullscreenDesktop(hwnd, false);
  // The rectangle holds edges, not sizes: 10 + 400 and 10 + 300.
  EXPECT_EQ(rect(), (std::vector<int>{10, 10, 410, 310}));
  EXPECT_EQ(SDL_GetWindowFlags(SdlWindowOf(hwnd)) & SDL_WINDOW_BORDERLESS, 0u);

  SetFullscreenDesktop(hwnd, true);
  // Moving the window while it is full screen replaces the place to return to, so leaving gives 30
  // + 320 = 350 and 40 + 200 = 240 as the far edges.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 30, 40, 320, 200, 0));
  SetFullscreenDesktop(hwnd, false);
  EXPECT_EQ(rect(), (std::vector<int>{30, 40, 350, 240}));
}

TEST_F(Pump, WindowEventsBecomeSizeActivationPaintAndSizeMoveMessages) {
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_RESTORED);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Window(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400);
  Drain();
  auto sizes = Only(WM_SIZE);
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0].w, SIZE_MINIMIZED);
  EXPECT_EQ(sizes[1].w, SIZE_RESTORED);
  EXPECT_EQ(sizes[2].l, MAKELPARAM(500, 400));
  auto act = Only(WM_ACTIVATEAPP);
  ASSERT_EQ(act.size(), 2u);
  EXPECT_EQ(act[0].w, 0u);
  EXPECT_EQ(act[1].w, 1u);
  EXPECT_EQ(Only(WM_EXITSIZEMOVE).size(), 1u);

  // Paint comes after posted messages, once per invalidation.
  g_seen.clear();
  Window(SDL_WINDOWEVENT_EXPOSED);
  PostMessage(hwnd, WM_USER, 7, 0);
  Drain();
  ASSERT_EQ(g_seen.size(), 2u);
  // The expose event was queued before the message was posted, yet the paint comes second: it
  // waits until no posted message is left.
  EXPECT_EQ(g_seen[0].msg, WM_USER);
  EXPECT_EQ(g_seen[1].msg, WM_PAINT);
}

TEST_F(Pump, ClosingTheWindowGivesOneCloseAndQuitGivesOneToo) {
  Window(SDL_WINDOWEVENT_CLOSE);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  // A window close and a quit waiting together count as one request; the second would otherwise
  // ask the user twice.
  Drain();
  EXPECT_EQ(Only(WM_CLOSE).size(), 1u);

  g_seen.clear();
  SDL_PushEvent(&q);  // SIGTERM arrives as SDL_QUIT alone
  Drain();
  EXPECT_EQ(Only(WM_CLOSE).size(), 1u);

  // Without a veto the default procedure destroys the window.
  g_vetoClose = false;
  SendMessage(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Pump, QuitMessageEndsGetMessageAfterPostedMessages) {
  PostQuitMessage(3);
  PostMessage(hwnd, WM_USER, 1, 0);
  MSG m;
  // Quit was posted first but is held back until the posted messages are used up. GetMessage then
  // returns false, which is what ends a run loop.
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "the quit message is taken once";
}

std::vector<std::pair<uintptr_t, uint32_t>> g_timerCalls;
void OnTimer(HWND, uint32_t msg, uintptr_t id, uint32_t time) {
  EXPECT_EQ(msg, WM_TIMER);
  g_timerCalls.push_back({id, time});
}

TEST_F(Pump, TimersFireInsideTheLoopOnTheFixedClock) {
  SetFixedStep(16);
  g_timerCalls.clear();
  uint32_t start = GetTickCount();
  ASSERT_EQ(SetTimer(hwnd, 5, 200, OnTimer), 5u);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) << "not due yet";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // waits: the fixed clock jumps to the due time
    ASSERT_EQ(m.message, WM_TIMER);
    DispatchMessage(&m);
  }
  ASSERT_EQ(g_timerCalls.size(), 3u);
  EXPECT_EQ(g_timerCalls[0].first, 5u);
  EXPECT_EQ(g_timerCalls[0].second, start + 200);
  // The third call is stamped 3 * 200 after the start, so waiting adds no drift to the period.
  EXPECT_EQ(g_timerCalls[2].second, start + 600);
  // Frames move the fixed clock; a timer due meanwhile fires at the next idle peek.
  for (int i = 0; i < 13; ++i) ClockFramePresented();
  // Thirteen frames of 16 ms move the clock by 208 to start + 808, just past the fourth due time
  // at start + 800.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_TRUE(KillTimer(hwnd, 5));
  // The timer is already gone, so the second call reports failure. The 1000 ms that follow would
  // cover five periods, yet nothing may arrive.
  EXPECT_FALSE(KillTimer(hwnd, 5));
  AdvanceClock(1000);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}

std::vector<Uint32> g_hooked;
// The check runs for each event, including the button press that follows the key press. So the
// pump has to hand both waiting events to the hook before it lets the first message be dispatched.
void Hook(const SDL_Event& e) {
  g_hooked.push_back(e.type);
  EXPECT_TRUE(g_seen.empty()) << "the hook sees the event before any message";
}

TEST_F(Pump, InputHookSeesEveryEventFirst) {
  g_hooked.clear();
  SetInputEventHook(Hook);
  Key(SDL_SCANCODE_B, SDLK_b, true);
  Button(SDL_BUTTON_MIDDLE, true, 1, 2);
  Drain();
  // The hook is global and tests g_seen on each call, so leaving it installed would disturb later
  // tests in the same process.
  SetInputEventHook(nullptr);
  ASSERT_GE(g_hooked.size(), 2u);
  EXPECT_EQ(g_hooked[0], static_cast<Uint32>(SDL_KEYDOWN));
  EXPECT_EQ(g_hooked[1], static_cast<Uint32>(SDL_MOUSEBUTTONDOWN));
  EXPECT_EQ(Only(WM_MBUTTONDOWN).size(), 1u);
}

TEST(Windows, CreateSendsCreateAndUnknownClassFails) {
  ASSERT_TRUE(EnsureVideo());
  EXPECT_EQ(CreateWindow("No Such Class", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Static, because a lambda that captures nothing can still reach it, and only such a lambda
  // converts to a plain window procedure pointer.
  static int creates = 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) ++creates;
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "Create Counter";
  ASSERT_TRUE(RegisterClass(&wc));
  EXPECT_FALSE(RegisterClass(&wc)) << "a class name is registered once";
  // The name differs from the registered one in case only, and still finds the class.
  HWND h = CreateWindow("create counter", "x", WS_CAPTION, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE), static_cast<int32_t>(WS_CAPTION));
  RECT rc;
  ASSERT_TRUE(GetClientRect(h, &rc));
  // The requested size is that of the client area; the caption takes nothing away from it.
  EXPECT_EQ(rc.right, 64);
  EXPECT_EQ(rc.bottom, 48);
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
