/*
 * Records every draw a scene makes on a Direct3D 8 style device and replays it through plain
 * fixed-function OpenGL. A capture device copies its whole state into a CapturedFrame at each
 * draw; BareGl::Load turns that frame's buffers and textures into GL objects, Frame replays the
 * draws into an offscreen framebuffer, and Read returns the pixels for PixelDifference. Open comes
 * first, then Load, then Frame, and the loaded frame must stay alive and unchanged meanwhile.
 * MachineRig points the game's globals at its own objects and can draw one machine on the capture
 * device before loading it again on the real engine.
 */
#include "support/bare_gl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/u_Encrypt.h"
#include "framework/u_camera.h"
#include "framework/u_helperfunctions.h"
#include "framework/u_texture.h"
#include "game/u_MainGame.h"
#include "platform/device_gl.h"
#include "platform/files.h"
#include "shell/u_MenuText.h"
#include "shell/u_Variables.h"
#include "support/machine_globals.h"
#include "support/temp_tree.h"

using namespace plat;

namespace kktest {

// ---------------------------------------------------------------- capture

namespace {

// Reports success for reset, present and clear without doing anything; only a draw leaves a trace,
// as one more entry in the frame. The frame is borrowed, so it must outlive the device.
class CaptureDevice : public Device {
 public:
  CaptureDevice(const D3DPRESENT_PARAMETERS& p, CapturedFrame* frame)
      : Device(nullptr, StandardCaps(), p, false), frame_(frame) {}
  // Detaching happens here, while this class's overrides are still in place; in the base
  // destructor virtual calls would no longer reach them.
  ~CaptureDevice() override { DetachAllResources(); }

 protected:
  Result DoReset(const D3DPRESENT_PARAMETERS&) override { return S_OK; }
  Result DoPresent() override { return S_OK; }
  Result DoClear(uint32_t, const D3DRECT*, uint32_t, D3DCOLOR, float, uint32_t) override { return S_OK; }
  // Takes a snapshot of all the state at the moment of the call, because the caller is free to
  // change any of it before the next draw.
  Result DoDraw(const DrawCall& call) override {
    CapturedDraw d{};
    d.world = world_;
    d.view = view_;
    d.projection = projection_;
    for (int s = 0; s < kBareStages; ++s) {
      d.texMatrix[s] = textureMatrix_[s];
      std::memcpy(d.ss[s], stageStates_[s], sizeof d.ss[s]);
      // Stores the handle, not the texels: BareGl::Load later reads the texture as it is then. The
      // same holds for bound vertex and index buffers below.
      d.tex[s] = textures_[s];
    }
    d.material = material_;
    // Packs the enabled lights together, so GL light i is the i-th enabled one and not device slot
    // i: slots 0 and 3 become lights 0 and 1. The limit of 8 is the number of lights that GL
    // guarantees.
    for (const LightSlot& l : lights_)
      if (l.set && l.enabled && d.lights.size() < 8) d.lights.push_back(l.light);
    d.rs.assign(renderStates_, renderStates_ + D3D_RENDERSTATE_COUNT);
    d.fvf = fvf_;
    d.viewport = viewport_;
    d.type = call.type;
    d.primCount = call.primCount;
    d.stride = call.stride;
    // A negative base vertex counts as 0. For a bound buffer the base goes into the byte offset:
    // offset 64, base 10 and stride 32 give 64 + 320 = 384, so the replay needs no base vertex of
    // its own.
    const int64_t first = std::max(call.baseVertex, 0);
    if (call.buffer && call.buffer == stream_.get()) {
      d.vb = stream_;
      d.vertexOffset = static_cast<uint32_t>(call.bufferOffset + first * call.stride);
    } else {
      // Vertices outside the bound stream may belong to the caller and vanish after the call, so
      // their bytes are copied.
      d.userVertices.assign(call.vertices, call.vertices + size_t(call.vertexCount) * call.stride);
    }
    d.indexSize = call.indexSize;
    d.indexCount = call.indexCount;
    if (call.indices) {
      if (call.indexBuffer && call.indexBuffer == indices_.get()) {
        d.ib = indices_;
        // Stays a byte offset, since Draw hands it to glDrawElements unchanged.
        d.indexOffset = call.indexOffset;
      } else {
        d.userIndices.assign(call.indices, call.indices + size_t(call.indexCount) * call.indexSize);
      }
    }
    frame_->draws.push_back(std::move(d));
    return S_OK;
  }

