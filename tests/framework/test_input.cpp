// Keyboard and mouse input: the scancode table, snapshots at Update, the wheel, and the
// failure paths (no mouse, no DirectInput, lost input).
#include <gtest/gtest.h>

#include <set>

#include "framework/kx_engine.h"
#include "framework/u_input.h"
#include "platform/input.h"
#include "support/scene_harness.h"

using namespace plat;

namespace {

// Carries no window ID, as these events go straight to FeedInputEvent and not through the message
// pump.
SDL_Event Key(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  return e;
}

SDL_Event Button(uint8_t sdlButton, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = sdlButton;
  return e;
}

// One notch counts 120 units in the results below. The normal direction keeps the sign, so
// positive is away from the user.
SDL_Event Wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event Motion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

// The hooks and the key and mouse state are shared by the whole process. Both are reset before and
// after each test, so neither a held key nor a simulated failure leaks into the next one.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputHooks() = InputTestHooks{};
    ResetInputState();
  }
  void TearDown() override {
    InputHooks() = InputTestHooks{};
    ResetInputState();
  }
};

// Keys that share a base code with another key have 0x80 added: Return is 0x1C and keypad Enter
// 0x9C, keypad 7 is 0x47 and Home 0xC7. A scancode without a key gives 0.
TEST(InputKeyTable, PcKeysMapToTheirDirectInputCodes) {
  const struct {
    SDL_Scancode sc;
    uint8_t dik;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_Q, 0x10},         {SDL_SCANCODE_P, 0x19},        {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_LCTRL, 0x1D},     {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_L, 0x26},
      {SDL_SCANCODE_LSHIFT, 0x2A},    {SDL_SCANCODE_Z, 0x2C},        {SDL_SCANCODE_M, 0x32},
      {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_F5, 0x3F},
      {SDL_SCANCODE_F10, 0x44},       {SDL_SCANCODE_F11, 0x57},      {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_KP_7, 0x47},      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},
      {SDL_SCANCODE_KP_0, 0x52},      {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
      {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8},     {SDL_SCANCODE_HOME, 0xC7},
      {SDL_SCANCODE_UP, 0xC8},        {SDL_SCANCODE_PAGEUP, 0xC9},   {SDL_SCANCODE_LEFT, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD},     {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_DELETE, 0xD3},
      {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectInputKeyOf(c.sc), c.dik) << SDL_GetScancodeName(c.sc);
}

TEST(InputKeyTable, EveryKeyOfA105KeyBoardHasItsOwnCode) {
  std::set<uint8_t> seen;
  auto check = [&](SDL_Scancode sc) {
    const uint8_t k = DirectInputKeyOf(sc);
    EXPECT_NE(k, 0) << SDL_GetScancodeName(sc);
    // insert reports false for a code already in the set, which names the second key of a clashing
    // pair.
    EXPECT_TRUE(seen.insert(k).second) << SDL_GetScancodeName(sc) << " shares its code";
  };
  // The scancodes from A to the keypad period are 96 in a row. Less the one left out that makes
  // 95, and with the two single keys and the eight modifiers below, 105.
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_KP_PERIOD; ++sc)
    if (sc != SDL_SCANCODE_NONUSHASH) check(static_cast<SDL_Scancode>(sc));  // the ISO key shares '\'
  check(SDL_SCANCODE_NONUSBACKSLASH);
  check(SDL_SCANCODE_APPLICATION);
  for (int sc = SDL_SCANCODE_LCTRL; sc <= SDL_SCANCODE_RGUI; ++sc) check(static_cast<SDL_Scancode>(sc));
}

TEST_F(InputTest, KeysAreASnapshotTakenAtUpdate) {
  TKXInputEngine in(nullptr);
  ASSERT_EQ(in.Ready, 1);
  // Feeding an event changes only the live state; Update copies it into KeyState, which KeyDown
  // reads.
  FeedInputEvent(Key(SDL_SCANCODE_SPACE, true));
  EXPECT_FALSE(in.KeyDown(DIK_SPACE)) << "not before the update";
  ASSERT_EQ(in.Update(), S_OK);
  EXPECT_TRUE(in.KeyDown(DIK_SPACE));
  FeedInputEvent(Key(SDL_SCANCODE_SPACE, false));
  EXPECT_TRUE(in.KeyDown(DIK_SPACE)) << "two queries between updates agree";
  EXPECT_TRUE(in.KeyDown(DIK_SPACE));
  in.Update();
  EXPECT_FALSE(in.KeyDown(DIK_SPACE));

  // Pressed and released between two updates: never seen.
  FeedInputEvent(Key(SDL_SCANCODE_F1, true));
  FeedInputEvent(Key(SDL_SCANCODE_F1, false));
  in.Update();
  // Update copies states, not events, so a press shorter than one frame leaves no trace.
  EXPECT_FALSE(in.KeyDown(DIK_F1));
  EXPECT_EQ(in.KeyState[DIK_F1], 0);
}

