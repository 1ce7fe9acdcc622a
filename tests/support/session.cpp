/*
 * Runs the real game in a private copy on its own X display and steers it from outside through
 * helper programs. Start copies the folder, starts Xvfb, maps a shared counter file, spawns the
 * game and waits for its window; Move, Click and Key then send events and let frames pass so that
 * the game sees them. Pacing goes through two shared words: the frame count is read from word 0
 * and the hold limit is written to word 1. Screenshot fills a Shot, which maps design points to
 * the screen with the same arithmetic as the mouse.
 */
#include "support/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "framework/u_Encrypt.h"
#include "platform/text.h"
#include "support/temp_tree.h"

namespace fs = std::filesystem;

namespace kktest {
namespace {

extern "C" char** environ;

// The environment of a child: ours, with the given NAME=value entries replacing or adding.
std::vector<std::string> ChildEnv(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& x : extra) {
    // The key keeps its equals sign, so DISPLAY= does not also match a longer name that starts
    // with DISPLAY.
    const std::string key = x.substr(0, x.find('=') + 1);
    env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(key, 0) == 0; }),
              env.end());
    env.push_back(x);
  }
  return env;
}

// Forks and execs Args with Env; stdout and stderr go to the files given (or /dev/null).
// keepFd stays open in the child (for Xvfb's -displayfd).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
            const std::string& err, int keepFd = -1) {
  // Both arrays are built before the fork and end in a null pointer, as execvpe requires. They
  // borrow the strings of args and env, which outlive the call.
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // its own group, so a stop reaches nothing else
    int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (o >= 0) dup2(o, 1);
    if (e >= 0) dup2(e, 2);
    if (in >= 0) dup2(in, 0);
    // Descriptors that the test process has open would otherwise be inherited and stay open as
    // long as the child lives.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) close(fd);
    execvpe(argv[0], argv.data(), envp.data());
    // Reached when the exec failed. The caller has a valid pid all the same, so a missing program
    // shows up later as exit code 127. _exit skips the exit handlers and stream buffers copied
    // from the parent.
    _exit(127);
  }
  return pid;
}

