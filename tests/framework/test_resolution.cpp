// Adapter, device and display-mode enumeration against scripted and real Direct3D objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/u_resolution.h"
#include "platform/system_info.h"

using namespace plat;

namespace {

// The arguments run size, format, rate, while D3DDISPLAYMODE stores the rate before the format, so
// the initialiser swaps the last two. The rate defaults to 60 for tests in which it plays no part.
D3DDISPLAYMODE M(uint32_t w, uint32_t h, D3DFORMAT f, uint32_t hz = 60) { return D3DDISPLAYMODE{w, h, hz, f}; }

// A usable adapter that tests alter one property at a time. X1R5G5B5 is left out of the device
// formats on purpose of the desktop-format test below, which needs a format the device can't use;
// adding it here would break that test.
AdapterDescription Adapter(std::vector<D3DDISPLAYMODE> modes, D3DFORMAT desktop = D3DFMT_X8R8G8B8) {
  AdapterDescription a;
  a.Desktop = M(1280, 1024, desktop);
  a.Modes = std::move(modes);
  a.DeviceFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
  a.DepthFormats = {D3DFMT_D16};
  a.Caps = StandardCaps();
  return a;
}

// Runs the enumeration on a scripted Direct3D that is destroyed on return, so tests read just the
// filled record. The result is checked with EXPECT because gtest's ASSERT macros can't be used in
// a function that returns a value; after a mismatch the caller still gets the record.
std::unique_ptr<TGraphicSystem> Enumerate(std::vector<AdapterDescription> adapters, Result expect = S_OK) {
  Direct3D d3d(std::move(adapters));
  auto gs = std::make_unique<TGraphicSystem>();
  EXPECT_EQ(EnumerateGraphics(d3d, 16, 0, *gs), expect);
  return gs;
}

// Of the eight modes, 640 x 400, 512 x 384 and 639 x 480 fall below 640 x 480. The 60/75 Hz pair
// and the 60/85 Hz pair shrink to one entry each, which leaves three in the order first seen: 640
// x 480 X8R8G8B8, 800 x 600 R5G6B5, 640 x 480 R5G6B5.
TEST(Enumeration, SmallModesDroppedRefreshRatesCollapsedDefaultIsFirst16Bit640) {
  auto gs = Enumerate({Adapter({M(640, 400, D3DFMT_R5G6B5), M(512, 384, D3DFMT_X8R8G8B8), M(640, 480, D3DFMT_X8R8G8B8, 60),
                                M(640, 480, D3DFMT_X8R8G8B8, 75), M(800, 600, D3DFMT_R5G6B5), M(640, 480, D3DFMT_R5G6B5, 60),
                                M(640, 480, D3DFMT_R5G6B5, 85), M(639, 480, D3DFMT_R5G6B5)})});
  ASSERT_EQ(gs->AdapterCount, 1);
  const TD3DAdapterInfo& a = gs->Adapters[0];
  EXPECT_EQ(a.DesktopMode.Width, 1280u);
  ASSERT_EQ(a.DeviceCount, 1);
  const TD3DDeviceInfo& d = a.Devices[0];
  EXPECT_EQ(d.Name, "HAL");
  EXPECT_EQ(d.DeviceType, D3DDEVTYPE_HAL);
  // Stops the test on a wrong count, since the checks below rely on these exact positions.
  ASSERT_EQ(d.ModeCount, 3);
  EXPECT_EQ(d.Modes[0].Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d.Modes[1].Width, 800);
  EXPECT_EQ(d.Modes[2].Format, D3DFMT_R5G6B5);
  EXPECT_EQ(d.CurrentMode, 2) << "the first 640 x 480 entry in a 16-bit format";
  EXPECT_EQ(d.Modes[2].DepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(d.Modes[2].BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(d.CanRenderWindowed, 1);
  EXPECT_EQ(d.Windowed, 0);
  EXPECT_EQ(d.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(gs->CurrentAdapter, 0);
}

TEST(Enumeration, DefaultModeWithout16Bit640IsTheLast640AndWithoutAny640IsZero) {
  auto gs = Enumerate({Adapter({M(800, 600, D3DFMT_R5G6B5), M(640, 480, D3DFMT_X8R8G8B8), M(640, 480, D3DFMT_A8R8G8B8),
                                M(1024, 768, D3DFMT_X8R8G8B8)})});
  // Entries 1 and 2 are both 640 x 480 but differ in format, so neither is merged away. With no
  // 16-bit one among them, the later index wins.
  EXPECT_EQ(gs->Adapters[0].Devices[0].CurrentMode, 2);
  gs = Enumerate({Adapter({M(800, 600, D3DFMT_R5G6B5), M(1024, 768, D3DFMT_X8R8G8B8)})});
  EXPECT_EQ(gs->Adapters[0].Devices[0].CurrentMode, 0);
}

TEST(Enumeration, UnusableDesktopFormatStillListsOtherFormatsButNoWindow) {
  // Both X1R5G5B5 modes drop out because the device lacks that format, leaving the single R5G6B5
  // mode. The same format as desktop is what rules out a window.
  AdapterDescription a = Adapter({M(640, 480, D3DFMT_X1R5G5B5), M(640, 480, D3DFMT_R5G6B5), M(800, 600, D3DFMT_X1R5G5B5)},
                                 D3DFMT_X1R5G5B5);
  auto gs = Enumerate({a});
  const TD3DDeviceInfo& d = gs->Adapters[0].Devices[0];
  ASSERT_EQ(d.ModeCount, 1);
  EXPECT_EQ(d.Modes[0].Format, D3DFMT_R5G6B5);
  EXPECT_EQ(d.CanRenderWindowed, 0);

  // A device without the render-windowed capability never renders windowed either.
  AdapterDescription b = Adapter({M(640, 480, D3DFMT_R5G6B5)});
  // The desktop format is usable here, so the cleared capability bit alone must account for the 0.
  b.Caps.Caps2 = 0;
  EXPECT_EQ(Enumerate({b})->Adapters[0].Devices[0].CanRenderWindowed, 0);
}

TEST(Enumeration, UsableAdaptersArePackedAndNoneGivesTheFrameworkCode) {
  AdapterDescription first = Adapter({M(640, 480, D3DFMT_R5G6B5)});
  AdapterDescription useless = Adapter({M(640, 480, D3DFMT_R5G6B5)});
  useless.DepthFormats.clear();  // no depth buffer: no format is usable
  AdapterDescription second = Adapter({M(1024, 768, D3DFMT_X8R8G8B8)});
  // The distinct desktop size shows which adapter ended up in slot 1: the fourth one given, moved
  // up over the two unusable ones.
  second.Desktop = M(1600, 1200, D3DFMT_X8R8G8B8);
  auto gs = Enumerate({first, useless, useless, second});
  ASSERT_EQ(gs->AdapterCount, 2);
  EXPECT_EQ(gs->Adapters[1].DesktopMode.Width, 1600u);
  EXPECT_EQ(gs->Adapters[1].Devices[0].Modes[0].Width, 1024);

  // An adapter with modes but no depth format ends in the same code as an empty adapter list.
  Enumerate({useless}, ResultNoUsableAdapter);
  Enumerate({}, ResultNoUsableAdapter);
}

TEST(Enumeration, BehaviourFlagsFollowTheCapabilities) {
  // 0x40 is hardware vertex processing, 0x10 the pure device and 0x20 software processing. Pure is
  // added just on top of hardware processing: with both capabilities the result is 0x40 | 0x10 =
  // 0x50, while the pure capability alone still gives 0x20.
  struct Case {
    uint32_t devCaps;
    uint32_t flags;
  } cases[] = {{D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, 0x50},
               {D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0x40},
               {D3DDEVCAPS_PUREDEVICE, 0x20},
               {0, 0x20}};
  for (const Case& c : cases) {
    AdapterDescription a = Adapter({M(640, 480, D3DFMT_R5G6B5)});
    a.Caps.DevCaps = c.devCaps;
    EXPECT_EQ(Enumerate({a})->Adapters[0].Devices[0].Modes[0].BehaviorFlags, c.flags) << c.devCaps;
  }
}

TEST(Enumeration, RecordLimitsIgnoreTheSurplus) {
  std::vector<D3DDISPLAYMODE> many;
  // Each width differs, so no two modes merge and the list really overflows.
  for (uint32_t i = 0; i < 200; ++i) many.push_back(M(640 + i, 480, D3DFMT_R5G6B5));
  auto gs = Enumerate({Adapter(many)});
  EXPECT_EQ(gs->Adapters[0].Devices[0].ModeCount, MaxDistinctModes);
  // Entry 119 is still the 120th mode offered, 759 wide: surplus modes are dropped, and don't
  // overwrite earlier ones.
  EXPECT_EQ(gs->Adapters[0].Devices[0].Modes[119].Width, 640 + 119);

  std::vector<AdapterDescription> six(6, Adapter({M(640, 480, D3DFMT_R5G6B5)}));
  // Enumerate expects S_OK by default, so too many adapters must not count as a failure.
  EXPECT_EQ(Enumerate(six)->AdapterCount, MaxAdapters);
}

TEST(DepthStencil, CandidatesAreTriedInOrderWithinTheBitLimits) {
  // The second case lists D32 first yet wants D24X8: the order of preference belongs to the
  // picker, not to the device's list. In the fifth, D16 is available but has no stencil bits, so
  // the search goes on to D24X4S4.
  struct Case {
    std::vector<D3DFORMAT> available;
    int minDepth, minStencil;
    bool found;
    D3DFORMAT format;
  } cases[] = {
      {{D3DFMT_D16, D3DFMT_D32}, 16, 0, true, D3DFMT_D16},
      {{D3DFMT_D32, D3DFMT_D24X8}, 16, 0, true, D3DFMT_D24X8},
      {{D3DFMT_D15S1, D3DFMT_D24S8}, 16, 0, true, D3DFMT_D24S8},  // D15S1 is not tried for 16 depth bits
      {{D3DFMT_D15S1, D3DFMT_D24S8}, 15, 1, true, D3DFMT_D15S1},
      {{D3DFMT_D16, D3DFMT_D24X4S4}, 16, 4, true, D3DFMT_D24X4S4},
      {{D3DFMT_D16, D3DFMT_D24X8}, 32, 0, false, D3DFMT_UNKNOWN},
      {{}, 16, 0, false, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    // No display modes are needed, as the picker is called directly rather than through the
    // enumeration.
    AdapterDescription a = Adapter({});
    a.DepthFormats = c.available;
    Direct3D d3d({a});
    D3DFORMAT f = D3DFMT_UNKNOWN;
    // The picker takes the stencil minimum before the depth minimum, the reverse of the fields in
    // Case. Swapped, both are plain ints and would still compile.
    EXPECT_EQ(PickDepthStencilFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.minStencil, c.minDepth, d3d, f), c.found);
    if (c.found) {
      EXPECT_EQ(f, c.format);
    }
  }
}

TEST(Modes, FormatHasBppAndFindMode) {
  // The depth is a class rather than an exact width: R8G8B8 counts as 32, nothing here counts as
  // 24, and A4R4G4B4 is refused as 16 although its pixels take 16 bits.
  struct Case {
    D3DFORMAT f;
    int bpp;
    bool has;
  } cases[] = {{D3DFMT_R5G6B5, 16, true},   {D3DFMT_X1R5G5B5, 16, true}, {D3DFMT_A1R5G5B5, 16, true},
               {D3DFMT_A4R4G4B4, 16, false}, {D3DFMT_R8G8B8, 32, true},   {D3DFMT_A8R8G8B8, 32, true},
               {D3DFMT_X8R8G8B8, 32, true},  {D3DFMT_X8R8G8B8, 16, false}, {D3DFMT_X8R8G8B8, 24, false}};
  for (const Case& c : cases) EXPECT_EQ(FormatHasBpp(c.f, c.bpp), c.has) << c.f << "/" << c.bpp;

  auto gs = Enumerate({Adapter({M(800, 600, D3DFMT_X8R8G8B8), M(800, 600, D3DFMT_A8R8G8B8), M(800, 600, D3DFMT_R5G6B5)})});
  const TD3DDeviceInfo& d = gs->Adapters[0].Devices[0];
  // Entries 0 and 1 both count as 32 bits; the first match is returned. Sizes must match exactly,
  // so a height of 601 finds nothing and gives -1.
  EXPECT_EQ(FindMode(d, 800, 600, 32), 0);
  EXPECT_EQ(FindMode(d, 800, 600, 16), 2);
  EXPECT_EQ(FindMode(d, 800, 601, 16), -1);
  EXPECT_EQ(FindMode(d, 1024, 768, 32), -1);
}

// The standard sizes offered are those the desktop can show (640 x 480 always); the desktop's
// own size is offered too.
TEST(SystemDirect3D, StandardSizesNoLargerThanTheDesktop) {
  SetDirect3DScriptForTests(std::nullopt);
  const std::pair<int, int> standard[] = {{640, 480},  {800, 600},   {1024, 768}, {1152, 864},
                                          {1280, 960}, {1280, 1024}, {1600, 1200}};
  // 1920 x 1200 has room for the whole standard list, 1280 x 1024 for all but 1600 x 1200, and 600
  // x 400 is smaller than even the 640 x 480 that is offered regardless.
  for (auto [dw, dh] : {std::pair{1024, 768}, {1280, 1024}, {1920, 1200}, {800, 600}, {600, 400}}) {
    SCOPED_TRACE(std::to_string(dw) + "x" + std::to_string(dh) + " desktop");
    SetDesktopInfoForTests(DesktopInfo{dw, dh, 32, 60});
    Direct3DPtr d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    auto gs = std::make_unique<TGraphicSystem>();
    ASSERT_EQ(EnumerateGraphics(d3d, 16, 0, *gs), S_OK);
    const TD3DDeviceInfo& d = gs->Adapters[0].Devices[0];
    for (auto [w, h] : standard) {
      const bool fits = w == 640 || (w <= dw && h <= dh);
      EXPECT_EQ(FindMode(d, w, h, 16) >= 0, fits) << w << "x" << h;
      EXPECT_EQ(FindMode(d, w, h, 32) >= 0, fits) << w << "x" << h;
    }
    // Skips the 600 x 400 desktop, whose own size is below the smallest mode the enumeration
    // keeps.
    if (dw >= 640 && dh >= 480) {
      EXPECT_GE(FindMode(d, dw, dh, 32), 0) << "the desktop's own size";
    }
  }
  // The next test sets no desktop of its own. Left at 600 x 400, the made-up one would deny it the
  // 800 x 600 and 1024 x 768 modes it looks for.
  SetDesktopInfoForTests(std::nullopt);
}

TEST(SystemDirect3D, OneAdapterWithStandardModesInBothDepths) {
  SetDirect3DScriptForTests(std::nullopt);
  Direct3DPtr d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  EXPECT_FALSE(Direct3DCreate8(120)) << "another SDK version";
  auto gs = std::make_unique<TGraphicSystem>();
  ASSERT_EQ(EnumerateGraphics(d3d, 16, 0, *gs), S_OK);
  ASSERT_EQ(gs->AdapterCount, 1);
  const TD3DDeviceInfo& d = gs->Adapters[0].Devices[0];
  // Modes larger than the desktop aren't offered, so this needs a real desktop of at least 1024 x
  // 768.
  for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}}) {
    EXPECT_GE(FindMode(d, w, h, 16), 0) << w << "x" << h;
    EXPECT_GE(FindMode(d, w, h, 32), 0) << w << "x" << h;
  }
  int32_t dw = static_cast<int32_t>(gs->Adapters[0].DesktopMode.Width);
  int32_t dh = static_cast<int32_t>(gs->Adapters[0].DesktopMode.Height);
  EXPECT_GE(FindMode(d, dw, dh, 32), 0) << "the desktop's own size";
  EXPECT_EQ(gs->Adapters[0].DesktopMode.Format, D3DFMT_X8R8G8B8) << "a 24-bit desktop counts as 32 bits";
  // The default follows the same rule as with scripted adapters: the first 640 x 480 mode in a
  // 16-bit format.
  EXPECT_EQ(d.Modes[d.CurrentMode].Width, 640);
  EXPECT_EQ(d.Modes[d.CurrentMode].Format, D3DFMT_R5G6B5);
  EXPECT_EQ(d.Modes[0].DepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(d.Modes[0].BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
  EXPECT_EQ(d.CanRenderWindowed, 1);
  // Multisample counts come from GL (llvmpipe: 4).
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, false, D3DMULTISAMPLE_4_SAMPLES), S_OK);
  // Multisampling needs a depth buffer with the same sample count as the colour buffer, so the
  // depth format is queried too.
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D16, true, D3DMULTISAMPLE_4_SAMPLES), S_OK);
  // Holds where GL offers fewer than 16 samples, as llvmpipe does with 4.
  EXPECT_NE(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, false, D3DMULTISAMPLE_16_SAMPLES), S_OK);
  EXPECT_GE(d.Caps.MaxTextureWidth, 2048u);
}

}  // namespace
