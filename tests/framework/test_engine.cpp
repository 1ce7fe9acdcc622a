// The engine: frame-time smoothing, the frame counter, the brightness overlay, the
// message decoding into callbacks and the device state set at every reset.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/kx_engine.h"
#include "platform/clock.h"
#include "platform/device_record.h"
#include "support/scene_harness.h"

using namespace plat;

namespace {

// Switches the clock to fixed steps of 16 while the object lives and sets the step to 0 again in
// its destructor, so the setting is undone even when an ASSERT leaves a test early.
class FixedClock {
 public:
  FixedClock() { SetFixedStep(16); }
  ~FixedClock() { SetFixedStep(0); }
};

// Each measurement gives 0.9 times the old FrameDelta plus 0.1 times the time since the last one.
// ElapsedSeconds only returns that value, so the test stores it in FrameDelta itself where it
// wants a chain of frames.
TEST(EngineTiming, SmoothingMovesATenthTowardTheMeasuredStep) {
  FixedClock clock;
  TKXEngine e;
  EXPECT_FLOAT_EQ(e.FrameDelta, 0.0f) << "the constructor's first step measures no time";

  // A long stall of one second after frames of 20 ms.
  e.FrameDelta = 0.02f;
  // 0.9 * 0.02 + 0.1 * 1.0 = 0.118, so a stall of a whole second lengthens the next step to little
  // more than a tenth of a second.
  AdvanceClock(1000);
  EXPECT_NEAR(e.ElapsedSeconds(), 0.9f * 0.02f + 0.1f * 1.0f, 1e-6f);

  // From the near-zero start (0 replaced by 1e-8) the value rises toward the true step.
  e.FrameDelta = 1e-8f;
  float prev = e.FrameDelta;
  // The five steps are about 0.0020, 0.0038, 0.0054, 0.0069 and 0.0082: each one closes a tenth of
  // the remaining gap to 0.02 and so never passes it.
  for (int i = 0; i < 5; ++i) {
    AdvanceClock(20);
    e.FrameDelta = e.ElapsedSeconds();
    EXPECT_GT(e.FrameDelta, prev);
    EXPECT_LT(e.FrameDelta, 0.02f);
    prev = e.FrameDelta;
  }
  // No time passed: the step decays by a tenth.
  EXPECT_NEAR(e.ElapsedSeconds(), 0.9f * prev, 1e-7f);

  // DoUpdate stores the step and sums it.
  e.TotalTime = 0;
  // The old step equals the measured one, and 0.9 * 0.05 + 0.1 * 0.05 is 0.05 again. The smoothing
  // therefore leaves the number alone, and TotalTime, starting from 0, must hold exactly this one
  // step.
  e.FrameDelta = 0.05f;
  AdvanceClock(50);
  e.DoUpdate();
  EXPECT_NEAR(e.FrameDelta, 0.05f, 1e-6f);
  EXPECT_NEAR(e.TotalTime, 0.05f, 1e-6f);
}

// CountFPS adds FrameDelta to a running sum and counts its calls. It returns 0 until the sum
// reaches one second, then the number of calls: with steps of 0.5 the first call sums 0.5 and
// returns 0, the second reaches 1.0 and returns 2.
TEST(EngineTiming, CountFpsPublishesOncePerSecondOfSummedFrameTime) {
  struct Case {
    float frameDelta;
    // 62 calls for the 1/60 case leave room for a result that arrives at call 61.
    int calls;          // calls made
    int publishedAt;    // the first call that returns non-zero
    int32_t published;  // the value it returns
  } cases[] = {
      {1.0f / 60.0f, 62, 60, 60},  // 60 frames per second
      {0.5f, 3, 2, 2},             // a frame every half second: published after two calls
      {2.0f, 2, 1, 1},             // a frame every two seconds: each call publishes 1
      {1.0f, 2, 1, 1},             // exactly one second counts (>= 1.0)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameDelta);
    TKXEngine e;
    e.FrameDelta = c.frameDelta;
    int first = 0;
    int32_t value = 0;
    for (int i = 1; i <= c.calls; ++i) {
      int32_t v = e.CountFPS();
      // Keeps only the first non-zero return. Calls before it must give 0, while the calls after
      // it are made but not checked.
      if (v != 0 && first == 0) {
        first = i;
        value = v;
      }
      if (first == 0) {
        EXPECT_EQ(v, 0) << "call " << i;
      }
    }
    // Summing 1/60 in single precision may reach 1.0 one call late.
    EXPECT_GE(first, c.publishedAt);
    // The steps 0.5, 1 and 2 are exact in binary and need no slack. The bounds are shared by all
    // cases, so the 1/60 case passes with 60 at call 60 as well as with 61 at call 61.
    EXPECT_LE(first, c.publishedAt + 1);
    EXPECT_GE(value, c.published);
    EXPECT_LE(value, c.published + 1);
  }
}

// A started engine on the recording device, windowed 640 x 480.
class StartedEngine : public ::testing::Test {
 protected:
  // Fullscreen has to be cleared before Start, which creates the window and the device. A failed
  // ASSERT in here makes the test framework skip the test body, so the tests can use engine and
  // rec without checking them.
  void SetUp() override {
    engine = std::make_unique<TKXEngine>();
    engine->Fullscreen = 0;
    ASSERT_EQ(engine->Start(), S_OK);
    rec = dynamic_cast<RecordingDevice*>(engine->Device.get());
    ASSERT_NE(rec, nullptr);
  }
  // Reads the colours back from the bytes of the vertex buffer, not from OverlayVertices, to prove
  // that a new level was written through to the buffer. The memcpy avoids reading a vertex through
  // a cast byte pointer.
  std::vector<uint32_t> OverlayColours() const {
    std::vector<uint32_t> c;
    const uint8_t* data = engine->OverlayBuffer->Data();
    for (int i = 0; i < 4; ++i) {
      TScreenVertex v;
      std::memcpy(&v, data + i * sizeof v, sizeof v);
      c.push_back(v.Color);
    }
    return c;
  }
  // Declared before engine, so the scripted backend is in place when Start asks for a device and
  // is destroyed only after the engine is gone.
  kktest::DeviceScript script{DeviceBackend::Recording};
  std::unique_ptr<TKXEngine> engine;
  // Not owned: it points at the object held by engine->Device and is valid only as long as that
  // one lives.
  RecordingDevice* rec = nullptr;
};

// Levels from 0 up give white with alpha = level, negative ones give black with alpha = -level -
// 1. So -18 gives 17, which is 0x11, and -256 gives 255. Both -1 and 0 have alpha 0 and differ
// only in the invisible colour.
TEST_F(StartedEngine, BrightnessAlphaTakesTheLowByteOfTheLevelRule) {
  struct Case {
    int32_t level;
    uint32_t colour;
  } cases[] = {
      {-256, 0xFF000000u},  // alpha 255: black
      {-18, 0x11000000u},   // alpha 17
      {-1, 0x00000000u},    // alpha 0: no change
      {0, 0x00FFFFFFu},
      {255, 0xFFFFFFFFu},  // full white
  };
  for (const Case& c : cases) {
    engine->SetBrightness(c.level);
    EXPECT_EQ(engine->Brightness, c.level);
    // All four corners need the same colour, both in the buffer and in the engine's own array
    // checked next, or the overlay would show a gradient.
    EXPECT_EQ(OverlayColours(), std::vector<uint32_t>(4, c.colour)) << c.level;
    EXPECT_EQ(engine->OverlayVertices[0].Color, c.colour);
  }
}

TEST_F(StartedEngine, OverlayCoversTheBackBufferAndSurvivesAReset) {
  // The quad as a triangle strip over the back buffer.
  const float want[4][2] = {{0, 480}, {0, 0}, {640, 480}, {640, 0}};
  // The order is bottom left, top left, bottom right, top right, which makes the two triangles of
  // the strip cover the whole 640 x 480 area.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(engine->OverlayVertices[i].X, want[i][0]);
    EXPECT_EQ(engine->OverlayVertices[i].Y, want[i][1]);
    EXPECT_EQ(engine->OverlayVertices[i].Rhw, 0.5f);
  }
  engine->SetBrightness(-18);
  // The mode change rebuilds the overlay. Vertex 2 is the bottom right corner, so its X must
  // follow the new width, and the colour must still be that of level -18.
  ASSERT_EQ(engine->ChangeMode(800, 600, 16, false), S_OK);
  ASSERT_EQ(engine->OverlayReady, 1);
  EXPECT_EQ(engine->OverlayVertices[2].X, 800.0f);
  EXPECT_EQ(OverlayColours(), std::vector<uint32_t>(4, 0x11000000u)) << "the level is re-applied";

