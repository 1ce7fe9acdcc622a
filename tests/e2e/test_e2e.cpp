// End to end: the real game binary starts headless on the generated data, draws frames,
// and a SIGTERM (a close request) ends it through the close callback and the game's
// shutdown with exit code 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_tree.h"

namespace {

struct Child {
  pid_t pid = -1;
  int status = 0;
  bool exited = false;
};

// The game runs from a copy of the build's bin folder, so the settings file it writes on
// its way out does not turn the build's next start into a later one.
Child Spawn(const kktest::TempDir& dir, const std::vector<std::string>& env) {
  const std::filesystem::path bin = dir.Path() / "bin";
  std::filesystem::copy(KK_BIN_DIR, bin, std::filesystem::copy_options::recursive);
  std::filesystem::remove(bin / "DATAS" / "FIRSTINT.CFG");
  const std::string exe = (bin / std::filesystem::path(KK_GAME_EXE).filename()).string();
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

// Waits up to timeout for the child to end.
bool WaitFor(Child& c, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    pid_t r = waitpid(c.pid, &c.status, WNOHANG);
    if (r == c.pid) {
      c.exited = true;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<std::string> Lines(const std::filesystem::path& p) {
  std::vector<std::string> lines;
  std::ifstream f(p);
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& what) {
  int n = 0;
  for (const auto& l : lines) n += l == what;
  return n;
}

const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=offscreen", "KK_HEADLESS=1", "ALSOFT_DRIVERS=null",
                                            "SDL_AUDIODRIVER=dummy", "KK_FIXED_STEP_MS=20"};

TEST(EndToEnd, SigtermClosesTheRunningGameThroughItsOwnWayOut) {
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(KK_BIN_DIR) / "DATAS" / "FILELIST.TXT"));
  kktest::TempDir dir;
  const std::filesystem::path trace = dir.Path() / "trace.txt";
  std::vector<std::string> env = kHeadless;
  env.push_back("KK_DEVICE=record");
  env.push_back("KK_TRACE_FILE=" + trace.string());
  Child c = Spawn(dir, env);
  ASSERT_GT(c.pid, 0);

  // Frames are drawn: wait for a few presented ones.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Count(Lines(trace), "Present") < 5 && std::chrono::steady_clock::now() < end && !WaitFor(c, {}))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(c.exited) << "the game ended by itself";
  ASSERT_GE(Count(Lines(trace), "Present"), 5);

  kill(c.pid, SIGTERM);
  ASSERT_TRUE(WaitFor(c, std::chrono::seconds(30)));
  ASSERT_TRUE(WIFEXITED(c.status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(c.status), 0);

  // The close callback vetoed the close and asked to quit; the next frame saw the request
  // and ended the program inside its scene: the last scene was begun and never ended.
  std::vector<std::string> lines = Lines(trace);
  int lastBegin = -1, lastEnd = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i] == "BeginScene") lastBegin = i;
    if (lines[i] == "EndScene") lastEnd = i;
  }
  ASSERT_GE(lastBegin, 0);
  EXPECT_GT(lastBegin, lastEnd) << "the frame that saw the quit request never ended its scene";
}

TEST(EndToEnd, SigtermEndsTheGameOnTheGlDevice) {
  kktest::TempDir dir;
  Child c = Spawn(dir, kHeadless);
  ASSERT_GT(c.pid, 0);
  // Let it get past start-up; it must still run then.
  EXPECT_FALSE(WaitFor(c, std::chrono::milliseconds(1500))) << "the game ended by itself";
  kill(c.pid, SIGTERM);
  ASSERT_TRUE(WaitFor(c, std::chrono::seconds(30)));
  ASSERT_TRUE(WIFEXITED(c.status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(c.status), 0);
}

}  // namespace
