// The recording device: state shadow, trace lines, validation, loss simulation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d.h"
#include "platform/device_record.h"

using namespace plat;

namespace {

// Drives the recording Direct3D 8 device through its public calls and checks its text trace, the
// state it answers to getters, and its result codes for bad calls or a lost device. The fixture
// selects the recording backend and scripts one adapter before it creates a 640x480 windowed
// device for each test. Expectations are literal, so a change in trace wording or id numbering
// shows up here. The tests hold resources by their own pointers, which lets some outlive the
// device.
D3DPRESENT_PARAMETERS Windowed(uint32_t w, uint32_t h) {
  return plat::WindowedPresentParams(w, h);
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDeviceBackend(DeviceBackend::Recording);
    SetDirect3DScriptForTests(std::vector<AdapterDescription>{Adapter()});
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS p = Windowed(640, 480);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
    rec = dynamic_cast<RecordingDevice*>(dev.get());
    ASSERT_NE(rec, nullptr);
    // Drops whatever creating the device recorded, so a test can compare the whole trace with its
    // own calls alone.
    dev->ClearTrace();
  }
  // Describes the scripted adapter. Its one listed mode is 640x480, yet a windowed reset to
  // 800x600 succeeds, so this list does not limit window sizes.
  static AdapterDescription Adapter() {
    AdapterDescription a;
    a.Desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    a.Modes = {{640, 480, 60, D3DFMT_X8R8G8B8}};
    a.DeviceFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    a.DepthFormats = {D3DFMT_D16};
    a.MultiSampleCounts = {2, 4};
    a.Caps = StandardCaps();
    return a;
  }
  Direct3DPtr d3d;
  DevicePtr dev;
  // Borrowed view of the object dev owns; it dangles once dev is reset, so tests that drop the
  // device also null it.
  RecordingDevice* rec = nullptr;
};

TEST_F(Recording, AFrameIsTracedLineByLineInCallOrder) {
  VertexBufferPtr vb;
  // 112 bytes hold four vertices of 28: position with rhw 16, diffuse 4 and one texture pair 8,
  // which is what format 0x144 describes.
  ASSERT_EQ(dev->CreateVertexBuffer(112, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x144, D3DPOOL_DEFAULT, &vb), S_OK);
  TexturePtr tex;
  ASSERT_EQ(dev->CreateTexture(256, 128, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), S_OK);
  D3DMATRIX cell{};
  // Scales u by 0.25 and v by 0.5, then shifts by 0.125 and 0.75. For two-component coordinates
  // the shift sits in the third row, so (1, 1) becomes (0.375, 1.25).
  cell._11 = 0.25f;
  cell._22 = 0.5f;
  cell._31 = 0.125f;
  cell._32 = 0.75f;
  cell._33 = cell._44 = 1;
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->BeginScene();
  dev->SetRenderState(D3DRS_LIGHTING, 0);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  dev->SetTransform(D3DTS_TEXTURE0, &cell);
  dev->SetTexture(0, tex);
  dev->SetStreamSource(0, vb, 28);
  dev->SetVertexShader(0x144);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  dev->SetTexture(0, nullptr);
  dev->EndScene();
  dev->Present();
  // Enumerated values are traced by name, vertex formats in hex after a $, and floats without
  // trailing zeros, so 1.0f reads 1. Ids count separately per resource kind, hence vb#1 beside
  // tex#1.
  std::vector<std::string> want = {
      "CreateVertexBuffer vb#1 112 WRITEONLY|DYNAMIC fvf=$144 DEFAULT",
      "CreateTexture tex#1 256x128 levels=1 A8R8G8B8 MANAGED",
      "Clear 0 TARGET|ZBUFFER ff000000 1 0",
      "BeginScene",
      "SetRenderState LIGHTING 0",
      "SetRenderState SRCBLEND SRCALPHA",
      "SetTextureStageState 0 TEXTURETRANSFORMFLAGS COUNT2",
      "SetTextureStageState 0 COLOROP MODULATE2X",
      "SetTextureStageState 0 COLORARG2 CURRENT",
      "SetTransform TEXTURE0 0.25 0 0 0 | 0 0.5 0 0 | 0.125 0.75 1 0 | 0 0 0 1",
      "SetTexture 0 tex#1",
      "SetStreamSource 0 vb#1 28",
      "SetVertexShader $144",
      "DrawPrimitive TRIANGLESTRIP 0 2",
      "SetTexture 0 null",
      "EndScene",
      "Present",
  };
  EXPECT_EQ(dev->Trace(), want);
  EXPECT_EQ(rec->DrawCount(), 1);
  // The trailing space in the filter keeps the SetTextureStageState lines out, leaving the bind
  // and the unbind.
  EXPECT_EQ(rec->TraceLines("SetTexture ").size(), 2u);
}