  // Without the overlay a new level is not kept.
  engine->DoDeviceLost();
  EXPECT_EQ(engine->OverlayReady, 0);
  EXPECT_FALSE(engine->OverlayBuffer);
  engine->SetBrightness(100);
  // The level from before the loss stays, so a later rebuild of the overlay has the last one that
  // was really applied.
  EXPECT_EQ(engine->Brightness, -18);
  engine->DrawBrightness();  // does nothing
}

// Darkening draws black and keeps 1 - alpha of the picture: level -90 has alpha 89, which leaves
// 166/255 or about 65 percent. Brightening adds white times alpha on top: level 90 adds 90/255,
// about 35 percent.
TEST_F(StartedEngine, DrawBrightnessBlendsByTheSignOfTheLevel) {
  for (int32_t level : {-90, 90}) {
    engine->SetBrightness(level);
    // Cleared after SetBrightness, so the trace holds only what the draw itself does.
    rec->ClearTrace();
    engine->DrawBrightness();
    const std::vector<std::string>& t = rec->Trace();
    auto has = [&](const std::string& line) {
      for (const auto& l : t)
        if (l == line) return true;
      return false;
    };
    EXPECT_TRUE(has(level < 0 ? "SetRenderState SRCBLEND SRCALPHASAT" : "SetRenderState SRCBLEND SRCALPHA"))
        << level;
    EXPECT_TRUE(has(level < 0 ? "SetRenderState DESTBLEND INVSRCALPHA" : "SetRenderState DESTBLEND ONE")) << level;
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(rec->TraceLines("DrawPrimitive").empty());
    // Four strip vertices from index 0 on make two primitives.
    EXPECT_EQ(rec->TraceLines("DrawPrimitive").back(), "DrawPrimitive TRIANGLESTRIP 0 2");
    // Blending is switched off again after the draw.
    EXPECT_EQ(rec->TraceLines("SetRenderState ALPHABLENDENABLE").back(), "SetRenderState ALPHABLENDENABLE 0");
  }
}

