// The scene base: choice of device and mode at start-up, the hooks of device creation,
// mode changes and the window messages it handles itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/u_scene.h"
#include "platform/device_record.h"
#include "support/scene_harness.h"

using namespace plat;

namespace {

// A scene that logs its hooks and can be told to fail one of them.
class LoggingScene : public TBasisScene {
 public:
  // Holds one entry per hook call in call order, a failing hook included, because Hook appends
  // before it decides the result. Tests clear it to look at a single step.
  std::vector<std::string> Log;
  // Compared with the name each override passes to Hook, so it has to be spelled as there, for
  // example "DeviceReset".
  std::string FailHook;
  // Counts what reaches DoMessage. A message that WindowMessage answers by itself leaves it
  // unchanged, which is how the message tests tell "handled" from "passed on".
  int Messages = 0;

  Result Hook(const char* name) {
    Log.push_back(name);
    return FailHook == name ? E_FAIL : S_OK;
  }
  Result DoPrepare() override { return Hook("Prepare"); }
  Result DoDeviceCreated() override { return Hook("DeviceCreated"); }
  Result DoDeviceReset() override { return Hook("DeviceReset"); }
  Result DoDraw() override { return Hook("Draw"); }
  Result DoDeviceLost() override { return Hook("DeviceLost"); }
  Result DoDeviceDestroyed() override { return Hook("DeviceDestroyed"); }
  Result DoShutdown() override { return Hook("Shutdown"); }
  // Counts first and then hands over to the base, so the default handling still takes place and
  // the count does not alter behaviour.
  LRESULT DoMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override {
    ++Messages;
    return TBasisScene::DoMessage(w, m, wp, lp);
  }
};

// Fills in the request that Startup reads; no window or device exists yet. The callers declare
// their DeviceScript before the scene, so the scene is destroyed first, while the script is still
// in place.
std::unique_ptr<LoggingScene> MakeScene(int32_t w, int32_t h, int32_t bpp, bool fullscreen) {
  auto s = std::make_unique<LoggingScene>();
  s->Width = w;
  s->Height = h;
  s->Bpp = bpp;
  s->Fullscreen = fullscreen ? 1 : 0;
  return s;
}

TEST(SceneStartup, CreatesWindowAndDeviceWithHooksInOrder) {
  kktest::DeviceScript script(DeviceBackend::Recording);
  auto s = MakeScene(640, 480, 16, false);
  s->Caption = "Scene Test";
  ASSERT_EQ(s->Startup(GetModuleHandle(nullptr)), S_OK);
  // Comparing the whole vector also shows that start-up draws nothing: a "Draw" entry anywhere
  // would fail.
  EXPECT_EQ(s->Log, (std::vector<std::string>{"Prepare", "DeviceCreated", "DeviceReset"}));
  EXPECT_EQ(s->Active, 1);
  EXPECT_EQ(s->Ready, 1);
  EXPECT_EQ(s->Windowed, 1);
  ASSERT_TRUE(IsWindow(s->Window));
  ASSERT_TRUE(s->Device);
  EXPECT_EQ(s->Protokoll.Window, s->Window);
  const D3DPRESENT_PARAMETERS& p = s->Device->PresentParameters();
  EXPECT_EQ(p.Windowed, 1);
  EXPECT_EQ(p.BackBufferWidth, 640u);
  EXPECT_EQ(p.BackBufferHeight, 480u);
  // The request was for 16 bits, yet the back buffer has 32: for a window the requested depth does
  // not pick the format.
  EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8) << "a window takes the desktop format";
  EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(s->BackBufferDesc.Width, 640u);
  // The mask keeps the check to this one capability bit; other bits of Caps2 may have any value.
  EXPECT_EQ(s->DeviceCaps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, D3DCAPS2_CANRENDERWINDOWED);

  s->Shutdown();
  // The log was not cleared after start-up, so the first three entries are those of Startup.
  // Shutdown adds its three in this order: the device is lost, then destroyed, and the scene's own
  // hook comes last.
  EXPECT_EQ(s->Log, (std::vector<std::string>{"Prepare", "DeviceCreated", "DeviceReset", "DeviceLost",
                                              "DeviceDestroyed", "Shutdown"}));
  EXPECT_FALSE(s->Device);
  EXPECT_FALSE(s->Direct3D);
  EXPECT_EQ(s->Active, 0);
  EXPECT_EQ(s->Ready, 0);
  EXPECT_TRUE(IsWindow(s->Window)) << "shutdown does not destroy the window";
}

