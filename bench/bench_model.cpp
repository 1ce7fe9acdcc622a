// Model costs the game pays: reading a mesh, building a model with its normals and
// buffers (load time), and the precise pick against every triangle (once per model per
// frame).
#include <benchmark/benchmark.h>

#include "datagen/model/mesh3ds.h"
#include "datagen/model/modeller.h"
#include "framework/kx_engine.h"
#include "framework/u_kx3dsloader.h"
#include "framework/u_kxmodel.h"
#include "platform/device_record.h"

namespace {

// A reel-sized cylinder with caps, the largest primitive of a machine.
dg::Mesh Reel() {
  dg::Mesh mesh;
  dg::MeshObject o;
  o.name = "REEL";
  dg::CylinderSpec c;
  c.segments = 96;
  dg::AddCylinderX(o, c);
  mesh.objects = {o};
  return mesh;
}

struct BenchEngine {
  BenchEngine() {
    D3DPRESENT_PARAMETERS p = plat::WindowedPresentParams(64, 64);
    plat::CreateRecordingDevice(nullptr, plat::StandardCaps(), p, &engine.Device);
    Engine = &engine;
  }
  ~BenchEngine() { Engine = nullptr; }
  TKXEngine engine;
};

void BM_Read3DS(benchmark::State& state) {
  const auto bytes = dg::Write3DS(Reel());
  for (auto _ : state) {
    T3DModel m;
    T3DSLoader reader;
    benchmark::DoNotOptimize(reader.LoadModel(m, "", &bytes));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Read3DS);

void BM_BuildModel(benchmark::State& state) {
  BenchEngine env;
  const auto bytes = dg::Write3DS(Reel());
  for (auto _ : state) {
    TKXModel m;
    benchmark::DoNotOptimize(m.LoadFromStream(bytes, false));
    env.engine.Device->ClearTrace();
  }
}
BENCHMARK(BM_BuildModel);

void BM_PrecisePickMiss(benchmark::State& state) {
  BenchEngine env;
  TKXModel m;
  m.LoadFromStream(dg::Write3DS(Reel()), false);
  const TPickRay ray{{0, 100, -500}, {0, 0, 1}};  // passes above: every triangle is tested
  for (auto _ : state) benchmark::DoNotOptimize(m.RayHitTest(true, ray, -1, nullptr));
}
BENCHMARK(BM_PrecisePickMiss);

}  // namespace

BENCHMARK_MAIN();
