// One frame of each demo machine (DrawMachine from its default camera, 800 x 600 with a
// depth buffer) through the GL device, and beside it the bare OpenGL reference drawing the
// same captured draws. The two run interleaved, one frame each in turn (which goes first
// alternates), and every frame
// ends with glFinish so the driver's work counts. The report gives device / bare per machine.
#include <benchmark/benchmark.h>

#include <SDL_opengl.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/bare_gl.h"

namespace {

constexpr uint32_t W = 800, H = 600;

struct Rig {
  kktest::MachineRig machines;
  kktest::BareGl bare;
  bool ok = false;
  Rig() {
    // The fixed-step clock: presents neither wait for the refresh nor get paced to it, as
    // the bare reference's do not.
    plat::SetFixedStep(16);
    ok = machines.Open(W, H) && bare.Open(W, H);
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

// Device and bare time of each machine, for the ratio table.
struct Times {
  double device, bare;
};
std::map<std::string, std::pair<Times, Times>> g_times;  // wall, calling thread's CPU

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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
  // Wall time of a frame, and separately the CPU time of this thread: the device layer and
  // the driver's work on the calling thread (vertex processing, binning), without the
  // rasteriser threads.
  double deviceCpu = 0, bareCpu = 0;
  double* cpu = nullptr;
  auto timed = [&](auto&& f) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    f();
    *cpu += ThreadCpuMs() - c0;
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  for (auto _ : state) {
    auto runDevice = [&] {
      cpu = &deviceCpu;
      device += timed(deviceFrame);
    };
    auto runBare = [&] {
      cpu = &bareCpu;
      bareTime += timed(bareFrame);
    };
    if (deviceFirst) {
      runDevice();
      runBare();
    } else {
      runBare();
      runDevice();
    }
    deviceFirst = !deviceFirst;
  }
  const double n = double(state.iterations());
  state.counters["device_ms"] = device / n;
  state.counters["bare_ms"] = bareTime / n;
  state.counters["ratio"] = bareTime > 0 ? device / bareTime : 0;
  state.counters["device_cpu_ms"] = deviceCpu / n;
  state.counters["bare_cpu_ms"] = bareCpu / n;
  state.counters["draws"] = double(frame.draws.size());
  uint64_t triangles = 0;
  for (const kktest::CapturedDraw& d : frame.draws) triangles += d.primCount;
  state.counters["triangles"] = double(triangles);
  g_times[name] = {{device / n, bareTime / n}, {deviceCpu / n, bareCpu / n}};
}
BENCHMARK(BM_MachineFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  auto ratio = [](const Times& t) { return t.bare > 0 ? t.device / t.bare : 0.0; };
  std::printf("\n%-14s %10s %10s %8s %14s %14s %8s\n", "machine frame", "device ms", "bare ms", "ratio",
              "device cpu ms", "bare cpu ms", "ratio");
  for (const auto& [name, t] : g_times)
    std::printf("%-14s %10.2f %10.2f %8.3f %14.2f %14.2f %8.3f\n", name.c_str(), t.first.device, t.first.bare,
                ratio(t.first), t.second.device, t.second.bare, ratio(t.second));
  benchmark::Shutdown();
  return 0;
}