 private:
  CapturedFrame* frame_;
};

}  // namespace

// Asks for a 16-bit depth buffer, the same depth as the renderbuffer that BareGl::Open creates.
DevicePtr MakeCaptureDevice(uint32_t width, uint32_t height, CapturedFrame* frame) {
  D3DPRESENT_PARAMETERS p = WindowedPresentParams(width, height);
  p.EnableAutoDepthStencil = 1;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return std::make_shared<CaptureDevice>(p, frame);
}

// ---------------------------------------------------------------- the bare reference

namespace {

// D3DBLEND_ONE and values not listed end up as GL_ONE.
GLenum Blend(uint32_t b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// The table is indexed by the D3DCMP value, 1 to 8: D3DCMP_LESSEQUAL is 4 and gives GL_LEQUAL.
// Zero and values above 8 let everything pass.
GLenum Compare(uint32_t f) {
  static const GLenum k[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                             GL_ALWAYS};
  return f < 9 ? k[f] : GL_ALWAYS;
}

// D3DCOLOR holds alpha in the top byte, then red, green and blue: 0xFF336699 becomes 0.2, 0.4,
// 0.6, 1.0.
void Rgba(D3DCOLOR c, GLfloat out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// With Direct3D's row vectors, a is applied first and b second. Such a matrix has the same memory
// layout as GL's column-major one for column vectors, so results go to glLoadMatrixf without a
// transpose.
D3DMATRIX Mul(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX o{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) o(r, c) += a(r, k) * b(k, c);
  return o;
}

// Compares bytes, not values: 0.0 and -0.0 count as different, which costs one redundant GL call
// and nothing else.
bool Same(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// A texture-stage argument as a combiner source and operand.
void Arg(uint32_t a, bool alpha, GLint& src, GLint& op) {
  // The low bits choose the source and the rest are modifiers. The diffuse colour takes the
  // default branch.
  switch (a & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: src = GL_PREVIOUS; break;
    case D3DTA_TEXTURE: src = GL_TEXTURE; break;
    case D3DTA_TFACTOR: src = GL_CONSTANT; break;
    default: src = GL_PRIMARY_COLOR; break;
  }
  const bool inv = (a & D3DTA_COMPLEMENT) != 0;
  // GL accepts only alpha operands in the alpha half of a combiner; in the colour half,
  // D3DTA_ALPHAREPLICATE asks for the same thing.
  if (alpha || (a & D3DTA_ALPHAREPLICATE))
    op = inv ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    op = inv ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// The combiner of one half of a stage (the operations the scenes use).
void Combiner(bool alpha, uint32_t op, uint32_t a1, uint32_t a2) {
  // Plain modulate, and operations without a branch below, multiply the two arguments at scale 1.
  GLint fn = GL_MODULATE;
  GLfloat scale = 1;
  if (op == D3DTOP_DISABLE) {
    // A disabled half passes on the previous stage's result. In practice this is the alpha half,
    // because Draw does not set up a stage whose colour operation is disabled.
    fn = GL_REPLACE;
    a1 = D3DTA_CURRENT;
  } else if (op == D3DTOP_SELECTARG1) {
    fn = GL_REPLACE;
  } else if (op == D3DTOP_SELECTARG2) {
    fn = GL_REPLACE;
    // GL_REPLACE reads source 0 alone, so the second argument has to move there.
    a1 = a2;
  } else if (op == D3DTOP_MODULATE2X) {
    // The factor is applied after the product: 0.5 times 0.8 at scale 2 gives 0.8.
    scale = 2;
  } else if (op == D3DTOP_MODULATE4X) {
    scale = 4;
  } else if (op == D3DTOP_ADD) {
    fn = GL_ADD;
  }
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, fn);
  GLint s, o;
  Arg(a1, alpha, s, o);
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, s);
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, o);
  Arg(a2, alpha, s, o);
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, s);
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, o);
  // Sent even when it is 1, or a 2X or 4X from the stage's previous setup would remain.
  glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

struct Format {
  GLint internal;
  GLenum format, type;
};

// The _REV types read each texel as one native word with alpha or the unused bits on top, which is
// Direct3D's layout. The X formats get an internal format without alpha, so their unused bits are
// dropped and alpha samples as 1.
Format TextureFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_R5G6B5: return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  }
}

}  // namespace

// What the last draw left in GL, so that each state is issued only when it changes.
struct BareGl::Applied {
  // False until the first Draw completes; until then Draw treats every state as changed and does
  // not look into rs, which is still empty.
  bool valid = false;
  std::vector<uint32_t> rs;
  bool rhw = false;
  D3DMATRIX projection{}, view{}, world{};
  std::vector<D3DLIGHT8> lights;
  D3DMATERIAL8 material{};
  // The value -1 matches none of Draw's choices 0 to 4, so the first draw sets the colour material
  // explicitly.
  int colourMaterial = -1;
  GLuint tex[kBareStages] = {};
  uint32_t stage[kBareStages][6] = {};  // colour op/args, alpha op/args
  // The added 1 keeps a running stage with plain coordinates (1) apart from a stage that is
  // switched off (0).
  int gen[kBareStages] = {};             // texture generation mode + 1, 0 off
  bool texOn[kBareStages] = {};
  D3DMATRIX texMatrix[kBareStages]{};
  bool texIdentity[kBareStages] = {};
  GLuint vbo = 0;
  // A byte offset into vbo in the form of a pointer, as the gl*Pointer calls take it.
  const uint8_t* base = nullptr;
  uint32_t fvf = 0, stride = 0;
  // The vertex coordinate set each unit reads; -1 when the stage is off or generates its
  // coordinates, -2 when the vertices lack the requested set.
  int coordSet[kBareStages] = {};
};

BareGl::BareGl() = default;

