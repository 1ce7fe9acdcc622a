/*
 * Times the frames, carries the device-bound objects through creation, reset, loss and
 * destruction, and passes window messages on to plain function pointers. DoDeviceCreated makes the
 * camera, font and sprite engine; DoDeviceReset sets the device state and builds the overlay
 * buffer, which DoDeviceLost releases again. DoUpdate stores the smoothed step in FrameDelta,
 * which the next measurement and CountFPS both read. OverlayReady tells SetBrightness and
 * DrawBrightness whether the overlay can be used, while the Brightness value outlives a lost
 * device.
 */
#include "framework/kx_engine.h"

#include <cstring>

#include "framework/u_camera.h"
#include "framework/u_font.h"
#include "framework/u_input.h"
#include "framework/u_surface.h"
#include "platform/clock.h"

using namespace plat;

// The MK_ flags carry no Alt key, so ssAlt is never set for mouse callbacks.
TShiftState MouseShiftState(WPARAM wParam) {
  TShiftState s = 0;
  if (wParam & MK_SHIFT) s |= ssShift;
  if (wParam & MK_CONTROL) s |= ssCtrl;
  if (wParam & MK_LBUTTON) s |= ssLeft;
  if (wParam & MK_RBUTTON) s |= ssRight;
  if (wParam & MK_MBUTTON) s |= ssMiddle;
  return s;
}

TShiftState KeyShiftState(LPARAM lParam) {
  TShiftState s = 0;
  // GetKeyState sets the top bit while a key is held, which makes the result negative; the toggle
  // state in the lowest bit does not count here.
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (static_cast<uint32_t>(lParam) & (1u << 29)) s |= ssAlt;
  return s;
}

TKXEngine::TKXEngine() {
  FpsValue = 0;
  FpsFrames = 0;
  FpsTime = 0;
  FrameDelta = 0;
  TotalTime = 0;
  HasPerformanceCounter = 0;
  int64_t frequency = 0;
  if (QueryPerformanceFrequency(&frequency) && frequency > 0) {
    HasPerformanceCounter = 1;
    SecondsPerTick = 1.0 / static_cast<double>(frequency);
    QueryPerformanceCounter(&LastCount);
  } else {
    // timeGetTime counts milliseconds, hence 0.001 seconds per tick.
    LastCount = static_cast<int64_t>(timeGetTime());
    SecondsPerTick = 0.001;
  }
  FrameDelta = ElapsedSeconds();  // a first, near-zero step
  ClearColor = 0xFF000000u;
  Brightness = 0;
  D3DXMatrixIdentity(&WorldMatrix);
}

TKXEngine::~TKXEngine() {
  delete InputEngine;
  InputEngine = nullptr;
  delete Font;
  Font = nullptr;
  delete SpriteEngine;
  SpriteEngine = nullptr;
  OverlayBuffer = nullptr;
}

// Must read the same clock the constructor chose, because LastCount and SecondsPerTick are in that
// clock's ticks.
int64_t TKXEngine::ReadCounter() const {
  if (HasPerformanceCounter) {
    int64_t c = 0;
    QueryPerformanceCounter(&c);
    return c;
  }
  return static_cast<int64_t>(timeGetTime());
}

// With a previous FrameDelta of 0.010 and a measured 0.110 the result is 0.009 + 0.011 = 0.020, so
// a single slow frame hardly jerks the motion. The call also moves LastCount on: a second call in
// the same frame would measure almost nothing and pull the step down. Storing the result in
// FrameDelta is left to the caller.
float TKXEngine::ElapsedSeconds() {
  int64_t counter = ReadCounter();
  float measured = static_cast<float>(static_cast<double>(counter - LastCount) * SecondsPerTick);
  float result = static_cast<float>(0.9 * static_cast<double>(FrameDelta) + 0.1 * static_cast<double>(measured));
  LastCount = counter;
  return result;
}

// Adds up the smoothed steps, so it has to be called once per frame to give a frame rate. Four
// calls with a FrameDelta of 0.25 reach 1.0 and publish 4. Until the first second is full it
// returns 0, and time beyond the second is dropped, not carried over.
int32_t TKXEngine::CountFPS() {
  ++FpsFrames;
  FpsTime += FrameDelta;
  if (FpsTime >= 1.0f) {
    FpsValue = FpsFrames;
    FpsFrames = 0;
    FpsTime = 0;
  }
  return FpsValue;
}