TEST_F(Recording, StateShadowAnswersGetsAndResetRestoresDefaults) {
  uint32_t v = 0;
  dev->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, D3DCULL_CCW);
  dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_DISABLE);
  // This default varies by stage: a stage starts with its own number, so stage 3 answers 3.
  dev->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &v);
  EXPECT_EQ(v, 3u);
  dev->SetRenderState(D3DRS_AMBIENT, 0xFF102030);
  dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Direction = D3DVECTOR{0, -1, 0};
  ASSERT_EQ(dev->SetLight(2, &l), S_OK);
  ASSERT_EQ(dev->LightEnable(2, true), S_OK);
  bool on = false;
  ASSERT_EQ(dev->GetLightEnable(2, &on), S_OK);
  EXPECT_TRUE(on);
  D3DLIGHT8 none{};
  // Setting light 2 does not create the ones below it, so asking for light 1 still fails.
  EXPECT_EQ(dev->GetLight(1, &none), D3DERR_INVALIDCALL);

  D3DPRESENT_PARAMETERS p = Windowed(800, 600);
  ASSERT_EQ(dev->Reset(&p), S_OK);
  dev->GetRenderState(D3DRS_AMBIENT, &v);
  EXPECT_EQ(v, 0u);
  dev->GetTextureStageState(0, D3DTSS_MAGFILTER, &v);
  EXPECT_EQ(v, D3DTEXF_POINT);
  EXPECT_EQ(dev->GetLight(2, &l), D3DERR_INVALIDCALL) << "a reset forgets the lights";
  D3DVIEWPORT8 vp{};
  dev->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 800u);
  EXPECT_EQ(vp.Height, 600u);
  D3DSURFACE_DESC bb{};
  ASSERT_EQ(dev->GetBackBufferDesc(0, D3DBACKBUFFER_TYPE_MONO, &bb), S_OK);
  EXPECT_EQ(bb.Width, 800u);
  EXPECT_EQ(bb.Format, D3DFMT_X8R8G8B8);
}

// The count given to SimulateDeviceLoss is used up by TestCooperativeLevel alone: with 2, the
// first and second polls answer lost, the Present between them fails without using one, and the
// third poll answers not-reset. That answer repeats until a Reset succeeds.
TEST_F(Recording, SimulatedLossAnswersLostThenNotResetUntilReset) {
  EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
  dev->SimulateDeviceLoss(2);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Present(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = Windowed(640, 480);
  // Makes just the next Reset fail; the device stays in the not-reset state and the Reset after
  // that recovers it.
  dev->FailResets(1);
  EXPECT_EQ(dev->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(dev->Reset(&p), S_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(dev->Present(), S_OK);
}

// The count in the trace line is taken when Reset is called: 1 while overlay lives, 0 after its
// pointer is released. The managed mesh is not counted.
TEST_F(Recording, ResetNotesLiveDefaultPoolResources) {
  VertexBufferPtr overlay, mesh;
  ASSERT_EQ(dev->CreateVertexBuffer(112, D3DUSAGE_DYNAMIC, 0x144, D3DPOOL_DEFAULT, &overlay), S_OK);
  ASSERT_EQ(dev->CreateVertexBuffer(360, D3DUSAGE_WRITEONLY, 0x152, D3DPOOL_MANAGED, &mesh), S_OK);
  EXPECT_EQ(dev->LiveDefaultPoolResources(), 1);
  D3DPRESENT_PARAMETERS p = Windowed(640, 480);
  dev->Reset(&p);
  overlay.reset();
  EXPECT_EQ(dev->LiveDefaultPoolResources(), 0);
  dev->Reset(&p);
  auto resets = rec->TraceLines("Reset ");
  ASSERT_EQ(resets.size(), 2u);
  EXPECT_EQ(resets[0], "Reset 640x480 X8R8G8B8 windowed ms=0 depth=D16 live-default=1");
  EXPECT_EQ(resets[1], "Reset 640x480 X8R8G8B8 windowed ms=0 depth=D16 live-default=0");
  uint8_t* data = nullptr;
  EXPECT_EQ(mesh->Lock(0, 0, &data, 0), S_OK) << "managed resources survive a reset";
  mesh->Unlock();
}

TEST_F(Recording, LocksAndDrawsOutsideTheirBuffersAreRefused) {
  VertexBufferPtr vb;
  IndexBufferPtr ib;
  ASSERT_EQ(dev->CreateVertexBuffer(4 * 36, 0, 0x152, D3DPOOL_MANAGED, &vb), S_OK);
  ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), S_OK);
  uint8_t* p = nullptr;
  EXPECT_EQ(vb->Lock(100, 100, &p, 0), D3DERR_INVALIDCALL);
  // A size of 0 locks from the offset to the end, and the pointer returned already includes the
  // offset.
  ASSERT_EQ(vb->Lock(36, 0, &p, 0), S_OK);
  EXPECT_EQ(p, vb->Data() + 36);
  vb->Unlock();
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL) << "unlock without lock";
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), S_OK);
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();

  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
  dev->SetStreamSource(0, vb, 36);
  dev->SetVertexShader(0x152);
  dev->SetIndices(ib, 0);
  // The draws run while this array is initialised, in listed order, with the stream, shader and
  // indices set above. A list from vertex 1 uses 1 to 3 of the four vertices and fits; from 2 it
  // needs vertex 4. A strip of two needs 2 + 2 = 4 vertices. Two indexed triangles from index 3
  // need indices 3 to 8, but the last is 5.
  struct Case {
    const char* what;
    Result want;
    Result got;
  } cases[] = {
      {"list of one inside", S_OK, dev->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1)},
      {"list past the end", D3DERR_INVALIDCALL, dev->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1)},
      {"strip of two", S_OK, dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2)},
      {"zero primitives", D3DERR_INVALIDCALL, dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0)},
      {"indexed inside", S_OK, dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2)},
      {"indices past the end", D3DERR_INVALIDCALL, dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  dev->SetIndices(ib, 1);  // base vertex 1 moves index 3 past the four vertices
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // The two texture counts combine to three sets, so a vertex takes 16 + 12 + 4 + 4 + 24 = 60
  // bytes against a stride of 36.
  dev->SetVertexShader(0x144 | D3DFVF_NORMAL | D3DFVF_SPECULAR | D3DFVF_TEX2);  // wider than the stride
  dev->SetIndices(ib, 0);
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
}