// The GL objects go while their context exists, the context before its window. After an Open that
// failed early, only what was created is destroyed.
BareGl::~BareGl() {
  if (ctx_) {
    Release();
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(ctx_));
  }
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

// names_ mixes textures and buffers, and textures_ tells which delete call fits. Clearing the maps
// matters as much as deleting: their keys are addresses, and a new object at an old address would
// otherwise find a dead GL name.
void BareGl::Release() {
  MakeCurrent();
  for (auto& [key, name] : names_) {
    GLuint n = name;
    if (textures_.count(key))
      glDeleteTextures(1, &n);
    else
      glDeleteBuffers(1, &n);
  }
  for (auto* m : {&userVb_, &userIb_})
    for (auto& [key, name] : *m) {
      (void)key;
      GLuint n = name;
      glDeleteBuffers(1, &n);
    }
  names_.clear();
  textures_.clear();
  userVb_.clear();
  userIb_.clear();
}

// Another context, such as the engine's, may have become current since the last call. Release,
// Frame and Read therefore begin with this; Draw does not switch and relies on its caller.
void BareGl::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(ctx_));
}

// Leaves the framebuffer bound and returns false when a step fails; what was made by then is
// already in members for the destructor.
bool BareGl::Open(uint32_t width, uint32_t height) {
  if (!EnsureVideo()) return false;
  w_ = width;
  h_ = height;
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, int(width), int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return false;
  window_ = w;
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) return false;
  ctx_ = c;
  MakeCurrent();
  // Swaps do not wait for the display's refresh.
  SDL_GL_SetSwapInterval(0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Rendering goes to an own framebuffer because the pixels of a hidden window's default
  // framebuffer are not guaranteed to exist.
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, GLsizei(width), GLsizei(height));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, GLsizei(width), GLsizei(height));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glViewport(0, 0, GLsizei(width), GLsizei(height));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Keeps a pointer to the frame and keys the user buffers by the address of each CapturedDraw, so
// the draws vector must not grow, move or die until the next Load. The fresh Applied makes the
// next Draw issue all its state.
void BareGl::Load(const CapturedFrame& frame) {
  Release();
  frame_ = &frame;
  applied_ = std::make_unique<Applied>();
  auto buffer = [](GLenum target, const void* data, size_t size) {
    GLuint n = 0;
    glGenBuffers(1, &n);
    glBindBuffer(target, n);
    glBufferData(target, GLsizeiptr(size), data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return n;
  };
  // Texel rows are packed tightly: a level one texel wide in a 16-bit format has 2-byte rows,
  // which the default alignment of 4 would read 4 bytes apart.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const CapturedDraw& d : frame.draws) {
    // A buffer shared by several draws is uploaded once and whole; each draw reaches its part
    // through its offset.
    if (d.vb && !names_.count(d.vb.get())) names_[d.vb.get()] = buffer(GL_ARRAY_BUFFER, d.vb->Data(), d.vb->Size());
    if (d.ib && !names_.count(d.ib.get()))
      names_[d.ib.get()] = buffer(GL_ELEMENT_ARRAY_BUFFER, d.ib->Data(), d.ib->Size());
    if (!d.vb) userVb_[&d] = buffer(GL_ARRAY_BUFFER, d.userVertices.data(), d.userVertices.size());
    if (!d.userIndices.empty()) userIb_[&d] = buffer(GL_ELEMENT_ARRAY_BUFFER, d.userIndices.data(), d.userIndices.size());
    for (int s = 0; s < kBareStages; ++s) {
      Texture* t = d.tex[s].get();
      // A texture is set up at its first use, so the filters and wrap modes of the first draw that
      // has it apply to the later ones too.
      if (!t || names_.count(t)) continue;
      GLuint n = 0;
      glGenTextures(1, &n);
      glBindTexture(GL_TEXTURE_2D, n);
      const Format f = TextureFormat(t->Format());
      // GL expects a mipmap chain down to 1x1 by default. Without this limit a shorter chain
      // leaves the texture incomplete for mipmapped filters.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t->GetLevelCount()) - 1);
      for (uint32_t l = 0; l < t->GetLevelCount(); ++l)
        glTexImage2D(GL_TEXTURE_2D, GLint(l), f.internal, GLsizei(t->Width(l)), GLsizei(t->Height(l)), 0, f.format,
                     f.type, t->LevelData(l));
      // The samplers of the scene: linear filtering with mipmaps, wrapped coordinates.
      const uint32_t* st = d.ss[s];
      const bool mips = st[D3DTSS_MIPFILTER] != D3DTEXF_NONE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, st[D3DTSS_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      !mips ? GL_LINEAR
                            : st[D3DTSS_MIPFILTER] == D3DTEXF_POINT ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
      const bool clamp = st[D3DTSS_ADDRESSU] == D3DTADDRESS_CLAMP;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, st[D3DTSS_ADDRESSV] == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT);
      names_[t] = n;
      textures_.insert(t);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Issues only what differs from the previous draw, then draws. It needs a current context and a
// draw that belongs to the loaded frame, because user buffers are found by the address of d.
// Matrix mode is modelview and texture unit 0 is active between its sections.
void BareGl::Draw(const CapturedDraw& d) {
  Applied& a = *applied_;
  const bool first = !a.valid;
  const uint32_t* rs = d.rs.data();
  // The test of first must come before the comparison, since a.rs has no elements until one draw
  // has finished.
  auto changed = [&](D3DRENDERSTATETYPE s) { return first || a.rs[s] != rs[s]; };
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  // Such vertices are already in screen space, so lighting and the world, view and projection
  // matrices do not apply to them.
  const bool rhw = (d.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  const bool lit = !rhw && rs[D3DRS_LIGHTING];

  // Render states.
  if (changed(D3DRS_ZENABLE)) enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  if (changed(D3DRS_ZFUNC)) glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
  if (changed(D3DRS_ZWRITEENABLE)) glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  if (changed(D3DRS_ALPHABLENDENABLE)) enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE]);
  // One GL call sets both factors, so a change of either sends both.
  if (changed(D3DRS_SRCBLEND) || changed(D3DRS_DESTBLEND)) {
    const uint32_t dst = rs[D3DRS_DESTBLEND];
    glBlendFunc(Blend(rs[D3DRS_SRCBLEND]), dst == D3DBLEND_SRCALPHASAT ? GL_ONE : Blend(dst));
  }
  if (changed(D3DRS_ALPHATESTENABLE)) enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE]);
  if (changed(D3DRS_ALPHAFUNC) || changed(D3DRS_ALPHAREF))
    glAlphaFunc(Compare(rs[D3DRS_ALPHAFUNC]), GLfloat(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  if (changed(D3DRS_CULLMODE)) {
    enable(GL_CULL_FACE, rs[D3DRS_CULLMODE] != D3DCULL_NONE);
    // GL culls back faces, so the front is the winding that Direct3D keeps: culling clockwise
    // triangles makes counter-clockwise the front.
    glFrontFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_CCW : GL_CW);
  }
  if (changed(D3DRS_NORMALIZENORMALS)) enable(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS]);
  if (changed(D3DRS_DITHERENABLE)) enable(GL_DITHER, rs[D3DRS_DITHERENABLE]);
  if (changed(D3DRS_AMBIENT)) {
    GLfloat c[4];
    Rgba(rs[D3DRS_AMBIENT], c);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
  }
  if (changed(D3DRS_LOCALVIEWER)) glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
  if (changed(D3DRS_TEXTUREFACTOR)) {
    GLfloat c[4];
    Rgba(rs[D3DRS_TEXTUREFACTOR], c);
    // Direct3D has one texture factor for all stages, while GL keeps the constant colour per
    // texture unit.
    for (int s = 0; s < kBareStages; ++s) {
      glActiveTexture(GL_TEXTURE0 + s);
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    }
    glActiveTexture(GL_TEXTURE0);
  }
  // lit depends on the vertex kind as well, so a switch to or from screen-space vertices needs
  // this even when D3DRS_LIGHTING stays the same.
  if (changed(D3DRS_LIGHTING) || first || a.rhw != rhw) enable(GL_LIGHTING, lit);
  const bool specular = rs[D3DRS_SPECULARENABLE] != 0;

  // Transforms and lights.
  bool loadModelview = first || a.rhw != rhw;
  if (rhw) {
    if (first || !a.rhw) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      // Direct3D 8 puts pixel centres at whole coordinates and GL at halves. The shift is
      // 0.4921875, a little under half a pixel, so vertices do not fall exactly on a centre: a
      // span from 0 to 10 becomes 0.492 to 10.492 and covers the centres 0.5 to 9.5, ten pixels.
      const double shift = 0.5 - 1.0 / 128.0;
      const double l = d.viewport.X - shift, t = d.viewport.Y - shift;
      // Bottom is greater than top, so y grows downwards. Near 0 and far -1 map z to 2z - 1,
      // taking depth 0 to -1 and depth 1 to 1.
      glOrtho(l, l + d.viewport.Width, t + d.viewport.Height, t, 0.0, -1.0);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
    }
  } else {
    if (first || a.rhw || !Same(&a.projection, &d.projection, sizeof d.projection)) {
      // Direct3D clips z to 0..w and GL to -w..w. This matrix makes z' = 2z - w, so the near plane
      // goes from 0 to -w and the far plane stays at w.
      D3DMATRIX fix{};
      fix._11 = fix._22 = fix._44 = 1;
      fix._33 = 2;
      fix._43 = -1;
      const D3DMATRIX p = Mul(d.projection, fix);
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixf(p.data());
      glMatrixMode(GL_MODELVIEW);
    }
    // The sizes are compared first, so the byte comparison runs only over lists of equal length.
    const bool lightsChanged = first || a.lights.size() != d.lights.size() ||
                               !Same(a.lights.data(), d.lights.data(), d.lights.size() * sizeof(D3DLIGHT8)) ||
                               changed(D3DRS_SPECULARENABLE);
    if (lightsChanged || !Same(&a.view, &d.view, sizeof d.view)) {
      // GL transforms light positions and directions by the modelview matrix in force when they
      // are set. Loading the view alone places world-space lights correctly, and a changed view
      // means sending them all again.
      glLoadMatrixf(d.view.data());
      for (size_t i = 0; i < d.lights.size(); ++i) {
        const D3DLIGHT8& l = d.lights[i];
        const GLenum id = GLenum(GL_LIGHT0 + i);
        glEnable(id);
        GLfloat c[4] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
        glLightfv(id, GL_DIFFUSE, c);
        GLfloat am[4] = {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a};
        glLightfv(id, GL_AMBIENT, am);
        GLfloat sp[4] = {0, 0, 0, 0};
        // With specular switched off the lights and the material send black, which removes the
        // highlight; that is why a change of D3DRS_SPECULARENABLE resends both.
        if (specular) std::memcpy(sp, &l.Specular, sizeof sp);
        glLightfv(id, GL_SPECULAR, sp);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
          // Direct3D gives the direction in which the light travels, GL wants the direction
          // towards it; w = 0 marks it as infinitely far away.
          GLfloat pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
          glLightfv(id, GL_POSITION, pos);
          // 180 means no cone, and clears the cutoff a spot light may have left on this GL light.
          glLightf(id, GL_SPOT_CUTOFF, 180);
        } else {
          GLfloat pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
          glLightfv(id, GL_POSITION, pos);
          glLightf(id, GL_CONSTANT_ATTENUATION, l.Attenuation0);
          glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
          glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
          if (l.Type == D3DLIGHT_SPOT) {
            GLfloat dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
            glLightfv(id, GL_SPOT_DIRECTION, dir);
            // Phi is the full cone in radians, GL wants half of it in degrees: 1.0 becomes about
            // 28.6. Values outside 0 to 90 would be a GL error.
            glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
            glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
          } else {
            glLightf(id, GL_SPOT_CUTOFF, 180);
          }
        }
      }
      // When the list shrinks from three lights to one, this turns off lights 1 and 2.
      for (size_t i = d.lights.size(); i < a.lights.size(); ++i) glDisable(GLenum(GL_LIGHT0 + i));
      a.lights = d.lights;
      // The modelview matrix now holds the view alone and must get the world matrix back.
      loadModelview = true;
    }
    if (loadModelview || !Same(&a.world, &d.world, sizeof d.world) || !Same(&a.view, &d.view, sizeof d.view)) {
      const D3DMATRIX wv = Mul(d.world, d.view);
      glLoadMatrixf(wv.data());
    }
    a.projection = d.projection;
    a.view = d.view;
    a.world = d.world;
  }

  // Material.
  const bool hasDiffuse = (d.fvf & D3DFVF_DIFFUSE) != 0;
  if (lit) {
    // Unlit draws skip this and leave a.material as it was, so it still describes what GL last
    // received.
    if (first || !Same(&a.material, &d.material, sizeof d.material) || changed(D3DRS_SPECULARENABLE)) {
      const D3DMATERIAL8& m = d.material;
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
      GLfloat sp[4] = {0, 0, 0, 0};
      if (specular) std::memcpy(sp, &m.Specular, sizeof sp);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, sp);
      glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
      a.material = m;
    }
  }
  {
    // Vertex colours replace material colours only when the draw is lit, has a diffuse colour and
    // enables D3DRS_COLORVERTEX.
    const bool vc = lit && hasDiffuse && rs[D3DRS_COLORVERTEX];
    const bool dif = vc && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool amb = vc && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool emi = vc && rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    // An index into modes below. GL tracks one setting at a time, so emission is chosen only when
    // neither diffuse nor ambient comes from the vertex.
    const int source = dif && amb ? 1 : dif ? 2 : amb ? 3 : emi ? 4 : 0;
    if (source != a.colourMaterial) {
      if (source == 0) {
        glDisable(GL_COLOR_MATERIAL);
      } else {
        const GLenum modes[] = {0, GL_AMBIENT_AND_DIFFUSE, GL_DIFFUSE, GL_AMBIENT, GL_EMISSION};
        // The mode is set before enabling, since enabling at once copies the current colour into
        // whatever the old mode names.
        glColorMaterial(GL_FRONT_AND_BACK, modes[source]);
        glEnable(GL_COLOR_MATERIAL);
      }
      a.colourMaterial = source;
    }
  }

  // Texture stages.
  const uint32_t sets = (d.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  int coordSet[kBareStages];
  bool on = true;
  for (int s = 0; s < kBareStages; ++s) {
    const uint32_t* t = d.ss[s];
    // Once false it stays false: the first stage that is disabled or has no texture ends the chain
    // for all later ones.
    on = on && t[D3DTSS_COLOROP] != D3DTOP_DISABLE && d.tex[s];
    coordSet[s] = -1;
    if (!on) {
      if (first || a.texOn[s]) {
        glActiveTexture(GL_TEXTURE0 + s);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        a.texOn[s] = false;
        // Records that generation is off, so the stage sets it up again when it comes back.
        a.gen[s] = 0;
      }
      continue;
    }
    glActiveTexture(GL_TEXTURE0 + s);
    if (first || !a.texOn[s]) {
      glEnable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      a.texOn[s] = true;
    }
    const GLuint name = names_[d.tex[s].get()];
    if (a.tex[s] != name) {
      glBindTexture(GL_TEXTURE_2D, name);
      a.tex[s] = name;
    }
    const uint32_t comb[6] = {t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2],
                              t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]};
    if (first || !Same(comb, a.stage[s], sizeof comb)) {
      Combiner(false, comb[0], comb[1], comb[2]);
      Combiner(true, comb[3], comb[4], comb[5]);
      std::memcpy(a.stage[s], comb, sizeof comb);
    }
    // The upper half selects a generation mode and the lower half a coordinate set: 0x00010002 is
    // the camera-space normal with set 2.
    const uint32_t tci = t[D3DTSS_TEXCOORDINDEX], gen = tci & 0xFFFF0000u;
    const bool generated = gen != D3DTSS_TCI_PASSTHRU;
    const int mode = !generated ? 0
                     : gen == D3DTSS_TCI_CAMERASPACENORMAL ? GL_NORMAL_MAP
                     : gen == D3DTSS_TCI_CAMERASPACEPOSITION ? GL_EYE_LINEAR
                                                             : GL_REFLECTION_MAP;
    if (first || a.gen[s] != mode + 1) {
      if (generated) {
        // GL multiplies eye planes by the inverse of the current modelview matrix when they are
        // set. Under an identity matrix they stay the plain axes, so s, t and r equal the
        // camera-space position.
        if (mode == GL_EYE_LINEAR) {
          glPushMatrix();
          glLoadIdentity();
          const GLfloat planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
          glTexGenfv(GL_S, GL_EYE_PLANE, planes[0]);
          glTexGenfv(GL_T, GL_EYE_PLANE, planes[1]);
          glTexGenfv(GL_R, GL_EYE_PLANE, planes[2]);
          glPopMatrix();
        }
        for (GLenum c : {GL_S, GL_T, GL_R}) glTexGeni(c, GL_TEXTURE_GEN_MODE, mode);
      }
      for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) enable(c, generated);
      a.gen[s] = mode + 1;
    }
    const uint32_t flags = t[D3DTSS_TEXTURETRANSFORMFLAGS];
    const bool identity = (flags & 0xFF) == D3DTTFF_DISABLE || rhw;
    D3DMATRIX m = d.texMatrix[s];
    if (!identity) {
      // Direct3D extends two coordinates to (u, v, 1), so a translation sits in the third row; GL
      // extends them to (u, v, 0, 1) and needs it in the fourth. With _31 = 0.25 the result is
      // still u + 0.25.
      if (!generated) {
        m._41 = m._31;
        m._42 = m._32;
        m._43 = m._33;
        m._31 = m._32 = m._33 = 0;
      }
      // Forces q to 1, so GL's division by q has no effect unless projection was requested.
      if (!(flags & D3DTTFF_PROJECTED)) {
        m._14 = m._24 = m._34 = 0;
        m._44 = 1;
      }
    }
    if (first || identity != a.texIdentity[s] || (!identity && !Same(&m, &a.texMatrix[s], sizeof m))) {
      glMatrixMode(GL_TEXTURE);
      if (identity)
        glLoadIdentity();
      else
        glLoadMatrixf(m.data());
      glMatrixMode(GL_MODELVIEW);
      a.texIdentity[s] = identity;
      a.texMatrix[s] = m;
    }
    coordSet[s] = generated ? -1 : int(tci & 0xFFFF) < int(sets) ? int(tci & 0xFFFF) : -2;
  }
  glActiveTexture(GL_TEXTURE0);

  // Vertex arrays from the buffer objects.
  auto vit = userVb_.find(&d);
  // With a buffer bound, base is an offset into it and not an address; user vertices have a buffer
  // of their own that starts at 0.
  const GLuint vbo = d.vb ? names_[d.vb.get()] : vit->second;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(uintptr_t(d.vb ? d.vertexOffset : 0));
  const bool arrays = first || vbo != a.vbo || base != a.base || d.fvf != a.fvf || d.stride != a.stride;
  if (arrays) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Offsets follow the fixed order of a vertex format: position, normal, point size, diffuse,
    // specular, coordinate sets. With XYZ, normal, diffuse and two sets, the normal is at 12, the
    // colour at 24, set 0 at 28 and set 1 at 36.
    uint32_t off = rhw ? 16 : 12;
    const GLsizei stride = GLsizei(d.stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base);
    if ((d.fvf & D3DFVF_NORMAL) && !rhw) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, stride, base + off);
    } else {
      glDisableClientState(GL_NORMAL_ARRAY);
      // A zero normal makes every light's diffuse term zero for vertices that carry none.
      glNormal3f(0, 0, 0);
    }
    if (d.fvf & D3DFVF_NORMAL) off += 12;
    if (d.fvf & D3DFVF_PSIZE) off += 4;
    if (hasDiffuse) {
      glEnableClientState(GL_COLOR_ARRAY);
      // GL_BGRA as the size matches the byte order of a D3DCOLOR in little-endian memory: blue,
      // green, red, alpha.
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + off);
      off += 4;
    } else {
      glDisableClientState(GL_COLOR_ARRAY);
      // The current colour is undefined after drawing with a colour array, so white is set again.
      glColor4f(1, 1, 1, 1);
    }
    if (d.fvf & D3DFVF_SPECULAR) off += 4;
    for (int s = 0; s < kBareStages; ++s) {
      glClientActiveTexture(GL_TEXTURE0 + s);
      if (coordSet[s] >= 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + off + 8 * coordSet[s]);
      } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glMultiTexCoord4f(GL_TEXTURE0 + s, 0, 0, 0, 1);
      }
      a.coordSet[s] = coordSet[s];
    }
    glClientActiveTexture(GL_TEXTURE0);
    a.vbo = vbo;
    a.base = base;
    a.fvf = d.fvf;
    a.stride = d.stride;
  } else {
    // Same buffer and layout as the last draw, but a stage may now read another coordinate set or
    // none; only those units are touched.
    for (int s = 0; s < kBareStages; ++s) {
      if (coordSet[s] == a.coordSet[s]) continue;
      glClientActiveTexture(GL_TEXTURE0 + s);
      if (coordSet[s] >= 0) {
        uint32_t off = 12 + ((d.fvf & D3DFVF_NORMAL) ? 12 : 0) + ((d.fvf & D3DFVF_PSIZE) ? 4 : 0) +
                       (hasDiffuse ? 4 : 0) + ((d.fvf & D3DFVF_SPECULAR) ? 4 : 0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, GLsizei(d.stride), base + off + 8 * coordSet[s]);
      } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glMultiTexCoord4f(GL_TEXTURE0 + s, 0, 0, 0, 1);
      }
      a.coordSet[s] = coordSet[s];
    }
    glClientActiveTexture(GL_TEXTURE0);
  }

  // Indexed by the Direct3D primitive type, 1 to 6; entry 0 is filler.
  static const GLenum modes[] = {GL_TRIANGLES, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                 GL_TRIANGLE_FAN};
  const GLenum mode = d.type >= 1 && d.type <= 6 ? modes[d.type] : GL_TRIANGLES;
  if (d.indexCount == 0 && !d.ib && d.userIndices.empty()) {
    // Starts at vertex 0 because base already points at the first vertex.
    glDrawArrays(mode, 0, GLsizei(VertexCountOf(d.type, d.primCount)));
  } else {
    const GLuint ibo = d.ib ? names_[d.ib.get()] : userIb_[&d];
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glDrawElements(mode, GLsizei(d.indexCount), d.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t(d.ib ? d.indexOffset : 0)));
  }
  // Stored at the very end, since every changed() test above compares with the previous draw's
  // states.
  a.rs = d.rs;
  a.rhw = rhw;
  a.valid = true;
}

