// The game played as a person plays it: a scripted session of the real binary.
//
// A Session copies the build's bin folder (game and DATAS) into a temporary folder, so
// whatever the game writes stays out of the build tree, starts its own Xvfb display and
// the game on it (X11 video, the fixed-step clock, OpenAL's null backend, message boxes
// to stderr), drives it with xdotool (mouse moves and clicks, keys held for a few frames
// so the once-per-frame input snapshot sees them), takes screenshots with ImageMagick's
// import, and stops everything at the end. Screenshots are kept as PNG files under
// <build>/tests/screenshots/<session name>/ to be looked at.
//
// No window manager runs on that display, and the session never moves or sizes the game's
// window: it is where and as large as the game made it, as a player sees it. Points are
// given in design pixels (the 800 x 600 layout of the menus) and mapped onto the game
// window, wherever and however large it is.
//
//   kktest::Session s({.name = "menu", .stepped = true, .remove = {"FIRSTINT.CFG"}});
//   ASSERT_TRUE(s.Start());
//   s.WaitFrames(120);  // stepped: exactly 120 frames run, then the game holds
//   kktest::Shot shot = s.Screenshot("main_menu");
//   EXPECT_GT(shot.Spread({200, 150, 400, 300}), 20);
//   s.Click(400, 183);
//   s.Key("Escape");
//   EXPECT_EQ(s.WaitExit(std::chrono::seconds(30)), 0);
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kktest {

// A rectangle in design pixels: left, top, right, bottom (right and bottom exclusive).
struct DesignRect {
  int Left, Top, Right, Bottom;
};

// A screenshot of the whole X screen, RGB, with the game window's place on it.
struct Shot {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;  // Width * Height * 3
  std::filesystem::path File;  // the kept PNG
  // The game window on the screen (screen pixels) and the design size mapped onto it.
  int WinX = 0, WinY = 0, WinW = 0, WinH = 0;
  int DesignW = 800, DesignH = 600;

  bool Empty() const { return Rgb.empty(); }
  // The colour at a design point (packed 0xRRGGBB).
  uint32_t At(int DesignX, int DesignY) const;
  // Brightness statistics over a design rectangle (0 .. 255 per pixel, the mean of R, G, B).
  double Mean(DesignRect R) const;
  // Difference between the brightest and the darkest 2 % of the pixels: near 0 on a flat area,
  // large where text or a picture shows.
  double Spread(DesignRect R) const;
  // Share (0..1) of the pixels in R whose colour differs from Other's by more than Tolerance
  // in any channel.
  double Changed(const Shot& Other, DesignRect R, int Tolerance = 24) const;
  // Share (0..1) of the pixels in R for which Pred(r, g, b) holds.
  template <typename P>
  double Share(DesignRect R, P Pred) const {
    long n = 0, hit = 0;
    ForEach(R, [&](const uint8_t* p) {
      ++n;
      hit += Pred(p[0], p[1], p[2]) ? 1 : 0;
    });
    return n ? static_cast<double>(hit) / n : 0.0;
  }

  // Screen pixel rectangle of a design rectangle, clipped to the screen.
  void ToScreen(DesignRect R, int& x0, int& y0, int& x1, int& y1) const;
  template <typename F>
  void ForEach(DesignRect R, F f) const {
    int x0, y0, x1, y1;
    ToScreen(R, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(&Rgb[(static_cast<size_t>(y) * Width + x) * 3]);
  }
};

// The bytes of a settings file FIRSTINT.CFG with these lines, enciphered as the game
// stores it, for SessionOptions::files.
std::string SettingsFile(const std::vector<std::string>& Lines);
// The settings of an English player after a first start (so the game opens on the main
// menu, not on the first start's language choice): 800 x 600 x 16 full screen, no music.
std::string EnglishSettingsFile();

struct SessionOptions {
  std::string name = "session";  // folder of the kept screenshots
  int screenWidth = 800;         // the Xvfb screen
  int screenHeight = 600;
  uint32_t stepMs = 20;  // game milliseconds per frame (fixed-step clock)
  // Stepped: the game holds after its first frame and runs only the frames WaitFrames
  // lets it (so a screenshot shows exactly frame N); Pause then lets no frame pass.
  // Otherwise it runs freely.
  bool stepped = false;
  int designWidth = 800;
  int designHeight = 600;
  // Extra environment of the game ("NAME=value").
  std::vector<std::string> env;
  // Files put into the copied DATAS folder before the start (path relative to DATAS, raw
  // bytes: encipher them yourself where the game deciphers them). A settings file left in
  // the build's DATAS is removed first, so without one the game starts as on a first start.
  std::vector<std::pair<std::string, std::string>> files;
  // Paths relative to DATAS removed from the copy before the start.
  std::vector<std::string> remove;
  // Command-line parameters of the game.
  std::vector<std::string> args;
};

class Session {
 public:
  explicit Session(SessionOptions Options = {});
  ~Session();  // stops the game (SIGKILL if still running) and Xvfb, removes the copy
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Copies the bin folder, starts Xvfb and the game, and waits until the game's window is
  // mapped. False (with the reason in Error()) when any of it fails.
  bool Start(std::chrono::seconds Timeout = std::chrono::seconds(60));
  const std::string& Error() const { return error_; }

  // The copied bin folder and its DATAS (to read the files the game wrote).
  std::filesystem::path BinDir() const;
  std::filesystem::path DatasDir() const;
  // The lines of an enciphered file of the copied DATAS ("MACHINES\\M1REEL3.CFG"),
  // deciphered as the game reads it; none when the file does not exist.
  std::vector<std::string> ReadDatasFile(const std::string& Path) const;

  // Waits for the game to show at least N more frames (counted by the game at every
  // Present) or Timeout of real time. A stepped session runs exactly N frames and holds.
  bool WaitFrames(int N, std::chrono::seconds Timeout = std::chrono::seconds(60));
  // Ends the stepping: the game runs freely from now on.
  void Release();
  // Real-time pause.
  static void Pause(std::chrono::milliseconds Ms);

  // Mouse and keyboard, at design points. Button 1 left, 2 middle, 3 right.
  void Move(int DesignX, int DesignY);
  void Click(int DesignX, int DesignY, int Button = 1);
  // xdotool key names ("Escape", "space", "Return", "i", "shift"); held for HoldFrames frames.
  void Key(const std::string& Name, int HoldFrames = 4);
  void KeyDown(const std::string& Name);
  void KeyUp(const std::string& Name);

  // Takes and keeps a screenshot as <name>.png; Empty() when it failed.
  Shot Screenshot(const std::string& Name);

  bool Running();
  // Waits for the game to end; its exit code, or -1 on timeout, -2 when a signal ended it.
  int WaitExit(std::chrono::seconds Timeout);
  // Sends SIGTERM (a close request) and waits for the end.
  int Close(std::chrono::seconds Timeout = std::chrono::seconds(30));
  // What the game wrote to stderr so far (message boxes of headless runs land there).
  std::string Stderr() const;
  // Frames the game has presented so far.
  long Frames() const;

 private:
  bool StartXvfb();
  bool FindWindow(std::chrono::seconds Timeout);
  int Xdo(const std::vector<std::string>& Args, std::string* Out = nullptr);
  void MapPoint(int DesignX, int DesignY, int& X, int& Y) const;

  SessionOptions opt_;
  std::string error_;
  std::filesystem::path root_;  // temp folder: bin copy, logs
  std::filesystem::path shots_;
  std::string display_;
  pid_t xvfb_ = -1;
  pid_t game_ = -1;
  int exitCode_ = -3;
  uint64_t* counter_ = nullptr;  // the mapped frame counter file: count, hold limit  // -3 still running / not started
  std::string window_;
  int winX_ = 0, winY_ = 0, winW_ = 0, winH_ = 0;
};

}  // namespace kktest
