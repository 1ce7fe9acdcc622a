// Cost of the GL device's draw path: state changes and indexed draws as the models make
// them (material, texture, world matrix, then one DrawIndexedPrimitive per object).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/d3d.h"

using namespace plat;

namespace {

// Builds a small scene on the OpenGL or the recording backend and times whole frames of it, from
// clear to present. The Scene constructor sets up window, device, buffers and textures before
// timing starts; ok must be checked before Frame, which uses them without testing. Both benchmarks
// drive the same Frame and report objects per second.
LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

struct Scene {
  HWND window = nullptr;
  Direct3DPtr d3d;
  DevicePtr dev;
  VertexBufferPtr vb;
  IndexBufferPtr ib;
  TexturePtr tex[2];
  bool ok = false;

  explicit Scene(DeviceBackend backend) {
    if (!EnsureVideo()) return;
    // Registration lasts for the process, while each benchmark run builds its own Scene; the flag
    // follows the result, so a failed attempt is repeated by the next Scene.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "Bench Window";
      registered = RegisterClass(&wc);
    }
    window = CreateWindow("Bench Window", "b", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    SetDeviceBackend(backend);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = plat::WindowedPresentParams(640, 480);
    p.hDeviceWindow = window;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    if (!window || !d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x40, &p, &dev) != S_OK) return;
    // A small box-like mesh: 24 vertices, 36 indices.
    dev->CreateVertexBuffer(24 * 36, D3DUSAGE_WRITEONLY, 0x152, D3DPOOL_MANAGED, &vb);
    dev->CreateIndexBuffer(36 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    uint8_t* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    for (int i = 0; i < 24; ++i) {
      // Nine floats give the 36-byte stride: position, normal, colour, texture coordinates. Slot 6
      // takes the colour's raw bits through memcpy, because assigning the integer would convert
      // its value to float.
      float v[9] = {static_cast<float>(i % 2) * 0.1f, static_cast<float>(i % 3) * 0.1f, 0.5f, 0, 0, -1, 0, 0, 0};
      uint32_t c = 0xFFFFFFFF;
      std::memcpy(v + 6, &c, 4);
      std::memcpy(data + 36 * i, v, 36);
    }
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    for (int i = 0; i < 36; ++i) {
      // Wraps to stay within the 24 vertices: 23 stays 23, 24 becomes 0, 35 becomes 11.
      uint16_t x = static_cast<uint16_t>(i % 24);
      std::memcpy(data + 2 * i, &x, 2);
    }
    ib->Unlock();
    for (TexturePtr& t : tex) dev->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 1};
    l.Direction = {0, 0, 1};
    dev->SetLight(0, &l);
    dev->LightEnable(0, true);
    ok = true;
  }
  // Resources go before the device that made them, and the window it presents into goes last. This
  // also runs after an early return from the constructor, hence the window test.
  ~Scene() {
    tex[0].reset();
    tex[1].reset();
    vb.reset();
    ib.reset();
    dev.reset();
    d3d.reset();
    if (window) DestroyWindow(window);
  }

  // One frame of `objects` objects.
  void Frame(int objects) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
    dev->BeginScene();
    D3DMATERIAL8 m{};
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1;
    for (int i = 0; i < objects; ++i) {
      // Colours repeat after 7 objects, textures after 2 and positions after 10, so neighbouring
      // objects differ in all three.
      m.Diffuse = {static_cast<float>(i % 7) / 7.0f, 0.5f, 0.5f, 1};
      dev->SetMaterial(&m);
      dev->SetTexture(0, tex[i % 2]);
      dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
      world._41 = static_cast<float>(i % 10) * 0.1f - 0.5f;
      dev->SetTransform(D3DTS_WORLD, &world);
      dev->SetVertexShader(0x152);
      dev->SetStreamSource(0, vb, 36);
      dev->SetIndices(ib, 0);
      dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 24, 0, 12);
    }
    dev->EndScene();
    dev->Present();
  }
};

void BM_GlFrameOfObjects(benchmark::State& state) {
  Scene scene(DeviceBackend::OpenGL);
  if (!scene.ok) {
    state.SkipWithError("no GL device");
    return;
  }
  int objects = static_cast<int>(state.range(0));
  for (auto _ : state) scene.Frame(objects);
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_GlFrameOfObjects)->Arg(50)->Arg(200);

void BM_RecordingFrameOfObjects(benchmark::State& state) {
  Scene scene(DeviceBackend::Recording);
  if (!scene.ok) {
    state.SkipWithError("no device");
    return;
  }
  int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    scene.Frame(objects);
    // Empties the recorded calls after each frame so they do not pile up over the run; this
    // clearing is timed too.
    scene.dev->ClearTrace();
  }
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_RecordingFrameOfObjects)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
