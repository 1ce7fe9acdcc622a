// Start-up and memory of the real game, each a timed run of the binary:
//   - from the process start to the first frame of the main menu (headless, the demo data,
//     English settings, the fixed-step clock so no frame waits for the refresh), against a
//     bare SDL2 + GL program (this one, started with --bare-first-frame) that opens the
//     same 800 x 600 window and presents its first frame;
//   - the loading at the display's rate (no fixed step): the longest loading frame against
//     the refresh period;
//   - the peak resident size of the game after a minute of play on the largest demo
//     machine, entered from the menu by mouse under Xvfb.
// The game counts its presented frames in the file named by KK_FRAME_COUNTER_FILE and
// holds on the frame named in its second word, which is how the runs are timed.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "support/session.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The first frame of the main menu: frame 1 shows the splash, frames 2 to 101 are the
// loading steps (the last hands over to the menu), frame 102 is the menu's.
constexpr uint64_t kFirstMenuFrame = 102;

std::string g_self;  // this program, for the bare first frame

struct Figures {
  double startupMs = 0, firstFrameMs = 0, bareMs = 0, longestLoadingMs = 0, loadingMs = 0, loadingPeriods = 0,
         peakMb = 0;
} g_fig;

// A copy of the build's bin folder with English settings, so the game opens on the main menu.
const fs::path& GameCopy() {
  static kktest::TempDir dir;
  static fs::path bin = [] {
    const fs::path b = dir.Path() / "bin";
    fs::copy(KK_BIN_DIR, b, fs::copy_options::recursive);
    std::ofstream(b / "DATAS" / "FIRSTINT.CFG", std::ios::binary) << kktest::EnglishSettingsFile();
    return b;
  }();
  return bin;
}

std::atomic<uint64_t>* MapCounter(const fs::path& file, uint64_t hold) {
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, 16) != 0) return nullptr;
  void* p = mmap(nullptr, 16, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return nullptr;
  auto* c = static_cast<std::atomic<uint64_t>*>(p);
  c[0] = 0;
  c[1] = hold;
  return c;
}

// Starts command in dir with the headless environment plus extra; runs until it has
// presented `frames` frames (it holds there) and returns the real time of every present
// since the start, in ms. Empty when it ended first or took over a minute.
std::vector<double> RunToFrame(const std::vector<std::string>& command, const fs::path& dir,
                               std::vector<std::string> extra, uint64_t frames) {
  kktest::TempDir tmp;
  const fs::path file = tmp.Path() / "frames";
  std::atomic<uint64_t>* c = MapCounter(file, frames);
  if (!c) return {};
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                                  "KK_HEADLESS=1", "LP_NUM_THREADS=4", "KK_FRAME_COUNTER_FILE=" + file.string()};
  if (const char* home = getenv("HOME")) env.push_back(std::string("HOME=") + home);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  std::vector<double> times;
  uint64_t seen = 0;
  const auto deadline = t0 + std::chrono::seconds(60);
  while (seen < frames && Clock::now() < deadline) {
    const uint64_t n = c[0].load();
    if (n > seen) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      for (; seen < n; ++seen) times.push_back(ms);
      continue;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return {};
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  munmap(c, 16);
  if (seen < frames) times.clear();
  return times;
}

std::vector<std::string> GameCommand() { return {(GameCopy() / fs::path(KK_GAME_EXE).filename()).string()}; }