// Clears, replays the loaded frame and shows it in the window. The offscreen framebuffer keeps the
// picture for Read.
void BareGl::Frame(uint32_t clearColour) {
  MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  GLfloat c[4];
  Rgba(clearColour, c);
  glClearColor(c[0], c[1], c[2], c[3]);
  // glClear respects the depth mask: if the last draw turned depth writes off, the depth buffer
  // would not be cleared. The mask then goes back to what applied_ says, or Draw's comparison
  // would start from a wrong state.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (applied_ && applied_->valid) glDepthMask(applied_->rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  if (frame_)
    for (const CapturedDraw& d : frame_->draws) Draw(d);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, GLint(w_), GLint(h_), 0, 0, GLint(w_), GLint(h_), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Returns 0xAARRGGBB words with the top row first. GL delivers the bottom row first, so at height
// 480 output row 0 comes from row 479.
void BareGl::Read(std::vector<uint32_t>& pixels) {
  MakeCurrent();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  std::vector<uint32_t> rows(size_t(w_) * h_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, GLsizei(w_), GLsizei(h_), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  pixels.resize(rows.size());
  for (uint32_t y = 0; y < h_; ++y)
    std::memcpy(&pixels[size_t(y) * w_], &rows[size_t(h_ - 1 - y) * w_], w_ * 4);
}

// The share of pixels in which red, green or blue differs by more than tolerance; alpha is not
// compared. One such pixel in four gives 0.25. Empty images or different sizes count as completely
// different, 1.0.
double PixelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t off = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int sh = 0; sh < 24; sh += 8)
      if (std::abs(int((a[i] >> sh) & 0xFF) - int((b[i] >> sh) & 0xFF)) > tolerance) {
        ++off;
        // A pixel counts once, however many of its channels differ.
        break;
      }
  return double(off) / double(a.size());
}