Result TKXEngine::Start() { return Startup(GetModuleHandle(nullptr)); }

// Only raises the flag; nothing is torn down here, so a callback can call it in the middle of a
// frame.
Result TKXEngine::RequestQuit() {
  QuitRequested = 1;
  return S_OK;
}

void TKXEngine::UpdatePickRay(const POINT& Point) { ScreenToPickRay(Window, Point, PickRay); }

Result TKXEngine::DoPrepare() {
  // The hook succeeds even when the input devices cannot be opened: the object then
  // answers every query with False.
  delete InputEngine;
  InputEngine = new TKXInputEngine(Window);
  return S_OK;
}

Result TKXEngine::DoDeviceCreated() {
  // A device created again gets a fresh camera; the old one is not left behind.
  delete Camera;
  Camera = new TCamera;
  // The same for the font and the sprite engine.
  delete Font;
  Font = new TSimpleFont;
  Font->Attach(Device);
  delete SpriteEngine;
  SpriteEngine = new TKXSpriteEngine;
  SpriteEngine->Attach(Device);
  // Called last, so the callback already finds the new camera, font and sprite engine.
  if (OnDeviceCreated) OnDeviceCreated();
  return S_OK;
}

Result TKXEngine::DoDeviceReset() {
  // 1. The camera puts its transforms back on the device.
  if (Camera) {
    Camera->ApplyView();
    Camera->ApplyProjection();
  }

  // 2. Render states.
  Device->SetRenderState(D3DRS_DITHERENABLE, 1);
  Device->SetRenderState(D3DRS_SPECULARENABLE, 0);
  Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);

  // 3. Texture stages: linear filters, stage 0 modulates, the others are off.
  for (uint32_t stage = 0; stage < 8; ++stage) {
    Device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    Device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    Device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    // Stage 0 multiplies the texture by the vertex colour; a disabled stage ends the chain, so
    // stage 1 stops the blending there.
    Device->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    Device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Device->SetTextureStageState(stage, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    Device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  }

  // 4. Ambient light and culling.
  Device->SetRenderState(D3DRS_AMBIENT, 0xFF000000u);
  Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  // 5. Font and sprites.
  if (Font) Font->DeviceReset();
  if (SpriteEngine) SpriteEngine->DeviceReset();

  // 6. Material and world matrix.
  Material = D3DMATERIAL8{};
  Device->SetMaterial(&Material);
  D3DXMatrixIdentity(&WorldMatrix);

  // 7. The overlay quad over the whole back buffer, as a triangle strip.
  OverlayReady = 0;
  const float w = static_cast<float>(PresentParams.BackBufferWidth);
  const float h = static_cast<float>(PresentParams.BackBufferHeight);
  // The corners run bottom left, top left, bottom right, top right. That makes the first triangle
  // clockwise on screen, so it passes the culling set in step 4.
  OverlayVertices[0] = MakeScreenVertex(0, h, 0, 0.5f, 0x00FFFFFFu, 0, 0);
  OverlayVertices[1] = MakeScreenVertex(0, 0, 0, 0.5f, 0x00FFFFFFu, 0, 0);
  OverlayVertices[2] = MakeScreenVertex(w, h, 0, 0.5f, 0x00FFFFFFu, 0, 0);
  OverlayVertices[3] = MakeScreenVertex(w, 0, 0, 0.5f, 0x00FFFFFFu, 0, 0);

  // 8. Its vertex buffer; without it the overlay is simply off.
  OverlayBuffer = nullptr;
  // The discard lock below requires a dynamic buffer. Memory of the default pool does not survive
  // a reset, which is why the buffer is made anew here.
  if (Succeeded(Device->CreateVertexBuffer(sizeof OverlayVertices, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                           SCREEN_VERTEX_FVF, D3DPOOL_DEFAULT, &OverlayBuffer)) &&
      OverlayBuffer) {
    uint8_t* data = nullptr;
    if (Succeeded(OverlayBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) && data) {
      std::memcpy(data, OverlayVertices, sizeof OverlayVertices);
      OverlayBuffer->Unlock();
      OverlayReady = 1;
      // Colours the new buffer from the kept level. It must follow OverlayReady = 1, since
      // SetBrightness returns at once without it.
      SetBrightness(Brightness);
    }
  }

  // 9.
  if (OnDeviceReset) OnDeviceReset();
  return S_OK;
}