TEST(SceneStartup, ChoosesFullScreenModeOrWindowByTheDevice) {
  struct Case {
    const char* name;
    // Matters for window requests alone: the second row is false and full screen still succeeds,
    // while the last row is false and the window is refused.
    bool canRenderWindowed;
    int32_t w, h, bpp;
    bool fullscreen;
    Result want;
    // The rows that fail carry D3DFMT_UNKNOWN as a filler; the loop moves on before it would be
    // compared.
    D3DFORMAT backBuffer;
  } cases[] = {
      {"full screen 800x600x32", true, 800, 600, 32, true, S_OK, D3DFMT_X8R8G8B8},
      {"full screen 640x480x16", false, 640, 480, 16, true, S_OK, D3DFMT_R5G6B5},
      {"full screen size not listed", true, 700, 500, 16, true, E_FAIL, D3DFMT_UNKNOWN},
      {"full screen depth not listed", true, 640, 480, 24, true, E_FAIL, D3DFMT_UNKNOWN},
      {"window of an unlisted size", true, 700, 500, 16, false, S_OK, D3DFMT_X8R8G8B8},
      {"window on a device without windowed rendering", false, 640, 480, 16, false, E_FAIL, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kktest::DeviceScript script(DeviceBackend::Recording, {kktest::TestAdapter(c.canRenderWindowed)});
    auto s = MakeScene(c.w, c.h, c.bpp, c.fullscreen);
    EXPECT_EQ(s->Startup(nullptr), c.want);
    // A refused start leaves no device, so these rows have to stop here; the checks below
    // dereference it.
    if (c.want != S_OK) {
      EXPECT_FALSE(s->Direct3D) << "Direct3D is released";
      EXPECT_FALSE(s->Device);
      EXPECT_EQ(s->Ready, 0);
      continue;
    }
    ASSERT_TRUE(s->Device);
    const D3DPRESENT_PARAMETERS& p = s->Device->PresentParameters();
    EXPECT_EQ(p.BackBufferFormat, c.backBuffer);
    EXPECT_EQ(p.BackBufferWidth, static_cast<uint32_t>(c.w));
    EXPECT_EQ(p.Windowed, c.fullscreen ? 0 : 1);
    // The choice is also noted in the enumerated device list. Indices 0 and 0 are enough because
    // the script offers a single adapter.
    const TD3DDeviceInfo& d = s->GraphicSystem.Adapters[0].Devices[0];
    EXPECT_EQ(d.Windowed, c.fullscreen ? 0 : 1);
    if (!c.fullscreen) {  // no mode of that size: the device keeps its default mode (640 x 480, 16 bits)
      EXPECT_EQ(d.CurrentMode, 0);
    }
  }
}

TEST(SceneStartup, TheLastAdapterWithAFittingDeviceWins) {
  struct Case {
    bool firstFits, secondFits;
    // Index expected in CurrentAdapter. With both fitting it is 1, so the search does not stop at
    // the first match; with {true, false} it is 0, so a later adapter that does not fit leaves the
    // earlier choice alone.
    int32_t adapter;
  } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 1}};
  for (const Case& c : cases) {
    // A window needs a device that renders in one.
    kktest::DeviceScript script(DeviceBackend::Recording,
                                {kktest::TestAdapter(c.firstFits), kktest::TestAdapter(c.secondFits)});
    auto s = MakeScene(640, 480, 16, false);
    ASSERT_EQ(s->Startup(nullptr), S_OK);
    // The two flags are printed side by side on failure: "10" means that the first adapter fits
    // and the second does not.
    EXPECT_EQ(s->GraphicSystem.CurrentAdapter, c.adapter) << c.firstFits << c.secondFits;
  }
}

TEST(SceneStartup, FailuresReturnTheirCodeAndReleaseTheDevice) {
  {
    kktest::DeviceScript script(DeviceBackend::Recording);
    SetDirect3DCreateFailsForTests(true);
    auto s = MakeScene(640, 480, 16, false);
    EXPECT_EQ(s->Startup(nullptr), E_FAIL);
    // Direct3D is created ahead of the window, so a failure there leaves no window behind.
    EXPECT_EQ(s->Window, nullptr);
  }
  {
    kktest::DeviceScript script(DeviceBackend::Recording, {});
    auto s = MakeScene(640, 480, 16, false);
    // An empty adapter list has its own code, distinct from the E_FAIL of the other failures here.
    EXPECT_EQ(s->Startup(nullptr), MakeResult(0x82000003u)) << "no usable adapter";
  }
  for (const char* hook : {"Prepare", "DeviceCreated", "DeviceReset"}) {
    SCOPED_TRACE(hook);
    kktest::DeviceScript script(DeviceBackend::Recording);
    auto s = MakeScene(640, 480, 16, false);
    s->FailHook = hook;
    EXPECT_EQ(s->Startup(nullptr), E_FAIL);
    EXPECT_FALSE(s->Device);
    EXPECT_FALSE(s->Direct3D);
    EXPECT_EQ(s->Ready, 0);
    // Builds the expected log for the failing hook. Prepare failing gives just "Prepare".
    // DeviceCreated failing gives Prepare, DeviceCreated, DeviceLost, DeviceDestroyed. So once
    // DeviceCreated has been tried, even without success, both teardown hooks run and must cope
    // with a half-built scene. Shutdown is not called on these paths.
    std::vector<std::string> want{"Prepare"};
    if (std::string(hook) != "Prepare") {
      want.push_back("DeviceCreated");
      if (std::string(hook) == "DeviceReset") want.push_back("DeviceReset");
      want.push_back("DeviceLost");
      want.push_back("DeviceDestroyed");
    }
    EXPECT_EQ(s->Log, want);
  }
}

