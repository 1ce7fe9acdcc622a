/*
 * Collects textured quads in a fixed vertex array and sends them to the device in indexed batches.
 * Draw computes the four screen-space corners on the CPU, and Flush issues what has gathered when
 * the texture changes, the array is full or End is called. Begin records the device state before
 * changing it and End puts it back, so the two must pair up; a Draw on its own makes its own pair.
 * The index array is built once and shared by all batches.
 */
#include "platform/dx_sprite.h"

#include <cmath>

namespace plat {

// The size is passed to the device as the vertex stride: 16 bytes of position, 4 of colour and 8
// of texture coordinates, with no padding.
static_assert(sizeof(SpriteVertex) == 28);

namespace {
constexpr uint32_t kSpriteFvf = 0x144;  // XYZRHW | DIFFUSE | TEX1
}  // namespace

Result D3DXCreateSprite(const DevicePtr& device, SpritePtr* out) {
  if (!out) return D3DERR_INVALIDCALL;
  // Cleared before the device is checked, so a call that fails there leaves an empty pointer, not
  // an earlier sprite.
  out->reset();
  if (!device) return D3DERR_INVALIDCALL;
  *out = std::make_shared<Sprite>(device);
  return S_OK;
}

// The vertices are resized, not just reserved, because Draw writes them by index.
Sprite::Sprite(DevicePtr device) : device_(std::move(device)) {
  vertices_.resize(kBatchQuads * 4);
  indices_.reserve(kBatchQuads * 6);
  for (uint32_t q = 0; q < kBatchQuads; ++q) {
    // The last quad starts at 4 * 255 = 1020 and its highest index is 1023, well within 16 bits. A
    // larger kBatchQuads must keep 4 * kBatchQuads - 1 within 65535.
    auto b = static_cast<uint16_t>(4 * q);
    // Follows the corner order in Draw: top left, top right, bottom left, bottom right. Quad 1
    // gets 4, 5, 6 and 6, 5, 7, two triangles sharing a diagonal.
    for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices_.push_back(static_cast<uint16_t>(b + i));
  }
  // Begin sets 10 render states and 15 stage states at most once each, so these capacities suffice
  // without reallocation; raise them if Begin grows past them.
  savedRender_.reserve(16);
  savedStage_.reserve(24);
}

Sprite::~Sprite() {
  if (begun_) End();
}

// Records and sets a state only if it differs from the current value. A state that can't be read
// is left alone, since End could not restore it.
void Sprite::SetRender(D3DRENDERSTATETYPE state, uint32_t value) {
  uint32_t old = 0;
  if (Failed(device_->GetRenderState(state, &old)) || old == value) return;
  savedRender_.push_back({state, old});
  device_->SetRenderState(state, value);
}

void Sprite::SetStage(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  uint32_t old = 0;
  if (Failed(device_->GetTextureStageState(stage, type, &old)) || old == value) return;
  savedStage_.push_back({stage, type, old});
  device_->SetTextureStageState(stage, type, value);
}

// A second Begin before End is refused, as it would overwrite the saved state with the sprite's
// own.
Result Sprite::Begin() {
  if (!device_ || begun_) return D3DERR_INVALIDCALL;
  savedRender_.clear();
  savedStage_.clear();
  device_->GetTexture(0, &savedTexture_);
  savedFvf_ = device_->GetVertexShader();
  device_->GetStreamSource(0, &savedStream_, &savedStride_);
  device_->GetIndices(&savedIndices_, &savedBaseVertex_);

  // Blends as source * alpha + target * (1 - alpha). With the depth test off, later quads cover
  // earlier ones.
  SetRender(D3DRS_ALPHABLENDENABLE, 1);
  SetRender(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SetRender(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetRender(D3DRS_ALPHATESTENABLE, 0);
  SetRender(D3DRS_ZENABLE, D3DZB_FALSE);
  SetRender(D3DRS_ZWRITEENABLE, 0);
  SetRender(D3DRS_CULLMODE, D3DCULL_NONE);
  SetRender(D3DRS_LIGHTING, 0);
  SetRender(D3DRS_FOGENABLE, 0);
  SetRender(D3DRS_FILLMODE, D3DFILL_SOLID);
  // Texture and vertex colour are multiplied, so an opaque white colour shows the texture
  // unchanged.
  SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetStage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  SetStage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  SetStage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetStage(0, D3DTSS_TEXCOORDINDEX, 0);
  SetStage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // Clamping keeps the linear filter from mixing in texels of the opposite edge at the border of
  // the picture.
  SetStage(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  SetStage(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  SetStage(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  SetStage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  SetStage(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  SetStage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetStage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  if (savedFvf_ != kSpriteFvf) device_->SetVertexShader(kSpriteFvf);

  begun_ = true;
  // Lets End find out whether a draw was issued in this pair.
  flushesAtBegin_ = flushes_;
  quads_ = 0;
  // No texture matches null, so the first Draw always sets the batch texture.
  batchTexture_ = nullptr;
  return S_OK;
}

Result Sprite::Draw(const TexturePtr& texture, const RECT* srcRect, const D3DXVECTOR2* scaling,
                    const D3DXVECTOR2* rotationCenter, float rotation, const D3DXVECTOR2* translation,
                    D3DCOLOR color) {
  // Checked ahead of the implicit Begin, so a refused call leaves the device state untouched.
  if (!device_ || !texture || texture->Owner() != device_.get()) return D3DERR_INVALIDCALL;
  const bool implicit = !begun_;
  if (implicit) {
    Result r = Begin();
    if (Failed(r)) return r;
  }
  if (texture.get() != batchTexture_) {
    // Must come before the texture is replaced: Flush binds batchTextureRef_, which still belongs
    // to the waiting quads.
    Flush();
    batchTexture_ = texture.get();
    batchTextureRef_ = texture;
  } else if (quads_ == kBatchQuads) {
    Flush();
  }

  const float texW = static_cast<float>(texture->Width(0)), texH = static_cast<float>(texture->Height(0));
  float l = 0, t = 0, r = texW, b = texH;
  if (srcRect) {
    l = static_cast<float>(srcRect->left);
    t = static_cast<float>(srcRect->top);
    r = static_cast<float>(srcRect->right);
    b = static_cast<float>(srcRect->bottom);
  }
  const float sx = scaling ? scaling->x : 1, sy = scaling ? scaling->y : 1;
  const float cx = rotationCenter ? rotationCenter->x : 0, cy = rotationCenter ? rotationCenter->y : 0;
  const float tx = translation ? translation->x : 0, ty = translation ? translation->y : 0;
  // Counter-clockwise on screen (y down) for positive angles.
  const float cs = std::cos(rotation), sn = std::sin(rotation);
  // Right and bottom are exclusive: left 8 and right 40 make a width of 32. The corners stay in
  // unscaled texels, so they serve both the scaled position and the texture coordinates.
  const float w = r - l, h = b - t;
  const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  // The flushes above guarantee quads_ < kBatchQuads here, so the four vertices fit.
  SpriteVertex* v = &vertices_[static_cast<size_t>(quads_) * 4];
  for (int i = 0; i < 4; ++i) {
    float dx = corners[i][0] * sx - cx, dy = corners[i][1] * sy - cy;
    // At 90 degrees about (0, 0) the corner (10, 0) goes to (0, -10), upwards on screen, before
    // translation and the half-pixel shift.
    float x = cx + dx * cs + dy * sn + tx - 0.5f;
    float y = cy - dx * sn + dy * cs + ty - 0.5f;
    // An rhw of 1 means no perspective; the texture coordinates are divided by the size of level 0
    // to run from 0 to 1.
    v[i] = {x, y, 0.0f, 1.0f, color, (l + corners[i][0]) / texW, (t + corners[i][1]) / texH};
  }
  ++quads_;
  // For a single draw End flushes the quad and restores the state, and its result is the one
  // reported.
  return implicit ? End() : S_OK;
}

Result Sprite::Flush() {
  if (quads_ == 0) return S_OK;
  const uint32_t quads = quads_;
  // Reset before drawing, so a batch whose draw fails is dropped and not sent again.
  quads_ = 0;
  device_->SetTexture(0, batchTextureRef_);
  ++flushes_;
  // Uses only the front of both arrays: 3 quads are 12 vertices and 6 triangles, read from the
  // first 18 indices.
  return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, quads * 4, quads * 2, indices_.data(),
                                         D3DFMT_INDEX16, vertices_.data(), sizeof(SpriteVertex));
}

Result Sprite::End() {
  if (!device_ || !begun_) return D3DERR_INVALIDCALL;
  // Drawn while the sprite's states are still set. The result is kept until the end so that a
  // failed draw doesn't stop the restoring.
  Result r = Flush();
  begun_ = false;
  batchTexture_ = nullptr;
  batchTextureRef_.reset();

  TexturePtr current;
  device_->GetTexture(0, &current);
  if (current != savedTexture_) device_->SetTexture(0, savedTexture_);
  // These lists hold only the values Begin really changed, undone last to first.
  for (auto it = savedStage_.rbegin(); it != savedStage_.rend(); ++it)
    device_->SetTextureStageState(it->stage, it->type, it->value);
  for (auto it = savedRender_.rbegin(); it != savedRender_.rend(); ++it)
    device_->SetRenderState(it->state, it->value);
  if (device_->GetVertexShader() != savedFvf_) device_->SetVertexShader(savedFvf_);
  // User-pointer draws cleared the stream source and the indices.
  if (flushes_ != flushesAtBegin_) {
    // A null saved buffer needs no call, because the draw has already left that binding empty.
    if (savedStream_) device_->SetStreamSource(0, savedStream_, savedStride_);
    if (savedIndices_) device_->SetIndices(savedIndices_, savedBaseVertex_);
  }
  // Drops the references so that the sprite doesn't hold on to the caller's resources between
  // pairs.
  savedTexture_.reset();
  savedStream_.reset();
  savedIndices_.reset();
  return r;
}

Result Sprite::OnLostDevice() {
  if (begun_) End();
  return S_OK;
}

// Nothing to rebuild: the vertices and indices live in ordinary memory, and Begin sets the states
// anew.
Result Sprite::OnResetDevice() { return S_OK; }

}  // namespace plat