// Nothing is set by the test: the values read here are those that Start left on the device.
TEST_F(StartedEngine, ResetSetsTheBaseStatesOfEveryStage) {
  uint32_t v = 0;
  Device& d = *engine->Device;
  struct RS {
    D3DRENDERSTATETYPE s;
    uint32_t want;
  } rs[] = {{D3DRS_DITHERENABLE, 1}, {D3DRS_SPECULARENABLE, 0}, {D3DRS_FILLMODE, D3DFILL_SOLID},
            {D3DRS_AMBIENT, 0xFF000000u}, {D3DRS_CULLMODE, D3DCULL_CCW}};
  for (const RS& r : rs) {
    d.GetRenderState(r.s, &v);
    EXPECT_EQ(v, r.want) << r.s;
  }
  // Only stage 0 combines texture and diffuse colour. The filter and the second colour argument
  // are set on the switched-off stages too, so a stage that is enabled later already has them.
  for (uint32_t stage = 0; stage < 8; ++stage) {
    d.GetTextureStageState(stage, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d.GetTextureStageState(stage, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d.GetTextureStageState(stage, D3DTSS_MINFILTER, &v);
    EXPECT_EQ(v, D3DTEXF_LINEAR);
    d.GetTextureStageState(stage, D3DTSS_COLORARG2, &v);
    EXPECT_EQ(v, D3DTA_DIFFUSE);
  }
  EXPECT_TRUE(D3DXMatrixIsIdentity(&engine->WorldMatrix));
}

TEST_F(StartedEngine, DeviceOperations) {
  Device& d = *engine->Device;
  // Starts from all zeros and holds just a scale of 2 in X and 4 in Y, so every element checked
  // below can be traced to its source.
  D3DXMATRIX m{};
  m._11 = 2.0f;
  m._22 = 4.0f;
  m._44 = 1.0f;
  // The texture matrix maps normals from -1..1 to 0..1 with Y turned over, since V runs downwards:
  // 0.5 * 2 = 1, -0.5 * 4 = -2, and an offset of 0.5 on both axes. The last argument, 2, selects
  // the fourfold modulation.
  engine->EnableSphereMap(1, m, 2);
  uint32_t v = 0;
  d.GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_MODULATE4X);
  d.GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &v);
  EXPECT_EQ(v, D3DTSS_TCI_CAMERASPACENORMAL);
  d.GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &v);
  EXPECT_EQ(v, D3DTTFF_COUNT2);
  D3DMATRIX t{};
  d.GetTransform(D3DTS_TEXTURE1, &t);
  EXPECT_EQ(t._11, 1.0f);
  EXPECT_EQ(t._22, -2.0f);
  EXPECT_EQ(t._41, 0.5f);
  EXPECT_EQ(t._42, 0.5f);
  // m._33 is 0, so this 1 is not copied from the matrix passed in.
  EXPECT_EQ(t._33, 1.0f);
  engine->EnableSphereMap(9, m, 0);  // stages beyond 7 get no texture transform, and no crash

  // Disabling leaves the second colour argument at the texture, not at the diffuse colour that a
  // reset sets.
  engine->DisableSphereMap(1);
  d.GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_DISABLE);
  d.GetTextureStageState(1, D3DTSS_COLORARG2, &v);
  EXPECT_EQ(v, D3DTA_TEXTURE);

  EXPECT_EQ(engine->SetDirectionalLight(ColorValue(1, 0.5f, 0.25f, 1), ColorValue(0.1f, 0.1f, 0.1f, 0), ZeroColor,
                                        D3DXVECTOR3(0, -1, 0), 0.0f, 0),
            S_OK);
  D3DLIGHT8 l{};
  d.GetLight(0, &l);
  EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(l.Diffuse.g, 0.5f);
  EXPECT_EQ(l.Direction.y, -1.0f);
  // Neither of the two trailing arguments is 1, so the method supplies the constant attenuation
  // itself.
  EXPECT_EQ(l.Attenuation0, 1.0f);
  EXPECT_EQ(l.Range, 0.0f);
  // The same call that fills the light also switches it on; no second step is needed.
  bool enabled = false;
  d.GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);

  engine->SetLighting(false);
  d.GetRenderState(D3DRS_LIGHTING, &v);
  EXPECT_EQ(v, 0u);
  D3DXMATRIX w;
  D3DXMatrixTranslation(&w, 1, 2, 3);
  // The matrix must reach both the device and the engine's own copy. A translation sits in the
  // fourth row, so Y is _42 and Z is _43.
  engine->SetWorldMatrix(w);
  d.GetTransform(D3DTS_WORLD, &t);
  EXPECT_EQ(t._42, 2.0f);
  EXPECT_EQ(engine->WorldMatrix._43, 3.0f);
}