// A texture made without a device (as a worker thread makes one) joins the device as if
// CreateTexture made it when adopted: its id, its trace line, the device's size limits;
// one that already has a device is refused.
TEST_F(Recording, ADetachedTextureIsAdoptedAsIfCreatedThen) {
  TexturePtr first, detached, tooWide, created;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &first), S_OK);
  ASSERT_EQ(MakeDetachedTexture(64, 32, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &detached), S_OK);
  EXPECT_EQ(detached->Owner(), nullptr);
  EXPECT_EQ(detached->GetLevelCount(), 7u);
  // Making a detached texture checks no device limit, so the oversized one succeeds here and is
  // refused only at adoption.
  const uint32_t wide = StandardCaps().MaxTextureWidth * 2;
  ASSERT_EQ(MakeDetachedTexture(wide, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tooWide), S_OK);
  EXPECT_EQ(MakeDetachedTexture(0, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &created), D3DERR_INVALIDCALL);
  EXPECT_EQ(MakeDetachedTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SCRATCH, &created), D3DERR_INVALIDCALL);
  dev->ClearTrace();

  ASSERT_EQ(dev->AdoptTexture(detached), S_OK);
  EXPECT_EQ(detached->Owner(), dev.get());
  EXPECT_EQ(detached->Id(), 2u);
  EXPECT_EQ(dev->AdoptTexture(detached), D3DERR_INVALIDCALL) << "already the device's";
  EXPECT_EQ(dev->AdoptTexture(first), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->AdoptTexture(tooWide), D3DERR_INVALIDCALL);
  EXPECT_EQ(tooWide->Owner(), nullptr);
  // Detached textures have no number until adopted, and the refused adoptions used none and left
  // no trace line, so this one gets 3.
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created), S_OK);
  EXPECT_EQ(created->Id(), 3u);
  EXPECT_EQ(dev->Trace(), (std::vector<std::string>{"CreateTexture tex#2 64x32 levels=7 X8R8G8B8 MANAGED",
                                                    "CreateTexture tex#3 4x4 levels=1 A8R8G8B8 MANAGED"}));
  // Adopted, it goes with the device like any other.
  dev.reset();
  rec = nullptr;
  EXPECT_EQ(detached->Owner(), nullptr);
}

// The test's own pointer keeps the texture alive after the device is gone; its owner link is
// cleared, but its levels can still be locked.
TEST_F(Recording, ResourcesOutliveTheirDeviceSafely) {
  TexturePtr tex;
  ASSERT_EQ(dev->CreateTexture(64, 32, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex), S_OK);
  EXPECT_EQ(tex->GetLevelCount(), 7u) << "levels 0 makes the whole chain";
  D3DSURFACE_DESC d{};
  // Level 6 halves 64 down to 1, while 32 would reach 0 and is held at 1.
  ASSERT_EQ(tex->GetLevelDesc(6, &d), S_OK);
  EXPECT_EQ(d.Width, 1u);
  EXPECT_EQ(d.Height, 1u);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
  EXPECT_EQ(lr.Pitch, 128);
  tex->UnlockRect(0);
  dev.reset();
  rec = nullptr;
  EXPECT_EQ(tex->Owner(), nullptr);
  EXPECT_EQ(tex->LockRect(1, &lr, nullptr, 0), S_OK);
  EXPECT_EQ(tex->UnlockRect(1), S_OK);
}

}  // namespace
