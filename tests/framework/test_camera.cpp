// The camera on the engine's device, the engine's pick ray and the material colour.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/u_camera.h"
#include "framework/u_helperfunctions.h"
#include "support/model_device.h"

namespace {

// Reads back what the device holds, not what the camera believes it sent, and returns it in the
// matrix type that the tests can compare.
D3DXMATRIX DeviceTransform(plat::Device& d, D3DTRANSFORMSTATETYPE t) {
  D3DMATRIX m;
  d.GetTransform(t, &m);
  return D3DXMATRIX(m);
}

// D3DXMatrixIdentity returns the address of its argument; dereferencing it in the return copies
// the matrix before the local goes away.
D3DXMATRIX Identity() {
  D3DXMATRIX m;
  return *D3DXMatrixIdentity(&m);
}

// Gives each test a recording engine and an empty global Camera. The engine is a member, so it
// exists before SetUp and outlives TearDown, and a camera is deleted while its device is still
// there.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delete Camera;
    Camera = nullptr;
  }
  void TearDown() override {
    delete Camera;
    Camera = nullptr;
  }
  RecordingEngine env{800, 600};
};

}  // namespace

TEST_F(CameraTest, CreateKeepsTheViewAndSetsOnlyTheProjection) {
  TCamera c;
  EXPECT_EQ(c.Eye, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(c.Target, D3DXVECTOR3(0, 0, 1));
  EXPECT_EQ(c.Up, D3DXVECTOR3(0, 1, 0));
  EXPECT_FLOAT_EQ(c.Fov, 0.7853982f);
  EXPECT_FLOAT_EQ(c.Aspect, 1.2566371f);
  EXPECT_EQ(c.NearZ, 1.0f);
  EXPECT_EQ(c.FarZ, 1000.0f);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&c.View));  // looking along +z from the origin
  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, 0.7853982f, 1.2566371f, 1, 1000);
  // The same function with the same inputs gives the same bits, so exact comparison is sound.
  EXPECT_EQ(c.Projection, p);
  EXPECT_EQ(DeviceTransform(*env.device, D3DTS_PROJECTION), p);
  EXPECT_EQ(env.rec->TraceLines("SetTransform PROJECTION").size(), 1u);
  EXPECT_EQ(env.rec->TraceLines("SetTransform VIEW").size(), 0u);
}

TEST_F(CameraTest, EyeAndProjectionReachTheDeviceOnlyWhenApplied) {
  TCamera c;
  c.Eye = D3DXVECTOR3(0, 10, -200);
  c.Target = D3DXVECTOR3(0, 10, 0);
  // Eye and Target are plain fields; until ApplyView runs, both View and the device keep the old
  // matrix.
  EXPECT_TRUE(D3DXMatrixIsIdentity(&c.View));
  EXPECT_EQ(DeviceTransform(*env.device, D3DTS_VIEW), Identity());
  c.ApplyView();
  D3DXMATRIX v;
  D3DXMatrixLookAtLH(&v, &c.Eye, &c.Target, &c.Up);
  EXPECT_EQ(c.View, v);
  EXPECT_EQ(DeviceTransform(*env.device, D3DTS_VIEW), v);

  c.SetProjection(c.Fov, 4.0f / 3, 30, 1700);
  EXPECT_EQ(c.NearZ, 30.0f);
  EXPECT_EQ(c.FarZ, 1700.0f);
  EXPECT_EQ(c.Aspect, 4.0f / 3);
  EXPECT_EQ(DeviceTransform(*env.device, D3DTS_PROJECTION), c.Projection);
  // Geometry nearer than 30 to the eye lands before the near plane (depth below 0).
  const D3DXMATRIX vp = c.View * c.Projection;
  // The eye is at z = -200 and the near plane 30 in front of it, at z = -170. The points at -171
  // and -169 are 29 and 31 away, one on each side.
  D3DXVECTOR3 near29(0, 10, -171), near31(0, 10, -169), out;
  EXPECT_LT(D3DXVec3TransformCoord(&out, &near29, &vp)->z, 0.0f);
  EXPECT_GT(D3DXVec3TransformCoord(&out, &near31, &vp)->z, 0.0f);
}