// ---------------------------------------------------------------- message decoding

struct Received {
  std::string kind;
  // -1 for moves and keys, which have no button.
  int32_t button;
  TShiftState shift;
  int32_t x, y;
  // 0 in the mouse entries, just as x and y are 0 in the key entries.
  uint16_t key;
};
// The callbacks are plain functions without a context argument, so they report through this list.
// A test that installs them has to clear it first.
std::vector<Received> received;
void OnDown(int32_t b, TShiftState s, int32_t x, int32_t y) { received.push_back({"down", b, s, x, y, 0}); }
void OnUp(int32_t b, TShiftState s, int32_t x, int32_t y) { received.push_back({"up", b, s, x, y, 0}); }
void OnMove(TShiftState s, int32_t x, int32_t y) { received.push_back({"move", -1, s, x, y, 0}); }
void OnKeyDown(uint16_t k, TShiftState s) { received.push_back({"keydown", -1, s, 0, 0, k}); }
void OnKeyUp(uint16_t k, TShiftState s) { received.push_back({"keyup", -1, s, 0, 0, k}); }

// All flags together give 1 + 4 + 8 + 16 + 32 = 0x3D. Bit 1, Alt, stays clear because the mouse
// flags have none for it.
TEST(EngineMessages, MouseShiftBitsComeFromTheMessageFlags) {
  struct Case {
    WPARAM flags;
    TShiftState shift;
  } cases[] = {
      {0, 0},
      {MK_SHIFT, ssShift},
      {MK_CONTROL, ssCtrl},
      {MK_LBUTTON, ssLeft},
      {MK_RBUTTON, ssRight},
      {MK_MBUTTON, ssMiddle},
      {MK_SHIFT | MK_CONTROL | MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, 0x3D},
  };
  for (const Case& c : cases) EXPECT_EQ(MouseShiftState(c.flags), c.shift) << c.flags;
  // The shift set's bit positions: Shift 0, Alt 1, Ctrl 2, Left 3, Right 4, Middle 5.
  EXPECT_EQ(ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle, 0x3F);
}

