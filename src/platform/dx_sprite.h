// Stands in for D3DX's sprite object (ID3DXSprite, D3DXCreateSprite): textured
// screen-space quads with scaling, rotation about a centre and colour modulation.
//
// A quad is the source rectangle scaled, then rotated about the centre (given in pixels
// of the scaled picture relative to its top-left corner; positive angles turn
// counter-clockwise on screen), then moved by the translation. Texel (i, j) of the source
// lands on pixel (i, j) of the translated picture: pixel centres are integer positions, so
// the quad is shifted by half a pixel as Direct3D's screen vertices need.
//
// Draws between Begin and End are batched into one indexed draw per run of equal
// textures (or when the batch is full); nothing is allocated per draw. Begin saves the
// device states it changes (blending, depth, culling, lighting, the first two texture
// stages, the stage-0 texture, the vertex format, stream source and indices) and End
// restores them. A draw outside Begin / End is drawn at once, in its own Begin / End.
//
// What it does not do: sprite transforms (SetTransform), 3-D sprites, textures of another
// device.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d.h"
#include "platform/dx_math.h"

namespace plat {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

// The vertices a sprite draws: format XYZRHW | DIFFUSE | TEX1 ($144).
struct SpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

Result D3DXCreateSprite(const DevicePtr& device, SpritePtr* out);

class Sprite {
 public:
  static constexpr uint32_t kBatchQuads = 256;

  explicit Sprite(DevicePtr device);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  Result Begin();
  // srcRect null: the whole texture; scaling null: (1, 1); rotationCenter null: (0, 0);
  // translation null: (0, 0). D3DERR_INVALIDCALL for an empty texture or one of another
  // device, and nothing is drawn.
  Result Draw(const TexturePtr& texture, const RECT* srcRect, const D3DXVECTOR2* scaling,
              const D3DXVECTOR2* rotationCenter, float rotation, const D3DXVECTOR2* translation, D3DCOLOR color);
  Result End();
  // A lost device ends a running Begin; nothing of the sprite lives in the default pool.
  Result OnLostDevice();
  Result OnResetDevice();

  bool InBegin() const { return begun_; }
  Device* GetDevice() const { return device_.get(); }
  // Indexed draws issued so far (one per flushed batch).
  uint32_t FlushCount() const { return flushes_; }

 private:
  struct SavedRender {
    D3DRENDERSTATETYPE state;
    uint32_t value;
  };
  struct SavedStage {
    uint32_t stage;
    D3DTEXTURESTAGESTATETYPE type;
    uint32_t value;
  };
  Result Flush();
  void SetRender(D3DRENDERSTATETYPE state, uint32_t value);
  void SetStage(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value);

  DevicePtr device_;
  bool begun_ = false;
  std::vector<SpriteVertex> vertices_;  // capacity kBatchQuads * 4, never grows
  std::vector<uint16_t> indices_;       // two triangles per quad, made once
  Texture* batchTexture_ = nullptr;
  TexturePtr batchTextureRef_;
  uint32_t quads_ = 0;
  uint32_t flushes_ = 0;
  uint32_t flushesAtBegin_ = 0;

  // What Begin changed, to be restored by End (fixed capacity, no allocation per Begin).
  std::vector<SavedRender> savedRender_;
  std::vector<SavedStage> savedStage_;
  TexturePtr savedTexture_;
  uint32_t savedFvf_ = 0;
  VertexBufferPtr savedStream_;
  uint32_t savedStride_ = 0;
  IndexBufferPtr savedIndices_;
  uint32_t savedBaseVertex_ = 0;
};

}  // namespace plat