// Runs a short helper program to its end; its exit code (-1 when it could not run).
int Run(const std::vector<std::string>& args, const std::vector<std::string>& env, std::string* output) {
  // Output goes to a file rather than a pipe, so a helper that prints a lot cannot block on a full
  // pipe while waitpid waits for it.
  TempDir tmp;
  const std::string out = (tmp.Path() / "out").string();
  pid_t pid = Spawn(args, env, out, "");
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (output) *output = ReadDiskFile(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends a child and its process group: SIGTERM, then SIGKILL after Grace.
void Stop(pid_t& pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  // The negative number addresses the whole process group that Spawn made for the child.
  kill(-pid, SIGTERM);
  auto end = std::chrono::steady_clock::now() + grace;
  int status = 0;
  // waitpid gives 0 while the child still runs; any other result ends the loop, with an ended
  // child reaped.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The caller's variable is cleared, so a second Stop does nothing and cannot signal a reused
  // pid.
  pid = -1;
}

// Creates and maps the frame counter file: word 0 the count, word 1 the hold limit.
uint64_t* MapCounter(const fs::path& file, uint64_t limit) {
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return nullptr;
  // Writing both words first gives the file its full 16 bytes; touching a mapped page of an empty
  // file would raise SIGBUS.
  const uint64_t init[2] = {0, limit};
  void* p = MAP_FAILED;
  if (write(fd, init, sizeof init) == static_cast<ssize_t>(sizeof init))
    p = mmap(nullptr, sizeof init, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<uint64_t*>(p);
}

// Another process works on the same words, so they are accessed atomically instead of as plain
// memory that the compiler may cache.
std::atomic_ref<uint64_t> Word(uint64_t* c, int i) { return std::atomic_ref<uint64_t>(c[i]); }

// Scales with rounding to the nearest pixel, then adds the window's origin. Design 2 of 800 on
// 1024 pixels is 2.56: (2 * 1024 + 400) / 800 gives 3. The 64-bit product keeps large values from
// overflowing.
int ScreenCoord(int design, int designSize, int origin, int size) {
  return origin + static_cast<int>((static_cast<int64_t>(design) * size + designSize / 2) / designSize);
}

}  // namespace

// ---------------------------------------------------------------- Shot

void Shot::ToScreen(DesignRect R, int& x0, int& y0, int& x1, int& y1) const {
  // Without a known window the whole screenshot stands in for it. Clamping to the screen lets
  // ForEach and Changed index Rgb without checks of their own.
  const int w = WinW > 0 ? WinW : Width, h = WinH > 0 ? WinH : Height;
  x0 = std::clamp(ScreenCoord(R.Left, DesignW, WinX, w), 0, Width);
  x1 = std::clamp(ScreenCoord(R.Right, DesignW, WinX, w), 0, Width);
  y0 = std::clamp(ScreenCoord(R.Top, DesignH, WinY, h), 0, Height);
  y1 = std::clamp(ScreenCoord(R.Bottom, DesignH, WinY, h), 0, Height);
}

// Reads the top-left screen pixel of the design pixel. An empty shot or a point beyond the right
// or bottom edge gives 0, which is also the value of black; bytes 12, 34, 56 (hex) give 0x123456.
uint32_t Shot::At(int DesignX, int DesignY) const {
  int x0, y0, x1, y1;
  ToScreen({DesignX, DesignY, DesignX + 1, DesignY + 1}, x0, y0, x1, y1);
  if (x0 >= Width || y0 >= Height || Rgb.empty()) return 0;
  const uint8_t* p = &Rgb[(static_cast<size_t>(y0) * Width + x0) * 3];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

double Shot::Mean(DesignRect R) const {
  double sum = 0;
  long n = 0;
  ForEach(R, [&](const uint8_t* p) {
    sum += (p[0] + p[1] + p[2]) / 3.0;
    ++n;
  });
  return n ? sum / n : 0.0;
}

double Shot::Spread(DesignRect R) const {
  std::vector<int> v;
  ForEach(R, [&](const uint8_t* p) { v.push_back((p[0] + p[1] + p[2]) / 3); });
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Skips a fiftieth of the pixels at each end, so a few stray ones do not count. With 1000 pixels
  // k is 20 and the result is v[979] - v[20]; below 50 pixels it is plain maximum minus minimum.
  const size_t k = v.size() / 50;
  return v[v.size() - 1 - k] - v[k];
}

double Shot::Changed(const Shot& Other, DesignRect R, int Tolerance) const {
  // Shots of different sizes cannot be compared pixel by pixel and count as wholly changed.
  if (Other.Width != Width || Other.Height != Height) return 1.0;
  int x0, y0, x1, y1;
  ToScreen(R, x0, y0, x1, y1);
  long n = 0, diff = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
      ++n;
      for (int c = 0; c < 3; ++c)
        if (std::abs(Rgb[i + c] - Other.Rgb[i + c]) > Tolerance) {
          // One channel beyond the tolerance is enough, and the break counts the pixel once. With
          // tolerance 24, 100 against 124 is equal and 100 against 125 differs.
          ++diff;
          break;
        }
    }
  return n ? static_cast<double>(diff) / n : 0.0;
}

// ---------------------------------------------------------------- Session

Session::Session(SessionOptions Options) : opt_(std::move(Options)) {
  std::string tmpl = (fs::temp_directory_path() / "kksession-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated buffer. If
  // it fails, root_ stays empty and Start reports it.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) root_ = buf.data();
  shots_ = fs::path(KK_BIN_DIR).parent_path() / "tests" / "screenshots" / opt_.name;
}

Session::~Session() {
  // The order matters: the hold is lifted before the game is asked to end, the game goes before
  // the display it draws on, and the folder is removed after both have stopped writing to it.
  Release();
  Stop(game_, std::chrono::milliseconds(2000));
  Stop(xvfb_, std::chrono::milliseconds(2000));
  if (counter_) munmap(counter_, 2 * sizeof(uint64_t));
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

fs::path Session::BinDir() const { return root_ / "bin"; }
fs::path Session::DatasDir() const { return BinDir() / "DATAS"; }

bool Session::StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string screen =
      std::to_string(opt_.screenWidth) + "x" + std::to_string(opt_.screenHeight) + "x24";
  // With -displayfd Xvfb picks a free display number itself and writes it to the pipe once it is
  // ready, so sessions can run side by side.
  xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                 "-noreset", "+extension", "GLX"},
                ChildEnv({}), "", (root_ / "xvfb.log").string(), fds[1]);
  // The parent must give up its write end, or the read loop below would never see the end of the
  // pipe if Xvfb died early.
  close(fds[1]);
  if (xvfb_ <= 0) {
    close(fds[0]);
    return false;
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // No digits means that Xvfb ended before it was ready.
  if (number.empty()) return false;
  display_ = ":" + number;
  return true;
}

std::vector<std::string> Session::ReadDatasFile(const std::string& Path) const {
  // LoadList gets the path relative to DATAS, so that folder is the current directory until the
  // guard goes out of scope.
  CurrentDirGuard cd(DatasDir());
  plat::StringList l;
  std::string rel = Path;
  // The existence check needs forward slashes, while LoadList gets the path as the caller spelled
  // it.
  std::replace(rel.begin(), rel.end(), '\\', '/');
  if (fs::exists(DatasDir() / rel)) TEncrypt().LoadList(Path, 1, l, FixedBaseSeed, false, true);
  return l.Lines();
}

std::string SettingsFile(const std::vector<std::string>& Lines) {
  plat::StringList list;
  for (const std::string& l : Lines) list.Add(l);
  std::vector<uint8_t> bytes = list.ToBytes();
  TEncrypt cipher;
  // The seed is derived from the file name, so these bytes belong in a file called FIRSTINT.CFG.
  cipher.CryptMemory(bytes, 0, false, cipher.NameSeed("FIRSTINT.CFG", FixedBaseSeed, false));
  return std::string(bytes.begin(), bytes.end());
}

std::string EnglishSettingsFile() {
  return SettingsFile({"1608000600", "0", "0", "0", "0", "0", "29", "0", "0", "0", "0", "0", "0", "0"});
}

// Each failing step sets error_ and returns false; whatever was started by then is left to the
// destructor.
bool Session::Start(std::chrono::seconds Timeout) {
  if (root_.empty()) return error_ = "no temporary folder", false;
  std::error_code ec;
  fs::copy(KK_BIN_DIR, BinDir(), fs::copy_options::recursive, ec);
  if (ec) return error_ = "copying the bin folder failed: " + ec.message(), false;
  // A settings file that an earlier run of the build's game left behind: every session
  // starts as a first start unless it brings its own.
  fs::remove(DatasDir() / "FIRSTINT.CFG", ec);
  for (const auto& [rel, bytes] : opt_.files) WriteDiskFile(DatasDir() / rel, bytes);
  // Removal comes after writing, so a path named in both lists ends up absent. A path that does
  // not exist is no error.
  for (const std::string& rel : opt_.remove) fs::remove(DatasDir() / rel, ec);
  fs::create_directories(shots_, ec);

  if (!StartXvfb()) return error_ = "Xvfb did not start (see " + (root_ / "xvfb.log").string() + ")", false;

  // The file has to exist before the game starts, since its path is handed over in the
  // environment. Limit 1 holds a stepped game after its first frame; 0 means no hold.
  counter_ = MapCounter(root_ / "frames", opt_.stepped ? 1 : 0);
  if (!counter_) return error_ = "the frame counter file cannot be made", false;
  std::vector<std::string> env = {"DISPLAY=" + display_,
                                  "SDL_VIDEODRIVER=x11",
                                  "SDL_AUDIODRIVER=dummy",
                                  "ALSOFT_DRIVERS=null",
                                  "KK_HEADLESS=1",
                                  "KK_FIXED_STEP_MS=" + std::to_string(opt_.stepMs),
                                  "KK_FRAME_COUNTER_FILE=" + (root_ / "frames").string()};
  // Appended last, so the caller's entries win: ChildEnv erases an earlier entry of the same name.
  env.insert(env.end(), opt_.env.begin(), opt_.env.end());
  const std::string exe = (BinDir() / fs::path(KK_GAME_EXE).filename()).string();
  std::vector<std::string> command = {exe};
  command.insert(command.end(), opt_.args.begin(), opt_.args.end());
  game_ = Spawn(command, ChildEnv(env), (root_ / "game.out").string(), (root_ / "game.err").string());
  if (game_ <= 0) return error_ = "the game did not start", false;
  exitCode_ = -3;
  if (!FindWindow(Timeout)) {
    error_ = "the game window did not show; stderr: " + Stderr();
    return false;
  }
  return true;
}

bool Session::FindWindow(std::chrono::seconds Timeout) {
  auto end = std::chrono::steady_clock::now() + Timeout;
  while (std::chrono::steady_clock::now() < end) {
    // A game that ends during its start breaks off the wait at once instead of using up the
    // timeout.
    if (!Running()) return false;
    std::string out;
    // The window's place is read once the first frame is shown: by then the game has made
    // it what it is going to be (full screen or its window), as a player sees it.
    if (Frames() > 0 && Xdo({"search", "--onlyvisible", "--pid", std::to_string(game_)}, &out) == 0 &&
        !out.empty()) {
      // xdotool prints one window id per line; the first is taken.
      window_ = out.substr(0, out.find('\n'));
      std::string geo;
      if (Xdo({"getwindowgeometry", "--shell", window_}, &geo) == 0) {
        std::istringstream in(geo);
        for (std::string line; std::getline(in, line);) {
          // The --shell output consists of NAME=value lines such as WIDTH=800; names not listed
          // below are ignored.
          const auto eq = line.find('=');
          if (eq == std::string::npos) continue;
          const std::string k = line.substr(0, eq);
          const int v = std::atoi(line.c_str() + eq + 1);
          if (k == "X") winX_ = v;
          if (k == "Y") winY_ = v;
          if (k == "WIDTH") winW_ = v;
          if (k == "HEIGHT") winH_ = v;
        }
        // Without a usable size the search goes on in the next round.
        if (winW_ > 0 && winH_ > 0) {
          // Pointer over the window, so keys reach it without a window manager.
          Xdo({"mousemove", std::to_string(winX_ + winW_ / 2), std::to_string(winY_ + winH_ / 2)});
          Xdo({"windowfocus", window_});
          return true;
        }
      }
    }
    Pause(std::chrono::milliseconds(100));
  }
  return false;
}

int Session::Xdo(const std::vector<std::string>& Args, std::string* Out) {
  std::vector<std::string> args = {"xdotool"};
  args.insert(args.end(), Args.begin(), Args.end());
  return Run(args, ChildEnv({"DISPLAY=" + display_}), Out);
}

long Session::Frames() const { return counter_ ? static_cast<long>(Word(counter_, 0).load()) : 0; }

void Session::Release() {
  if (counter_) Word(counter_, 1).store(0);
  // Keeps later WaitFrames calls from setting a limit again.
  opt_.stepped = false;
}

bool Session::WaitFrames(int N, std::chrono::seconds Timeout) {
  // The target is an absolute count: after the first frame, WaitFrames(120) sets the limit to 121.
  // A free-running game gets no limit and may be past the target on return.
  const long target = Frames() + N;
  if (opt_.stepped && counter_) Word(counter_, 1).store(static_cast<uint64_t>(target));
  auto end = std::chrono::steady_clock::now() + Timeout;
  while (Frames() < target) {
    if (std::chrono::steady_clock::now() > end || !Running()) return false;
    Pause(std::chrono::milliseconds(5));
  }
  return true;
}

void Session::Pause(std::chrono::milliseconds Ms) { std::this_thread::sleep_for(Ms); }

// Not clamped, so a design point outside the layout lands outside the window.
void Session::MapPoint(int DesignX, int DesignY, int& X, int& Y) const {
  X = ScreenCoord(DesignX, opt_.designWidth, winX_, winW_);
  Y = ScreenCoord(DesignY, opt_.designHeight, winY_, winH_);
}

void Session::Move(int DesignX, int DesignY) {
  int x, y;
  MapPoint(DesignX, DesignY, x, y);
  Xdo({"mousemove", std::to_string(x), std::to_string(y)});
  // These frames count in a stepped session: Move uses two, and a whole Click six.
  WaitFrames(2, std::chrono::seconds(10));
}

void Session::Click(int DesignX, int DesignY, int Button) {
  Move(DesignX, DesignY);
  Xdo({"mousedown", std::to_string(Button)});
  // The button stays down across frames, because a press and release within one frame could miss
  // the game's input snapshot.
  WaitFrames(2, std::chrono::seconds(10));
  Xdo({"mouseup", std::to_string(Button)});
  WaitFrames(2, std::chrono::seconds(10));
}

// KeyDown and KeyUp let no frame pass; the caller has to do so between them, as Key does.
void Session::KeyDown(const std::string& Name) { Xdo({"keydown", Name}); }
void Session::KeyUp(const std::string& Name) { Xdo({"keyup", Name}); }

void Session::Key(const std::string& Name, int HoldFrames) {
  KeyDown(Name);
  WaitFrames(HoldFrames, std::chrono::seconds(10));
  KeyUp(Name);
  WaitFrames(2, std::chrono::seconds(10));
}

Shot Session::Screenshot(const std::string& Name) {
  Shot s;
  s.File = shots_ / (Name + ".png");
  // The window's place is noted before anything can fail. The picture is of the root window, so
  // ToScreen has to add this origin.
  s.WinX = winX_, s.WinY = winY_, s.WinW = winW_, s.WinH = winH_;
  s.DesignW = opt_.designWidth, s.DesignH = opt_.designHeight;
  const std::vector<std::string> env = ChildEnv({"DISPLAY=" + display_});
  if (Run({"import", "-window", "root", s.File.string()}, env, nullptr) != 0) return s;
  const fs::path raw = root_ / "shot.ppm";
  if (Run({"convert", s.File.string(), "-depth", "8", "ppm:" + raw.string()}, env, nullptr) != 0) return s;
  // Binary PPM: "P6 w h 255" then the RGB bytes.
  std::ifstream f(raw, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  f >> magic >> w >> h >> max;
  // Eats the single whitespace byte after the header; left in, it would shift each colour byte by
  // one.
  f.get();
  if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return s;
  s.Rgb.resize(static_cast<size_t>(w) * h * 3);
  f.read(reinterpret_cast<char*>(s.Rgb.data()), static_cast<std::streamsize>(s.Rgb.size()));
  if (f.gcount() != static_cast<std::streamsize>(s.Rgb.size())) {
    s.Rgb.clear();
    return s;
  }
  // Set last, so a failed shot keeps size 0 x 0 and its statistics cover no pixels.
  s.Width = w, s.Height = h;
  return s;
}

bool Session::Running() {
  if (game_ <= 0) return false;
  int status = 0;
  // waitpid hands out the exit status once, so it is stored here and game_ is cleared; later calls
  // return false from the first line.
  if (waitpid(game_, &status, WNOHANG) == game_) {
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    game_ = -1;
    return false;
  }
  return true;
}

int Session::WaitExit(std::chrono::seconds Timeout) {
  // A game held at its frame limit could not reach its end, so the stepping is ended first.
  Release();
  auto end = std::chrono::steady_clock::now() + Timeout;
  while (Running()) {
    // A timeout leaves the game running; a later call or the destructor can still end it.
    if (std::chrono::steady_clock::now() > end) return -1;
    Pause(std::chrono::milliseconds(10));
  }
  return exitCode_;
}

int Session::Close(std::chrono::seconds Timeout) {
  Release();
  // Running has just shown that the child is not yet reaped, so the pid still belongs to the game.
  if (Running()) kill(game_, SIGTERM);
  return WaitExit(Timeout);
}

std::string Session::Stderr() const {
  // Opened anew on each call, so it reads what has been written up to now; without the file the
  // result is empty.
  std::ifstream f(root_ / "game.err", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace kktest