TEST(EngineMessages, CallbacksGetButtonShiftAndUnsignedPosition) {
  TKXEngine e;
  e.OnMouseDown = OnDown;
  e.OnMouseUp = OnUp;
  e.OnMouseMove = OnMove;
  received.clear();
  EXPECT_EQ(e.DoMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20)), -1);
  // -1 is packed into 16 bits as 0xFFFF and comes out as 65535. A callback thus sees a position
  // left of or above the client area as a large positive number.
  e.DoMessage(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(-1, 5));
  // The button comes from the message and not from the flags, which here name only Ctrl.
  e.DoMessage(nullptr, WM_MBUTTONUP, MK_CONTROL, MAKELPARAM(1, -2));
  e.DoMessage(nullptr, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(300, 200));
  e.DoMessage(nullptr, WM_RBUTTONUP, 0, 0);
  e.DoMessage(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(7, 8));
  e.DoMessage(nullptr, WM_MBUTTONDOWN, MK_MBUTTON, 0);
  // Guards the indexing below and shows that each message made exactly one callback.
  ASSERT_EQ(received.size(), 7u);
  auto is = [](const Received& r, const char* kind, int32_t b, TShiftState s, int32_t x, int32_t y) {
    return r.kind == kind && r.button == b && r.shift == s && r.x == x && r.y == y;
  };
  EXPECT_TRUE(is(received[0], "down", mbLeft, ssLeft | ssShift, 10, 20));
  EXPECT_TRUE(is(received[1], "down", mbRight, ssRight, 65535, 5)) << "X is the unsigned low word";
  EXPECT_TRUE(is(received[2], "up", mbMiddle, ssCtrl, 1, 65534));
  EXPECT_TRUE(is(received[3], "move", -1, ssMiddle, 300, 200));
  EXPECT_TRUE(is(received[4], "up", mbRight, 0, 0, 0));
  EXPECT_TRUE(is(received[5], "up", mbLeft, 0, 7, 8));
  EXPECT_TRUE(is(received[6], "down", mbMiddle, ssMiddle, 0, 0));

  // Unset callbacks are skipped; the default procedure still runs for them.
  TKXEngine bare;
  EXPECT_EQ(bare.DoMessage(nullptr, WM_LBUTTONDOWN, 0, 0), -1);
  EXPECT_EQ(bare.DoMessage(nullptr, WM_KEYDOWN, 'A', 0), -1);
  EXPECT_EQ(bare.DoMessage(nullptr, WM_TIMER, 0, 0), -1);
}

TEST(EngineMessages, KeyShiftComesFromTheKeyStateAndAltFromTheContextBit) {
  ASSERT_TRUE(EnsureVideo());
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "KeyShiftTest";
  RegisterClass(&wc);
  HWND w = CreateWindow("KeyShiftTest", "k", WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // Sends a key event through SDL and pumps it until the queue is empty, which updates the key
  // state that the engine asks for. The window has the default procedure, so these events never
  // reach the engine's callbacks, and only the four direct DoMessage calls are recorded.
  auto key = [&](SDL_Scancode sc, SDL_Keycode kc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(SdlWindowOf(w));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = kc;
    SDL_PushEvent(&e);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  };
  TKXEngine e;
  e.OnKeyDown = OnKeyDown;
  e.OnKeyUp = OnKeyUp;
  received.clear();
  e.DoMessage(nullptr, WM_KEYDOWN, 'Q', 0);
  key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
  e.DoMessage(nullptr, WM_KEYDOWN, 'Q', 0);
  key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, true);
  // Bit 29 of lParam is the context bit, set while Alt is held. Shift and the right Ctrl are still
  // down from the events above, so all three bits are expected.
  e.DoMessage(nullptr, WM_KEYUP, 0x1234, 1 << 29);
  // Releasing both keys lets the last message prove that the state clears, and leaves no key held
  // for later tests.
  key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, false);
  e.DoMessage(nullptr, WM_KEYDOWN, 0x10041, 0);
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].shift, 0);
  EXPECT_EQ(received[0].key, 'Q');
  EXPECT_EQ(received[1].shift, ssShift) << "from the key state, not from the message";
  EXPECT_EQ(received[2].kind, "keyup");
  EXPECT_EQ(received[2].shift, ssShift | ssCtrl | ssAlt);
  EXPECT_EQ(received[2].key, 0x1234);
  EXPECT_EQ(received[3].shift, 0);
  EXPECT_EQ(received[3].key, 0x41) << "the key is the low 16 bits of wParam";
  DestroyWindow(w);
}

}  // namespace