TEST(SceneChangeMode, SwitchesOrRefusesWithoutChange) {
  kktest::DeviceScript script(DeviceBackend::Recording);
  auto s = MakeScene(640, 480, 16, false);
  ASSERT_EQ(s->Startup(nullptr), S_OK);
  // The reference stays usable through the test because a mode change resets this device and does
  // not replace it.
  Device& dev = *s->Device;
  // Later counts are compared with this one, so resets made during start-up do not matter.
  const int resets = dev.ResetCount();

  // A full-screen size the device does not list: nothing changes.
  EXPECT_EQ(s->ChangeMode(1024, 768, 32, true), E_FAIL);
  // The request is checked before anything is stored: the fields keep the old mode, the scene
  // stays ready and the device sees no reset.
  EXPECT_EQ(s->Width, 640);
  EXPECT_EQ(s->Bpp, 16);
  EXPECT_EQ(s->Fullscreen, 0);
  EXPECT_EQ(s->Windowed, 1);
  EXPECT_EQ(s->Ready, 1);
  EXPECT_EQ(dev.ResetCount(), resets);

  // Full screen 800 x 600 x 32: the device's mode and the back buffer follow.
  s->Log.clear();
  ASSERT_EQ(s->ChangeMode(800, 600, 32, true), S_OK);
  // A mode change runs the lost and reset hooks alone. What DeviceCreated built has to survive it,
  // since neither DeviceCreated nor DeviceDestroyed is called.
  EXPECT_EQ(s->Log, (std::vector<std::string>{"DeviceLost", "DeviceReset"}));
  EXPECT_EQ(dev.ResetCount(), resets + 1);
  const TD3DDeviceInfo& d = s->GraphicSystem.Adapters[0].Devices[0];
  // Index of 800 x 600 x 32 in the device's mode list; 640 x 480 x 16 is index 0.
  EXPECT_EQ(d.CurrentMode, 3);
  EXPECT_EQ(d.Windowed, 0);
  EXPECT_EQ(dev.PresentParameters().Windowed, 0);
  EXPECT_EQ(dev.PresentParameters().BackBufferWidth, 800u);
  EXPECT_EQ(dev.PresentParameters().BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(s->BackBufferDesc.Height, 600u);
  EXPECT_EQ(s->Fullscreen, 1);
  EXPECT_EQ(s->Ready, 1);

  // Back to a window of any size: the client size in the desktop format.
  s->WindowX = 20;
  // The position has to be set before ChangeMode, which places the window by it. ClientRect starts
  // at zero, so its right edge equals the width, 720.
  s->WindowY = 30;
  ASSERT_EQ(s->ChangeMode(720, 400, 16, false), S_OK);
  EXPECT_EQ(dev.PresentParameters().Windowed, 1);
  EXPECT_EQ(dev.PresentParameters().BackBufferWidth, 720u);
  EXPECT_EQ(dev.PresentParameters().BackBufferHeight, 400u);
  EXPECT_EQ(dev.PresentParameters().BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(s->WindowRect.left, 20);
  EXPECT_EQ(s->ClientRect.right, 720);
  EXPECT_EQ(s->Windowed, 1);

  // A failed reset leaves the scene not ready.
  dev.FailResets(1);
  // Only failure as such is required, not a particular code. The device refuses the one reset and
  // Ready drops to 0, unlike the refusal above, which comes before the device is touched.
  EXPECT_NE(s->ChangeMode(800, 600, 16, false), S_OK);
  EXPECT_EQ(s->Ready, 0);
}

TEST(SceneMessages, FullScreenDropsWindowCommandsAndHidesTheCursor) {
  kktest::DeviceScript script(DeviceBackend::Recording);
  auto s = MakeScene(640, 480, 16, true);
  ASSERT_EQ(s->Startup(nullptr), S_OK);
  // Each of these is answered with 1 and never gets to DoMessage, so the default handling cannot
  // size, move or blank a full-screen window.
  for (WPARAM cmd : {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER}) {
    s->Messages = 0;
    EXPECT_EQ(s->WindowMessage(s->Window, WM_SYSCOMMAND, cmd, 0), 1);
    EXPECT_EQ(s->Messages, 0) << std::hex << cmd;
  }
  s->Messages = 0;
  s->WindowMessage(s->Window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(s->Messages, 1) << "other commands pass";
  s->Messages = 0;
  // Returning 1 for WM_SETCURSOR ends the processing, so the default handler does not put the
  // class cursor back.
  EXPECT_EQ(s->WindowMessage(s->Window, WM_SETCURSOR, 0, 0), 1);
  EXPECT_EQ(s->Messages, 0);
}

TEST(SceneMessages, WindowedPassesCommandsResizesAndPaintsWhileNotReady) {
  kktest::DeviceScript script(DeviceBackend::Recording);
  auto s = MakeScene(640, 480, 16, false);
  ASSERT_EQ(s->Startup(nullptr), S_OK);
  Device& dev = *s->Device;
  // PresentCount is read through the recording type, so the test needs that backend; the check
  // after the cast stops it otherwise.
  auto* rec = dynamic_cast<RecordingDevice*>(&dev);
  ASSERT_NE(rec, nullptr);

  s->Messages = 0;
  s->WindowMessage(s->Window, WM_SYSCOMMAND, SC_MOVE, 0);
  EXPECT_EQ(s->Messages, 1);

  MINMAXINFO info{};
  // The answer is written into the structure behind lParam, which therefore has to outlive the
  // call.
  s->WindowMessage(s->Window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 100);
  EXPECT_EQ(info.ptMinTrackSize.y, 100);

  // Moving only: no reset.
  const int resets = dev.ResetCount();
  // This message ends a drag of either kind, moving or sizing, so the handler has to compare sizes
  // before it resets.
  s->WindowMessage(s->Window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(dev.ResetCount(), resets);
  // A new client size: the back buffer follows through a reset.
  SetWindowPos(s->Window, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  s->WindowMessage(s->Window, WM_EXITSIZEMOVE, 0, 0);
  // Exactly one reset covers both the size change and the end of the drag.
  EXPECT_EQ(dev.ResetCount(), resets + 1);
  EXPECT_EQ(dev.PresentParameters().BackBufferWidth, 500u);
  EXPECT_EQ(dev.PresentParameters().BackBufferHeight, 400u);
  EXPECT_EQ(s->Ready, 1);
  // While not ready a paint message draws and presents.
  s->Ready = 0;
  s->Log.clear();
  const int presents = rec->PresentCount();
  s->WindowMessage(s->Window, WM_PAINT, 0, 0);
  EXPECT_EQ(s->Log, (std::vector<std::string>{"Draw"}));
  EXPECT_EQ(rec->PresentCount(), presents + 1);

  s->Ready = 1;
  s->Log.clear();
  s->WindowMessage(s->Window, WM_PAINT, 0, 0);
  EXPECT_TRUE(s->Log.empty()) << "ready: the run loop draws, not the paint message";

  // A failed reset there leaves it not ready and is not passed on.
  SetWindowPos(s->Window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  dev.FailResets(1);
  s->Messages = 0;
  // The armed failure is used up by this reset, which is needed because the client size has just
  // changed to 300 x 200.
  EXPECT_EQ(s->WindowMessage(s->Window, WM_EXITSIZEMOVE, 0, 0), 0);
  EXPECT_EQ(s->Ready, 0);
  EXPECT_EQ(s->Messages, 0);


  // Minimise and restore, and activation, set Active.
  struct Case {
    UINT msg;
    // For WM_ACTIVATEAPP the low byte decides: 0x101 activates, while 0x100 is not zero and still
    // deactivates.
    WPARAM w;
    // The expected values alternate 0, 1, 0, 1 down the table, so each row has to change what the
    // row before it left; a message that is ignored cannot pass.
    uint8_t active;
  } cases[] = {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, 1}, {WM_SIZE, SIZE_MAXHIDE, 0},
               {WM_SIZE, SIZE_MAXIMIZED, 1}, {WM_ACTIVATEAPP, 0, 0},         {WM_ACTIVATEAPP, 0x101, 1},
               {WM_ACTIVATEAPP, 0x100, 0}};
  for (const Case& c : cases) {
    s->WindowMessage(s->Window, c.msg, c.w, 0);
    EXPECT_EQ(s->Active, c.active) << c.msg << " " << c.w;
  }
}

}  // namespace
