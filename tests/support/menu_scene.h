// Test helpers for the front end's frames: the global engine on a recording device that
// keeps every sprite quad, with its sprite engine, and a data folder of small generated
// pictures as the current directory. Each picture has its own width, so a quad names the
// picture it shows.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/sprite_support.h"

namespace kktest {

struct Quad {
  std::string picture;   // the picture's file name inside GRAPHICS, "" for others
  float x[4], y[4];      // corners: top-left, top-right, bottom-left, bottom-right of the source
  float u[4], v[4];
  uint32_t alpha;        // of the modulating colour
  uint32_t color;
};

class MenuScene {
 public:
  explicit MenuScene(uint32_t Width = 800, uint32_t Height = 600);
  ~MenuScene();
  MenuScene(const MenuScene&) = delete;
  MenuScene& operator=(const MenuScene&) = delete;

  // Writes GRAPHICS\<Name> (enciphered, as the generator does) of the given width.
  void AddPicture(const std::string& Name, int Width, int Height = 4);
  // Writes a text list (enciphered) at a path relative to the data folder.
  void AddList(const std::string& WinPath, const std::vector<std::string>& Lines);
  void Remove(const std::string& WinPath);

  // The quads drawn since the last Clear (flushes the open batch first when asked).
  std::vector<Quad> Quads();
  void Clear();
  // BeginDraw, f, EndDraw; then the quads of that frame.
  std::vector<Quad> Frame(const std::function<void()>& f);

  std::shared_ptr<spritetest::CaptureDevice> device;
  TempDir dir;

 private:
  std::unique_ptr<CurrentDirGuard> cwd_;
  std::unique_ptr<spritetest::EngineScope> engine_;
  std::map<uint32_t, std::string> byWidth_;
};

// Resets the front end's shared state that the frames read: screen settings for an 800 x 600
// design on an engine of the given size, pictures, transition state, mouse, screens.
void ResetFrontEndState(uint32_t Width = 800, uint32_t Height = 600);

}  // namespace kktest
