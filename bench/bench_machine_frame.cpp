// One frame of each demo machine (DrawMachine from its default camera, 800 x 600 with a
// depth buffer) through the GL device, and beside it the bare OpenGL reference drawing the
// same captured draws. The two run interleaved, one frame each in turn (which goes first
// alternates), and every frame
// ends with glFinish so the driver's work counts. The report gives device / bare per machine.
#include <benchmark/benchmark.h>

#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/bare_gl.h"

namespace {

constexpr uint32_t W = 800, H = 600;

struct Rig {
  kktest::MachineRig machines;
  kktest::BareGl bare;
  bool ok = false;
  Rig() { ok = machines.Open(W, H) && bare.Open(W, H); }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

// Device and bare time of each machine, for the ratio table.
std::map<std::string, std::pair<double, double>> g_times;

void BM_MachineFrame(benchmark::State& state) {
  Rig& rig = TheRig();
  const int i = static_cast<int>(state.range(0));
  if (!rig.ok || i >= rig.machines.MachineCount()) {
    state.SkipWithError("no GL device or no such machine");
    return;
  }
  kktest::CapturedFrame frame;
  const std::string name = rig.machines.Enter(i, &frame);
  rig.bare.Load(frame);
  state.SetLabel(name);
  using Clock = std::chrono::steady_clock;
  double device = 0, bareTime = 0;
  auto deviceFrame = [&] {
    rig.machines.Draw();
    rig.machines.gl.device->Present();
    glFinish();
  };
  auto bareFrame = [&] {
    rig.bare.Frame(0xFF000000u);
    glFinish();
  };
  for (int warm = 0; warm < 3; ++warm) {
    deviceFrame();
    bareFrame();
  }
  // Which of the two goes first alternates, so neither pays for the other's leftovers.
  bool deviceFirst = true;
  auto timed = [](auto&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  for (auto _ : state) {
    if (deviceFirst) {
      device += timed(deviceFrame);
      bareTime += timed(bareFrame);
    } else {
      bareTime += timed(bareFrame);
      device += timed(deviceFrame);
    }
    deviceFirst = !deviceFirst;
  }
  const double n = double(state.iterations());
  state.counters["device_ms"] = device / n;
  state.counters["bare_ms"] = bareTime / n;
  state.counters["ratio"] = bareTime > 0 ? device / bareTime : 0;
  state.counters["draws"] = double(frame.draws.size());
  g_times[name] = {device / n, bareTime / n};
}
BENCHMARK(BM_MachineFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-24s %10s %10s %8s\n", "machine frame", "device ms", "bare ms", "ratio");
  for (const auto& [name, t] : g_times)
    std::printf("%-24s %10.2f %10.2f %8.3f\n", name.c_str(), t.first, t.second, t.second > 0 ? t.first / t.second : 0);
  benchmark::Shutdown();
  return 0;
}