// ---------------------------------------------------------------- the machines

struct MachineRig::Impl {
  // Held by pointer so that the destructor can end the guard at a chosen moment, before the GL
  // device closes.
  std::unique_ptr<CurrentDirGuard> dir;
  TMenuText menuText;
  TMainGame game;
};

MachineRig::MachineRig() : impl_(std::make_unique<Impl>()) {}

// The two globals are cleared only if they still point at this rig's objects. Machine resources
// and the picture are released before gl.Close, while the device they were made on exists.
MachineRig::~MachineRig() {
  if (MenuText == &impl_->menuText) MenuText = nullptr;
  if (MainGame == &impl_->game) MainGame = nullptr;
  ReleaseMachineGlobals();
  ShownPicture = TKXTexture{};
  delete MachineList;
  MachineList = nullptr;
  impl_->dir.reset();
  gl.Close();
}

bool MachineRig::Open(uint32_t w, uint32_t h) {
  width = w;
  height = h;
  if (!gl.Open(w, h)) return false;
  // Set up before the machine list is read, because the game's file names are relative paths.
  impl_->dir = std::make_unique<CurrentDirGuard>(KK_DATAS_DIR);
  ReadMachineList();
  MaxTextureWidth = 4096;
  TextureQuality = 0;
  MenuText = &impl_->menuText;
  MainGame = &impl_->game;
  return true;
}