void BM_StartupToMainMenu(benchmark::State& state) {
  double total = 0, first = 0;
  for (auto _ : state) {
    const std::vector<double> t = RunToFrame(GameCommand(), GameCopy(), {"KK_FIXED_STEP_MS=20"}, kFirstMenuFrame);
    if (t.empty()) {
      state.SkipWithError("the game did not reach the main menu");
      return;
    }
    state.SetIterationTime(t.back() / 1000.0);
    total += t.back();
    first += t.front();
  }
  g_fig.startupMs = total / double(state.iterations());
  g_fig.firstFrameMs = first / double(state.iterations());
  state.counters["ms"] = g_fig.startupMs;
  state.counters["first_frame_ms"] = g_fig.firstFrameMs;
}
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BareFirstFrame(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const std::vector<double> t = RunToFrame({g_self, "--bare-first-frame"}, GameCopy(), {}, 1);
    if (t.empty()) {
      state.SkipWithError("the bare program showed no frame");
      return;
    }
    state.SetIterationTime(t.back() / 1000.0);
    total += t.back();
  }
  g_fig.bareMs = total / double(state.iterations());
  state.counters["ms"] = g_fig.bareMs;
}
BENCHMARK(BM_BareFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// At the display's rate every frame waits for its refresh period; a loading step that takes
// longer than the period makes its frame longer. A frame is counted as its present begins,
// before the pacer's wait, so the time between two counts is the period plus the difference
// of the two frames' work: a frame that did a few ms more than the one before shows above
// the period without missing its refresh. What a frame over its period does for certain is
// put the whole loading behind: the loading's length in refresh periods shows that.
void BM_LoadingFramesAtDisplayRate(benchmark::State& state) {
  double longest = 0, loading = 0;
  for (auto _ : state) {
    const std::vector<double> t = RunToFrame(GameCommand(), GameCopy(), {}, kFirstMenuFrame);
    if (t.empty()) {
      state.SkipWithError("the game did not reach the main menu");
      return;
    }
    double l = 0;
    for (size_t i = 1; i < t.size(); ++i) l = std::max(l, t[i] - t[i - 1]);
    longest = std::max(longest, l);
    loading += t.back() - t.front();
    state.SetIterationTime((t.back() - t.front()) / 1000.0);
  }
  g_fig.longestLoadingMs = longest;
  g_fig.loadingMs = loading / double(state.iterations());
  g_fig.loadingPeriods = g_fig.loadingMs * 60 / 1000;
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames"] = double(kFirstMenuFrame - 1);
}
BENCHMARK(BM_LoadingFramesAtDisplayRate)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The game's process among the running ones: the one whose program lies in dir.
pid_t FindGame(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::error_code ec;
    const fs::path exe = fs::read_symlink(e.path() / "exe", ec);
    if (!ec && exe.parent_path() == dir) return pid_t(std::stol(name));
  }
  return -1;
}

double PeakResidentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The largest demo machine (most meshes and textures) is the fifth of the choice, a
// cylinder money machine: four steps on from the first.
void BM_PeakMemoryOfPlay(benchmark::State& state) {
  for (auto _ : state) {
    kktest::Session s({.name = "bench_memory", .stepMs = 20, .files = {{"FIRSTINT.CFG", kktest::EnglishSettingsFile()}}});
    if (!s.Start()) {
      state.SkipWithError(("no session: " + s.Error()).c_str());
      return;
    }
    s.WaitFrames(int(kFirstMenuFrame) + 60);
    s.Click(400, 277);  // the machine choice
    s.WaitFrames(90);
    for (int i = 0; i < 4; ++i) {
      s.Click(400, 147, 3);  // the next machine
      s.WaitFrames(45);
    }
    s.Click(400, 537);  // START GAME (of a money machine)
    s.WaitFrames(90);
    s.Screenshot("largest_machine");
    for (const char* key : {"F1", "F2", "F3", "F4", "F5"}) {
      s.Key(key);
      s.WaitFrames(20);
    }
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      s.Key("space");  // start a game
      kktest::Session::Pause(std::chrono::milliseconds(500));
    }
    s.Screenshot("after_a_minute");
    const pid_t pid = FindGame(s.BinDir());
    g_fig.peakMb = pid > 0 ? PeakResidentMb(pid) : 0;
    state.counters["peak_MB"] = g_fig.peakMb;
    s.Close();
  }
}
BENCHMARK(BM_PeakMemoryOfPlay)->Iterations(1)->Unit(benchmark::kSecond);

// The bare program: the window the game opens (800 x 600, GL 2.1), one cleared frame.
int BareFirstFrame() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN);
  if (!w) return 1;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) return 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(w);
  plat::ClockFramePresented();  // counts the frame and holds here
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_self = fs::absolute(argv[0]).string();
  if (argc > 1 && std::strcmp(argv[1], "--bare-first-frame") == 0) return BareFirstFrame();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-44s %10s\n", "start-up and memory", "figure");
  if (g_fig.startupMs > 0)
    std::printf("%-44s %10.1f\n%-44s %10.1f\n%-44s %10.1f\n%-44s %10.1f\n%-44s %10.2f\n",
                "start to first menu frame, ms", g_fig.startupMs, "  of which start to the splash frame, ms",
                g_fig.firstFrameMs, "  of which the loading frames, ms", g_fig.startupMs - g_fig.firstFrameMs,
                "bare SDL2 + GL first frame, ms", g_fig.bareMs, "ratio game / bare",
                g_fig.bareMs > 0 ? g_fig.startupMs / g_fig.bareMs : 0);
  if (g_fig.loadingMs > 0)
    std::printf("%-44s %10.1f\n%-44s %10.1f\n%-44s %10.1f\n%-44s %10.1f\n", "loading at the display's rate, ms",
                g_fig.loadingMs, "  in refresh periods (the design: 101)", g_fig.loadingPeriods,
                "longest loading frame, ms", g_fig.longestLoadingMs, "refresh period (60 Hz), ms", 1000.0 / 60);
  if (g_fig.peakMb > 0) std::printf("%-44s %10.1f\n", "peak resident size after a minute of play, MB", g_fig.peakMb);
  benchmark::Shutdown();
  return 0;
}
