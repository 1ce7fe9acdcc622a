// Frames of each demo machine (800 x 600 with a depth buffer) through the GL device, and
// beside each the bare OpenGL reference drawing the same captured draws: the machine alone
// (DrawMachine from its default camera), the whole play frame (FramePlay: the machine with
// the panels, lines, hints and cursor over it) and the menu frame of the machine choice.
// The two run interleaved, one frame each in turn (which goes first alternates), and every
// frame ends with glFinish so the driver's work counts. The report gives device / bare per
// frame.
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
#include "support/frame_rig.h"

namespace {

constexpr uint32_t W = 800, H = 600;

// The bare reference and the two GL rigs, each with its own GL engine. The frame rig takes
// the game's shared state over when it enters a frame, so its rows run after the machine
// rows (the order the benchmarks are registered in). Neither is closed before the end: a GL window destroyed
// while other contexts live leaves their framebuffers incomplete on the offscreen driver.
struct Rig {
  kktest::BareGl bare;
  std::unique_ptr<kktest::MachineRig> machines;
  std::unique_ptr<kktest::FrameRig> frames;  // closed first: it gives the shared state back
  bool ok = false;
  Rig() {
    // The fixed-step clock: presents neither wait for the refresh nor get paced to it, as
    // the bare reference's do not.
    plat::SetFixedStep(16);
    ok = bare.Open(W, H);
  }
  kktest::MachineRig* Machines() {
    if (!machines) {
      machines = std::make_unique<kktest::MachineRig>();
      ok = machines->Open(W, H);
    }
    return ok ? machines.get() : nullptr;
  }
  kktest::FrameRig* Frames() {
    if (!frames) {
      frames = std::make_unique<kktest::FrameRig>();
      ok = frames->Open(W, H);
    }
    return ok ? frames.get() : nullptr;
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

// Device and bare time of each frame, for the ratio table: per section, per machine.
struct Times {
  double device, bare;
};
using Row = std::pair<Times, Times>;  // wall, calling thread's CPU
std::map<std::string, std::map<std::string, Row>> g_times;
const char* const kSections[] = {"machine frame", "play frame", "menu frame 49"};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times deviceFrame against the bare replay of frame, interleaved, and reports the row.
template <class DeviceFrame>
void Compare(benchmark::State& state, const std::string& section, const std::string& name,
             const kktest::CapturedFrame& frame, uint32_t clearColour, DeviceFrame&& deviceFrame) {
  Rig& rig = TheRig();
  rig.bare.Load(frame);
  state.SetLabel(name);
  using Clock = std::chrono::steady_clock;
  double device = 0, bareTime = 0;
  auto bareFrame = [&] {
    rig.bare.Frame(clearColour);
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
  g_times[section][name] = {{device / n, bareTime / n}, {deviceCpu / n, bareCpu / n}};
}

void BM_MachineFrame(benchmark::State& state) {
  Rig& rig = TheRig();
  const int i = static_cast<int>(state.range(0));
  kktest::MachineRig* machines = rig.ok ? rig.Machines() : nullptr;
  if (!machines || i >= machines->MachineCount()) {
    state.SkipWithError("no GL device or no such machine");
    return;
  }
  kktest::CapturedFrame frame;
  const std::string name = machines->Enter(i, &frame);
  Compare(state, kSections[0], name, frame, 0xFF000000u, [&] {
    machines->Draw();
    machines->gl.device->Present();
    glFinish();
  });
}
BENCHMARK(BM_MachineFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole frame as the main loop draws it (the engine's clear, scene and phase frame,
// the present), standing still as the rig keeps it.
void WholeFrame(benchmark::State& state, kktest::FrameRig::Kind kind, const char* section) {
  Rig& rig = TheRig();
  const int i = static_cast<int>(state.range(0));
  kktest::FrameRig* frames = rig.ok ? rig.Frames() : nullptr;
  if (!frames || i >= frames->MachineCount()) {
    state.SkipWithError("no GL device or no such machine");
    return;
  }
  kktest::CapturedFrame frame;
  const std::string name = frames->Enter(kind, i, &frame);
  Compare(state, section, name, frame, frames->ClearColour(), [&] {
    frames->Draw();
    frames->gl.device->Present();
    glFinish();
  });
}

void BM_PlayFrame(benchmark::State& state) { WholeFrame(state, kktest::FrameRig::Kind::Play, kSections[1]); }
BENCHMARK(BM_PlayFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The machine choice with the first machine, as the game shows it after its start.
void BM_MachineChoiceFrame(benchmark::State& state) {
  WholeFrame(state, kktest::FrameRig::Kind::MachineChoice, kSections[2]);
}
BENCHMARK(BM_MachineChoiceFrame)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  auto ratio = [](const Times& t) { return t.bare > 0 ? t.device / t.bare : 0.0; };
  // One table; each section that ran heads its rows (the first line starts "machine frame").
  bool first = true;
  for (const char* section : kSections) {
    auto it = g_times.find(section);
    if (it == g_times.end() && !first) continue;
    if (first)
      std::printf("\n%-14s %10s %10s %8s %14s %14s %8s\n", section, "device ms", "bare ms", "ratio", "device cpu ms",
                  "bare cpu ms", "ratio");
    else
      std::printf("%s\n", section);
    first = false;
    if (it == g_times.end()) continue;
    for (const auto& [name, t] : it->second)
      std::printf("%-14s %10.2f %10.2f %8.3f %14.2f %14.2f %8.3f\n", name.c_str(), t.first.device, t.first.bare,
                  ratio(t.first), t.second.device, t.second.bare, ratio(t.second));
  }
  benchmark::Shutdown();
  return 0;
}
