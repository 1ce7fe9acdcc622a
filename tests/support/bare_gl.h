// The bare OpenGL reference of a machine frame. A capture device (no GL) keeps every draw
// of one frame with the states it was made under; BareGl draws those draws again as plain
// OpenGL 2.1 calls in its own window and context: buffers and textures uploaded once, each
// state issued only when it differs from the draw before. Benchmarks set the GL device
// against it, and a test checks that both draw the same picture.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d.h"
#include "support/gl_engine.h"

namespace kktest {

constexpr int kBareStages = 2;  // the stages the machine scene uses (texture, sphere map)

struct CapturedDraw {
  D3DMATRIX world, view, projection;
  D3DMATRIX texMatrix[kBareStages];
  D3DMATERIAL8 material;
  std::vector<D3DLIGHT8> lights;  // the enabled ones, in slot order
  std::vector<uint32_t> rs;       // every render state
  uint32_t ss[kBareStages][D3D_STAGESTATE_COUNT];
  plat::TexturePtr tex[kBareStages];
  uint32_t fvf;
  D3DVIEWPORT8 viewport;
  D3DPRIMITIVETYPE type;
  uint32_t primCount;
  uint32_t stride;
  plat::VertexBufferPtr vb;             // null: userVertices
  uint32_t vertexOffset;                // bytes into vb of vertex 0 of the draw
  std::vector<uint8_t> userVertices;
  plat::IndexBufferPtr ib;              // null with userIndices or without indices
  uint32_t indexOffset, indexSize, indexCount;
  std::vector<uint8_t> userIndices;
};

struct CapturedFrame {
  std::vector<CapturedDraw> draws;
};

// A device that draws nothing and appends each draw to frame.
plat::DevicePtr MakeCaptureDevice(uint32_t width, uint32_t height, CapturedFrame* frame);

class BareGl {
 public:
  BareGl();
  ~BareGl();
  // Its own hidden window, GL context and width x height framebuffer (RGB8, D16 depth).
  bool Open(uint32_t width, uint32_t height);
  // Uploads the buffers and textures of the frame (once) and keeps its draws.
  void Load(const CapturedFrame& frame);
  // Clears to colour and depth 1, draws the frame, blits it to the window and swaps.
  void Frame(uint32_t clearColour);
  // Top-down rows of 0xAARRGGBB.
  void Read(std::vector<uint32_t>& pixels);
  void MakeCurrent();

 private:
  struct Applied;
  void Draw(const CapturedDraw& d);
  void Release();  // the GL objects of the frame loaded last
  uint32_t w_ = 0, h_ = 0;
  void* window_ = nullptr;
  void* ctx_ = nullptr;
  uint32_t fbo_ = 0, color_ = 0, depth_ = 0;
  const CapturedFrame* frame_ = nullptr;
  std::map<const void*, uint32_t> names_;            // buffer or texture -> GL name
  std::set<const void*> textures_;
  std::map<const CapturedDraw*, uint32_t> userVb_, userIb_;
  std::unique_ptr<Applied> applied_;
};

// Loads machine i of MachineList (with its picture as the shown picture), stops its reels
// at fixed places and puts the camera at its default place; the machine's name. fileRead
// tells whether its machine file was read.
std::string EnterMachine(int i, bool* fileRead = nullptr);

// Reads the sorted list of the demo machines of the current data folder into MachineList
// (a list made before is freed), with the fixed seed and the cipher object set up.
void ReadMachineList();

// The demo machines of the generated data loaded one at a time and drawn by DrawMachine
// from the default camera on a GL engine; each frame can also be captured for BareGl.
class MachineRig {
 public:
  MachineRig();
  ~MachineRig();
  bool Open(uint32_t width, uint32_t height);
  int MachineCount() const;
  // Loads machine i on the GL engine; its name. With capture, first loads it on a capture
  // device and keeps the draws of one frame there.
  std::string Enter(int i, CapturedFrame* capture = nullptr);
  // One DrawMachine frame on the GL device (cleared, not presented).
  void Draw();
  std::vector<uint32_t> Read();
  GlEngine gl;
  uint32_t width = 0, height = 0;

 private:
  std::string Load(int i);
  void Install(TKXEngine& engine);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Share of pixels whose channels differ by more than tolerance.
double PixelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance);

}  // namespace kktest