// Can be called repeatedly: the old list is replaced, while Encrypt is created once and kept.
// Sorting gives each index the same machine regardless of the order in which files are listed.
void ReadMachineList() {
  BaseSeed = FixedBaseSeed;
  if (!Encrypt) Encrypt = new TEncrypt();
  delete MachineList;
  MachineList = new StringList();
  Encrypt->ListFiles("Machines\\*.txt", *MachineList);
  MachineList->Sort();
}

int MachineRig::MachineCount() const { return MachineList ? MachineList->Count() : 0; }

// The global keeps a pointer to the engine, so another must be installed before this one is
// destroyed. The projection takes its aspect from the rig's size: 640 by 480 gives 1.333.
void MachineRig::Install(TKXEngine& engine) {
  Engine = &engine;
  engine.DoDeviceCreated();
  engine.DoDeviceReset();
  Camera->SetProjection(Camera->Fov, float(width) / float(height), 30, 1700);
}

// Needs the globals that MachineRig::Open sets, an installed engine and i below the machine count;
// the index is stored in 8 bits. A failed read is reported through fileRead, if given, and loading
// carries on.
std::string EnterMachine(int i, bool* fileRead) {
  MachineIndex = static_cast<uint8_t>(i);
  std::string title;
  const bool read = MenuText->ReadMachineFile(title);
  if (fileRead) *fileRead = read;
  MainGame->LoadMachineAssets(true, true);
  const std::string entry = (*MachineList)[i];
  // Cuts the four characters of ".txt", so "ABC.txt" gives "ABC", the name its picture is looked
  // up by.
  const std::string name = entry.substr(0, entry.size() - 4);
  const std::string picture =
      FileExists("GRAPHICS\\" + name + ".ZQG") ? "GRAPHICS\\" + name + ".ZQG" : "GRAPHICS\\000WAL.ZQG";
  LoadTexture(picture, 0, 1, ShownPicture, 1, BaseSeed, false, true);
  for (int r = 0; r < 5; ++r) {
    // Reels 0 to 4 stop at 1, 3, 5, 7 and 9, so each run draws the same picture. The angle is stop
    // times step, from degrees to radians: stop 3 with a step of 15 is 45 degrees, 0.785.
    Machine.StopPos[r] = static_cast<uint8_t>(2 * r + 1);
    Machine.ReelAngle[r] = Machine.StopPos[r] * Machine.ReelStepAngle[r] * float(D3DX_PI) / 180;
  }
  ProgramPhase = PhasePlay;
  CurrentScreen = 50;
  Camera->Target = D3DXVECTOR3(0, Machine.CameraTargetHeight, 0);
  // The eye sits 300 units from the target along -z at the same height, so the view is level.
  Camera->Eye = Camera->Target + D3DXVECTOR3(0, 0, -300);
  Camera->ApplyView();
  return name;
}