TEST_F(CameraTest, EngineCreatesTheCameraAndPutsItBackAfterAReset) {
  ASSERT_EQ(env.engine->DoDeviceCreated(), plat::S_OK);
  ASSERT_NE(Camera, nullptr);
  Camera->Eye = D3DXVECTOR3(5, 5, -50);
  Camera->ApplyView();
  // These values differ from those a new camera starts with, so a reset that only restored the
  // defaults would be noticed.
  Camera->SetProjection(Camera->Fov, 1.5f, 30, 1700);
  const D3DXMATRIX view = Camera->View, proj = Camera->Projection;
  D3DXMATRIX junk;
  // Overwrites both transforms on the device, so they can match again only if the reset sends the
  // camera's matrices once more.
  D3DXMatrixScaling(&junk, 3, 3, 3);
  env.device->SetTransform(D3DTS_VIEW, &junk);
  env.device->SetTransform(D3DTS_PROJECTION, &junk);
  ASSERT_EQ(env.engine->DoDeviceReset(), plat::S_OK);
  EXPECT_EQ(DeviceTransform(*env.device, D3DTS_VIEW), view);
  EXPECT_EQ(DeviceTransform(*env.device, D3DTS_PROJECTION), proj);
  EXPECT_EQ(Camera->Eye, D3DXVECTOR3(5, 5, -50));
}

TEST_F(CameraTest, EnginePickRayFollowsTheCameraWhileActive) {
  Camera = new TCamera;
  Camera->Eye = D3DXVECTOR3(30, 40, -250);
  Camera->Target = D3DXVECTOR3(0, 10, 0);
  Camera->ApplyView();
  Camera->SetProjection(Camera->Fov, 800.0f / 600, 30, 1700);
  // Recognisable values, to show that an inactive engine leaves the ray untouched.
  const TPickRay before{{1, 2, 3}, {4, 5, 6}};
  env.engine->PickRay = before;
  env.engine->Active = 0;
  env.engine->UpdatePickRay({400, 300});
  EXPECT_EQ(env.engine->PickRay.Origin, before.Origin);
  EXPECT_EQ(env.engine->PickRay.Direction, before.Direction);
  env.engine->Active = 1;
  // The middle of the 800 x 600 picture, where the ray has no sideways part. It must start at the
  // eye itself, not on the near plane.
  env.engine->UpdatePickRay({400, 300});
  const TPickRay& r = env.engine->PickRay;
  EXPECT_NEAR(r.Origin.x, 30, 1e-3f);
  EXPECT_NEAR(r.Origin.y, 40, 1e-3f);
  EXPECT_NEAR(r.Origin.z, -250, 1e-3f);
  // Along the view direction: the third row of the inverse view matrix.
  D3DXMATRIX inv;
  D3DXMatrixInverse(&inv, nullptr, &Camera->View);
  // The rows of the inverse view matrix have length 1, so this also requires a direction of unit
  // length.
  EXPECT_NEAR(r.Direction.x, inv._31, 1e-5f);
  EXPECT_NEAR(r.Direction.y, inv._32, 1e-5f);
  EXPECT_NEAR(r.Direction.z, inv._33, 1e-5f);
}

TEST(MaterialColor, SetsDiffuseAndAmbientAndKeepsTheRest) {
  // SetMaterialColor is given no engine, so this one has to exist before the call.
  RecordingEngine env;
  env.engine->Material.Specular = D3DCOLORVALUE{0.1f, 0.2f, 0.3f, 0.4f};
  env.engine->Material.Power = 7;
  // 51 / 255 is 0.2, and 0x180 keeps 0x80, which is 128.
  SetMaterialColor(255, 51, 0, 0x180);  // only the low byte of alpha counts
  const D3DMATERIAL8& m = env.engine->Material;
  EXPECT_FLOAT_EQ(m.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(m.Diffuse.g, 0.2f);
  EXPECT_FLOAT_EQ(m.Diffuse.b, 0.0f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 128.0f / 255);
  EXPECT_FLOAT_EQ(m.Ambient.g, 0.2f);
  EXPECT_FLOAT_EQ(m.Ambient.a, 128.0f / 255);
  EXPECT_FLOAT_EQ(m.Specular.b, 0.3f);
  EXPECT_EQ(m.Power, 7.0f);
  D3DMATERIAL8 onDevice{};
  env.device->GetMaterial(&onDevice);
  // Comparing the whole structure shows that the kept specular and power values were sent to the
  // device together with the new colours.
  EXPECT_EQ(std::memcmp(&onDevice, &m, sizeof m), 0);
  EXPECT_EQ(ZeroColor.r + ZeroColor.g + ZeroColor.b + ZeroColor.a, 0.0f);
  const D3DCOLORVALUE c = ColorValue(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(c.a, 0.4f);
}