// TotalTime sums smoothed steps, not clock time: after a pause of 3 seconds the next step is only
// about 0.3, and the rest trickles in over the following frames.
Result TKXEngine::DoUpdate() {
  FrameDelta = ElapsedSeconds();
  TotalTime += FrameDelta;
  return S_OK;
}

Result TKXEngine::DoDraw() {
  uint32_t flags = D3DCLEAR_TARGET;
  // Clear fails when asked for a depth or stencil buffer that does not exist, so these flags
  // depend on the requested bits.
  if (MinDepthBits != 0) flags |= D3DCLEAR_ZBUFFER;
  if (MinStencilBits != 0) flags |= D3DCLEAR_STENCIL;
  Device->Clear(0, nullptr, flags, ClearColor, 1.0f, 0);
  // A scene that cannot begin skips the frame without reporting an error; EndScene may only follow
  // a BeginScene that succeeded.
  if (Failed(Device->BeginScene())) return S_OK;
  if (OnDrawFrame) OnDrawFrame();
  Device->EndScene();
  return S_OK;
}

// Direct3D refuses to reset a device while default pool resources are still held, so the overlay
// buffer is let go here.
Result TKXEngine::DoDeviceLost() {
  if (Font) Font->DeviceLost();
  if (SpriteEngine) SpriteEngine->DeviceLost();
  OverlayBuffer = nullptr;
  OverlayReady = 0;
  if (OnDeviceLost) OnDeviceLost();
  return S_OK;
}

// The pointers are cleared after the delete, so the destructor or a later DoDeviceCreated can
// delete them again without harm.
Result TKXEngine::DoDeviceDestroyed() {
  if (Font) Font->Detach();
  delete Font;
  Font = nullptr;
  if (SpriteEngine) SpriteEngine->Detach();
  delete SpriteEngine;
  SpriteEngine = nullptr;
  return S_OK;
}

Result TKXEngine::DoShutdown() {
  if (InputEngine) {
    InputEngine->Close();
    delete InputEngine;  // freed as well, so nothing of ours is left behind
    InputEngine = nullptr;
  }
  // The input object is already gone at this point, so the callback must not use InputEngine.
  if (OnShutdown) OnShutdown();
  return S_OK;
}

