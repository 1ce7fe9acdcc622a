// A lit, textured box model drawn through the camera on the OpenGL device (headless,
// Mesa): it appears where the matrices put it, its lighting follows the light, and the
// pick ray through its projected centre hits it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "datagen/model/mesh3ds.h"
#include "datagen/model/modeller.h"
#include "framework/kx_engine.h"
#include "support/gl_engine.h"
#include "framework/u_camera.h"
#include "framework/u_helperfunctions.h"
#include "framework/u_kxmodel.h"
#include "platform/d3d.h"
#include "platform/device_gl.h"
#include "platform/window.h"

using namespace plat;

namespace {

constexpr uint32_t W = 320, H = 240;
constexpr uint32_t kClear = 0xFF2040A0u;  // not black: an unlit face must differ from it

struct Rgb {
  int r, g, b;
};
Rgb Split(uint32_t c) { return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}; }

class ModelGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gl.Open(W, H)) GTEST_SKIP() << "no GL device";
    device = gl.device;
    engine = gl.engine.get();
    Camera->Eye = D3DXVECTOR3(0, 0, -200);
    Camera->Target = D3DXVECTOR3(0, 0, 0);
    Camera->ApplyView();

    // A red-and-yellow texture: every texel has full red, green varies.
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), S_OK);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
            (x + y) % 2 ? 0xFFFF0000u : 0xFFFFC000u;
    texture->UnlockRect(0);

    dg::Mesh mesh;
    dg::MeshObject box;
    box.name = "BOX";
    dg::AddBox(box, {-20, -20, -20}, {20, 20, 20});
    mesh.objects = {box};
    ASSERT_EQ(model.LoadFromStream(dg::Write3DS(mesh), false), S_OK);
  }
  void TearDown() override {
    texture.reset();
    device.reset();
    gl.Close();
  }

  std::vector<uint32_t> Draw(const D3DXMATRIX& world, const D3DXVECTOR3& lightDirection) {
    return Draw(model, world, lightDirection);
  }
  std::vector<uint32_t> Draw(TKXModel& what, const D3DXMATRIX& world, const D3DXVECTOR3& lightDirection) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    device->BeginScene();
    engine->SetLighting(true);
    engine->SetDirectionalLight(ColorValue(1, 1, 1, 1), ColorValue(0, 0, 0, 1), ZeroColor, lightDirection, 1000, 0);
    device->SetTexture(0, texture);
    SetMaterialColor(255, 255, 255, 255);
    what.SetMatrix(world);
    what.Render(false, false, false);
    device->EndScene();
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(ReadBackBuffer(*device, pixels));
    EXPECT_EQ(pixels.size(), size_t(W) * H);
    return pixels;
  }

  // Screen position of a world point through the camera.
  static D3DXVECTOR2 Project(const D3DXVECTOR3& p) {
    const D3DXMATRIX vp = Camera->View * Camera->Projection;
    D3DXVECTOR3 n;
    D3DXVec3TransformCoord(&n, &p, &vp);
    return {(n.x + 1) * 0.5f * float(W), (1 - n.y) * 0.5f * float(H)};
  }

  kktest::GlEngine gl;
  DevicePtr device;
  TexturePtr texture;
  TKXEngine* engine = nullptr;
  TKXModel model;
};

}  // namespace