// The engine numbers the buttons left 0, right 1, middle 2, unlike SDL, where the middle button
// comes before the right one.
TEST_F(InputTest, MouseButtonsAndWheel) {
  TKXInputEngine in(nullptr);
  ASSERT_EQ(in.Ready, 1);
  FeedInputEvent(Button(SDL_BUTTON_LEFT, true));
  FeedInputEvent(Button(SDL_BUTTON_MIDDLE, true));
  FeedInputEvent(Wheel(2));
  FeedInputEvent(Motion(5, -3));
  in.Update();
  EXPECT_TRUE(in.MouseButtonDown(0));
  EXPECT_FALSE(in.MouseButtonDown(1));
  EXPECT_TRUE(in.MouseButtonDown(2));
  // Two notches of 120 units, with the factor still at its initial value.
  EXPECT_FLOAT_EQ(in.WheelDelta(), 240.0f);
  EXPECT_FLOAT_EQ(in.WheelDelta(), 240.0f) << "holds until the next update";
  EXPECT_EQ(in.MouseState.lX, 5);
  EXPECT_EQ(in.MouseState.lY, -3);

  FeedInputEvent(Button(SDL_BUTTON_LEFT, false));
  FeedInputEvent(Button(SDL_BUTTON_RIGHT, true));
  in.Update();
  EXPECT_FALSE(in.MouseButtonDown(0));
  EXPECT_TRUE(in.MouseButtonDown(1));
  EXPECT_FLOAT_EQ(in.WheelDelta(), 0.0f) << "no movement since the last update";
  // Movement is relative: each update takes what has gathered since the last one and starts again
  // from 0, while a held button stays down.
  EXPECT_EQ(in.MouseState.lX, 0);

  in.WheelFactor = 0.5f;
  FeedInputEvent(Wheel(-1));
  in.Update();
  // -1 * 120 * 0.5 = -60: the factor scales the result and keeps its sign.
  EXPECT_FLOAT_EQ(in.WheelDelta(), -60.0f);
}

TEST_F(InputTest, WithoutAMouseOrDirectInputNothingAnswers) {
  for (int variant = 0; variant < 2; ++variant) {
    // Clears the hook of the previous round, so the second variant fails only because the creation
    // is refused.
    InputHooks() = InputTestHooks{};
    (variant == 0 ? InputHooks().mouseDetached : InputHooks().refuseCreate) = true;
    // Key and button are really down, so the False answers below come from the engine not being
    // ready and not from idle devices.
    FeedInputEvent(Key(SDL_SCANCODE_RETURN, true));
    FeedInputEvent(Button(SDL_BUTTON_LEFT, true));
    TKXInputEngine in(nullptr);
    EXPECT_EQ(in.Ready, 0);
    EXPECT_EQ(in.Update(), E_FAIL);
    EXPECT_FALSE(in.KeyDown(DIK_RETURN)) << "even the keyboard answers False";
    EXPECT_FALSE(in.MouseButtonDown(0));
    EXPECT_FLOAT_EQ(in.WheelDelta(), 0.0f);
    // Close has to cope with an engine that never became ready.
    in.Close();
  }
}

// An update that finds the input lost acquires it once and reads again. If that fails, it returns
// the error and leaves the last snapshot alone.
TEST_F(InputTest, LostInputIsAcquiredAgainOnce) {
  TKXInputEngine in(nullptr);
  ASSERT_EQ(in.Ready, 1);
  FeedInputEvent(Key(SDL_SCANCODE_A, true));
  in.Update();
  ASSERT_TRUE(in.KeyDown(DIK_A));

  // Lost, and acquiring works: the update reads the current state.
  SimulateInputLoss();
  // Both keys change after the loss, so the old snapshot would give the wrong answer for each of
  // them.
  FeedInputEvent(Key(SDL_SCANCODE_A, false));
  FeedInputEvent(Key(SDL_SCANCODE_B, true));
  EXPECT_EQ(in.Update(), S_OK);
  EXPECT_FALSE(in.KeyDown(DIK_A));
  EXPECT_TRUE(in.KeyDown(DIK_B));

  // Lost, and acquiring fails: the update reports it and the old state stays.
  SimulateInputLoss();
  InputHooks().refuseAcquire = true;
  FeedInputEvent(Key(SDL_SCANCODE_B, false));
  EXPECT_EQ(in.Update(), DIERR_OTHERAPPHASPRIO);
  // B is already up, but the failed update copied nothing, so its last known state is still
  // reported.
  EXPECT_TRUE(in.KeyDown(DIK_B));

  InputHooks().refuseAcquire = false;
  // Nothing has to be reopened after a failure: the next update tries to acquire again by itself.
  EXPECT_EQ(in.Update(), S_OK);
  EXPECT_FALSE(in.KeyDown(DIK_B));

  in.Close();
  EXPECT_EQ(in.Ready, 0);
  EXPECT_FALSE(in.KeyDown(DIK_B));
}

// The engine makes the input object with its window; the pump's events reach it.
TEST_F(InputTest, TheStartedEngineReadsKeysThroughThePump) {
  // Declared before the engine so that it outlives it.
  kktest::DeviceScript script{DeviceBackend::Recording};
  auto engine = std::make_unique<TKXEngine>();
  engine->Fullscreen = 0;
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_NE(engine->InputEngine, nullptr);
  // Refers to an object that the engine owns; it must not be used after Shutdown below.
  TKXInputEngine& in = *engine->InputEngine;
  ASSERT_EQ(in.Ready, 1);
  EXPECT_EQ(in.Window, engine->Window);

  SDL_Event e = Key(SDL_SCANCODE_ESCAPE, true);
  // This event takes the way through the message pump, so it needs the ID of the engine's window.
  e.key.windowID = SDL_GetWindowID(SdlWindowOf(engine->Window));
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // The pump only updates the live state; the key shows up in the snapshot with this call.
  in.Update();
  EXPECT_TRUE(in.KeyDown(DIK_ESCAPE));

  engine->Shutdown();
  EXPECT_EQ(engine->InputEngine, nullptr);
}

}  // namespace