LRESULT TKXEngine::DoMessage(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const int32_t x = LOWORD(static_cast<uintptr_t>(lParam));
  const int32_t y = HIWORD(static_cast<uintptr_t>(lParam));
  switch (Msg) {
    case WM_CREATE:
      if (OnWindowCreate) OnWindowCreate();
      return -1;
    // Without a callback the window closes; a callback can refuse by setting canClose to false.
    // Shutdown runs while the window still exists, and Window is cleared before DestroyWindow, so
    // messages sent during destruction find no stale handle there.
    case WM_CLOSE: {
      bool canClose = true;
      if (OnCloseRequest) OnCloseRequest(canClose);
      if (canClose) {
        Shutdown();
        HWND w = Window;
        Window = nullptr;  // the handle dies with the window
        Protokoll.SetWindow(nullptr);
        if (w) DestroyWindow(w);
        PostQuitMessage(0);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (OnKeyDown) OnKeyDown(static_cast<uint16_t>(wParam), KeyShiftState(lParam));
      return -1;
    case WM_KEYUP:
      if (OnKeyUp) OnKeyUp(static_cast<uint16_t>(wParam), KeyShiftState(lParam));
      return -1;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(MouseShiftState(wParam), x, y);
      return -1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (OnMouseDown)
        OnMouseDown(Msg == WM_LBUTTONDOWN ? mbLeft : Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle,
                    MouseShiftState(wParam), x, y);
      return -1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (OnMouseUp)
        OnMouseUp(Msg == WM_LBUTTONUP ? mbLeft : Msg == WM_RBUTTONUP ? mbRight : mbMiddle, MouseShiftState(wParam),
                  x, y);
      return -1;
    default:
      (void)Wnd;
      return -1;
  }
}

Result TKXEngine::SetDirectionalLight(const D3DCOLORVALUE& Diffuse, const D3DCOLORVALUE& Ambient,
                                      const D3DCOLORVALUE& Specular, const D3DXVECTOR3& Direction, float Range,
                                      uint32_t Index) {
  if (!Device) return E_FAIL;
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = Diffuse;
  light.Ambient = Ambient;
  light.Specular = Specular;
  light.Direction = D3DVECTOR{Direction.x, Direction.y, Direction.z};
  light.Range = Range;
  // Direct3D applies neither range nor attenuation to a directional light, so these two do not
  // change the picture.
  light.Attenuation0 = 1.0f;
  Device->SetLight(Index, &light);
  return Device->LightEnable(Index, true);
}

// The copy is kept even without a device. DoDeviceReset sets it back to identity, so callers must
// set their matrix again after a reset.
void TKXEngine::SetWorldMatrix(const D3DXMATRIX& M) {
  WorldMatrix = M;
  if (Device) Device->SetTransform(D3DTS_WORLD, &M);
}

void TKXEngine::SetTexture(uint32_t Stage, TKXTexture& Tex) {
  if (Device) Device->SetTexture(Stage, Tex.Texture);
}

void TKXEngine::ClearTexture(uint32_t Stage) {
  if (Device) Device->SetTexture(Stage, nullptr);
}

void TKXEngine::SetLighting(bool Enabled) {
  if (Device) Device->SetRenderState(D3DRS_LIGHTING, Enabled ? 1 : 0);
}

// Uses the camera-space normal as texture coordinates, multiplied onto the previous stage's
// result. Mode 1 doubles the product, mode 2 quadruples it, and other values leave it plain.
void TKXEngine::EnableSphereMap(uint32_t Stage, const D3DXMATRIX& M, uint8_t Mode) {
  if (!Device) return;
  Device->SetTextureStageState(Stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(Stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
  Device->SetTextureStageState(Stage, D3DTSS_COLOROP,
                               Mode == 1 ? D3DTOP_MODULATE2X : Mode == 2 ? D3DTOP_MODULATE4X : D3DTOP_MODULATE);
  D3DXMATRIX t{};
  // Maps normals from -1..1 to 0..1. With M._11 and M._22 at 1, x = -1 gives u = 0 and x = 1 gives
  // u = 1; y = 1 gives v = 0, the top of the picture, hence the minus sign.
  t._11 = 0.5f * M._11;
  t._22 = -0.5f * M._22;
  t._33 = 1.0f;
  t._41 = 0.5f;
  t._42 = 0.5f;
  t._44 = 1.0f;
  // There are eight texture transforms, so a higher stage would address some other transform.
  if (Stage < 8) Device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + Stage), &t);
  Device->SetTextureStageState(Stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  Device->SetTextureStageState(Stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
}

void TKXEngine::DisableSphereMap(uint32_t Stage) {
  if (!Device) return;
  Device->SetTextureStageState(Stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Device->SetTextureStageState(Stage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  // Disabling a stage also cuts off the stages after it.
  Device->SetTextureStageState(Stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

// Level 10 gives white with alpha 10. Level -10 gives black with alpha 9, since 255 + 10 = 265 and
// the low 8 bits of that are 9; -1 gives alpha 0, no darkening. Without a ready overlay the level
// is dropped, not stored for later.
void TKXEngine::SetBrightness(int32_t Level) {
  if (!OverlayReady || !OverlayBuffer) return;
  uint8_t* data = nullptr;
  if (Failed(OverlayBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) return;
  Brightness = Level;
  // The alpha goes into the top byte unmasked: only its low 8 bits count.
  const uint32_t color = Level >= 0 ? (static_cast<uint32_t>(Level) << 24) | 0x00FFFFFFu
                                    : (static_cast<uint32_t>(255 - static_cast<int64_t>(Level)) << 24);
  for (TScreenVertex& v : OverlayVertices) v.Color = color;
  // The discard lock hands out memory with undefined contents, so all four vertices are written,
  // not just their colours.
  std::memcpy(data, OverlayVertices, sizeof OverlayVertices);
  OverlayBuffer->Unlock();
}

// Must run inside the scene and after the picture, because it blends over what is already drawn.
// Level 10 adds about 10 to each colour channel; level -10 scales the picture by 1 - 9/255.
void TKXEngine::DrawBrightness() {
  if (!OverlayReady || !Device) return;
  if (Brightness < 0) {
    Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHASAT);
    Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  } else {
    Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  // A texture left over from the last draw would otherwise tint the quad.
  ClearTexture(0);
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  Device->SetStreamSource(0, OverlayBuffer, sizeof(TScreenVertex));
  Device->SetVertexShader(SCREEN_VERTEX_FVF);
  Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  // Blending goes off again so that later draws are opaque; the blend factors and the stream
  // source stay changed.
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}
