// Whole game frames of the demo machines on a GL engine, as the main loop draws them: the
// play frame (FramePlay after entering the machine: the machine, the help or status panel,
// the menu and hint lines, the cursor) and the menu frame of the machine choice (screen 49:
// its picture with the clear window over the machine in 3D, the lines, a hint, the
// cursor). The front end is brought up from the generated data (KK_DATAS_DIR) as the
// start-up loading does, and the screens are entered by clicking their menu lines. Each
// frame can also be captured on a capture device for BareGl.
//
// The frame stands still: after a few frames that let the hovered line and its hint fade
// in, every frame is drawn at one fixed FrameTick with a frame time of almost zero (the
// value the main loop gives a zero time), so the camera sway, reels, lamps and fades do not
// move and every frame draws what the captured one drew. Nothing is written to the data.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "support/bare_gl.h"
#include "support/gl_engine.h"

namespace kktest {

class FrameRig {
 public:
  enum class Kind { Play, MachineChoice };

  FrameRig();
  ~FrameRig();
  FrameRig(const FrameRig&) = delete;
  FrameRig& operator=(const FrameRig&) = delete;

  bool Open(uint32_t width, uint32_t height);
  int MachineCount() const;
  // Brings up the front end on the GL engine with machine i selected and goes to the frame
  // of kind; the machine's name. With capture, first does the same on a capture device and
  // keeps the draws of one frame there.
  std::string Enter(Kind kind, int i, CapturedFrame* capture = nullptr);
  // One standing frame on the GL device as the engine draws it (cleared, not presented).
  void Draw();
  std::vector<uint32_t> Read();
  uint32_t ClearColour() const;

  GlEngine gl;
  uint32_t width = 0, height = 0;

 private:
  void Bind();  // the game's shared objects: this rig's
  void Start(TKXEngine& engine, Kind kind, int i);
  void Stop(TKXEngine& engine);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kktest