std::string MachineRig::Load(int i) {
  ReleaseMachineGlobals();
  ShownPicture = TKXTexture{};
  return EnterMachine(i);
}

// With a capture frame the machine is loaded twice, because its resources belong to the device
// they were made on: first for one recorded DrawMachine, then on the real engine, where it stays
// loaded.
std::string MachineRig::Enter(int i, CapturedFrame* capture) {
  if (capture) {
    TKXEngine engine;
    engine.Device = MakeCaptureDevice(width, height, capture);
    engine.Window = gl.hwnd;
    engine.BackBufferDesc.Width = width;
    engine.BackBufferDesc.Height = height;
    engine.Active = 1;
    engine.FrameDelta = 1.0f / 60;
    Install(engine);
    Load(i);
    // Drops draws recorded while loading, so the frame holds DrawMachine's alone.
    capture->draws.clear();
    engine.Device->BeginScene();
    MainGame->DrawMachine();
    engine.Device->EndScene();
    ReleaseMachineGlobals();
    ShownPicture = TKXTexture{};
    // Must happen inside this block: the local engine dies at its end and the global would be left
    // pointing at it.
    Install(*gl.engine);
  }
  return Load(i);
}

// Does not present, so the finished picture stays in the back buffer for Read.
void MachineRig::Draw() {
  gl.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  gl.device->BeginScene();
  MainGame->DrawMachine();
  gl.device->EndScene();
}

std::vector<uint32_t> MachineRig::Read() {
  std::vector<uint32_t> px;
  ReadBackBuffer(*gl.device, px);
  return px;
}

}  // namespace kktest