TEST_F(ModelGl, BoxAppearsWhereTheMatricesPutItAndPicksUnderItsCentre) {
  D3DXMATRIX world;
  BuildWorldMatrix(world, 40, 15, 0, 0, 0, 0);
  const auto px = Draw(world, {0, 0, 1});  // light along the view: the front face is fully lit

  // Nothing is drawn outside the projection of the box's corners, and all of the projected
  // front face (z = -20, the face nearest the eye) is covered.
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  float fx0 = 1e9f, fx1 = -1e9f, fy0 = 1e9f, fy1 = -1e9f;
  for (const auto& c : model.Objects[0]->BoxCorners) {
    D3DXVECTOR3 w;
    D3DXVec3TransformCoord(&w, &c, &world);
    const D3DXVECTOR2 s = Project(w);
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    if (c.z < 0) fx0 = std::min(fx0, s.x), fx1 = std::max(fx1, s.x), fy0 = std::min(fy0, s.y), fy1 = std::max(fy1, s.y);
  }
  const D3DXVECTOR2 centre = Project({40, 15, 0});
  const int cx = int(centre.x), cy = int(centre.y);
  ASSERT_GT(cx, int(W) / 2);  // right of the middle and above it, as placed
  ASSERT_LT(cy, int(H) / 2);
  const Rgb lit = Split(px[size_t(cy) * W + size_t(cx)]);
  EXPECT_GT(lit.r, 200) << "textured red, lit";
  EXPECT_LT(lit.b, 40);
  int inside = 0, outside = 0, total = 0;
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      const bool drawn = px[size_t(y) * W + x] != kClear;
      const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      if (fx < x0 - 2 || fx > x1 + 2 || fy < y0 - 2 || fy > y1 + 2) {
        outside += drawn;
      } else if (fx > fx0 + 2 && fx < fx1 - 2 && fy > fy0 + 2 && fy < fy1 - 2) {
        inside += drawn;
        ++total;
      }
    }
  EXPECT_EQ(outside, 0) << "nothing drawn outside the projected box";
  EXPECT_EQ(inside, total) << "the projected front face is covered";

  // The engine's pick ray through the projected centre hits the box's front face.
  engine->UpdatePickRay({cx, cy});
  TRayHit hit;
  ASSERT_TRUE(model.RayHitTest(true, engine->PickRay, -1, &hit));
  // The eye's line through the centre (40, 15, 0) meets the front face at 0.9 of its way.
  EXPECT_NEAR(hit.Position.z, -20, 0.01f);
  EXPECT_NEAR(hit.Position.x, 36, 1.5f);
  EXPECT_NEAR(hit.Position.y, 13.5f, 1.5f);
  EXPECT_LT(hit.Normal.z, -0.99f);
  engine->UpdatePickRay({5, int(H) - 5});
  EXPECT_FALSE(model.RayHitTest(true, engine->PickRay, -1, &hit));
}

TEST_F(ModelGl, LightFromBehindLeavesTheFrontFaceDark) {
  D3DXMATRIX world;
  BuildWorldMatrix(world, 0, 0, 0, 0, 0, 0);
  const auto px = Draw(world, {0, 0, -1});
  const Rgb c = Split(px[size_t(H / 2) * W + W / 2]);
  EXPECT_NE(px[size_t(H / 2) * W + W / 2], kClear);  // drawn (depth and culling let it through)
  EXPECT_LT(c.r, 30);  // but unlit: the normals point at the camera, away from the light
}

TEST_F(ModelGl, TheGeneratedLeverDrawsAndPicksInItsPose) {
  dg::LeverSpec spec;
  spec.hinge = D3DXVECTOR3(0, -30, 0);
  spec.armLength = 60;
  TKXModel lever;
  ASSERT_EQ(lever.LoadFromStream(dg::Write3DS(dg::MakeLever(spec)), false), S_OK);
  const float pulled = 50 * D3DX_PI / 180;
  const D3DXVECTOR2 rest = Project({0, 30, 0});
  const D3DXVECTOR2 down = Project({0, -30 + 60 * std::cos(pulled), -60 * std::sin(pulled)});
  auto at = [&](const std::vector<uint32_t>& px, const D3DXVECTOR2& p) { return px[size_t(p.y) * W + size_t(p.x)]; };
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);

  lever.SetFrame(0);
  auto px = Draw(lever, id, {0, 0, 1});
  EXPECT_NE(at(px, rest), kClear);
  engine->UpdatePickRay({int(rest.x), int(rest.y)});
  EXPECT_TRUE(lever.RayHitTest(true, engine->PickRay, 2, nullptr));

  lever.SetFrame(50);  // fully pulled: the knob has come down toward the player
  px = Draw(lever, id, {0, 0, 1});
  EXPECT_EQ(at(px, rest), kClear);
  EXPECT_NE(at(px, down), kClear);
  EXPECT_FALSE(lever.RayHitTest(true, engine->PickRay, -1, nullptr));
  engine->UpdatePickRay({int(down.x), int(down.y)});
  EXPECT_TRUE(lever.RayHitTest(true, engine->PickRay, 2, nullptr));
}
