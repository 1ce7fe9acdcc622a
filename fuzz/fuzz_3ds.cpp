// libFuzzer target for the 3DS reader and the model built from it: any bytes must give
// True or False without a read outside the data, every count must agree with its array,
// and a model that loads must build, animate, pick and draw on the recording device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/kx_engine.h"
#include "framework/u_kx3dsloader.h"
#include "framework/u_kxmodel.h"
#include "platform/d3d.h"
#include "platform/device_record.h"

namespace {

TKXEngine& FuzzEngine() {
  static TKXEngine* engine = [] {
    D3DPRESENT_PARAMETERS p = plat::WindowedPresentParams(64, 64);
    auto* e = new TKXEngine;
    plat::CreateRecordingDevice(nullptr, plat::StandardCaps(), p, &e->Device);
    Engine = e;
    return e;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  {
    T3DModel model;
    T3DSLoader reader;
    reader.LoadModel(model, "", &bytes);
    if (size_t(model.ObjectCount) != model.Objects.size() || size_t(model.MaterialCount) != model.Materials.size())
      std::abort();
    for (const auto& o : model.Objects) {
      if (size_t(o.VertexCount) != o.Vertices.size() || size_t(o.FaceCount) != o.Faces.size() ||
          size_t(o.TexCoordCount) != o.TexCoords.size() || o.PositionKeyCount != o.PositionKeys.size() ||
          o.RotationKeyCount != o.RotationKeys.size() || o.ScaleKeyCount != o.ScaleKeys.size() ||
          o.Name.size() > 254)
        std::abort();
    }
  }
  TKXEngine& engine = FuzzEngine();
  engine.Device->ClearTrace();
  TKXModel m;
  if (plat::Succeeded(m.LoadFromStream(bytes, size % 2 == 1))) {
    m.SetFrame(size % 2 ? 37.5f : -12.0f);
    D3DXMATRIX id;
    m.SetMatrix(*D3DXMatrixIdentity(&id));
    TRayHit hit;
    const TPickRay ray{{0, 0, -1000}, {0.001f, 0.002f, 1}};
    m.RayHitTest(true, ray, -1, &hit);
    m.RayHitTest(false, ray, -1, nullptr);
    m.RayHitTest(false, ray, m.ObjectCount - 1, nullptr);
    m.Render(false, true, true);
  }
  engine.Device->ClearTrace();
  return 0;
}
