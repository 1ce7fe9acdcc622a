// libFuzzer target for the 3DS reader: any bytes must give True or False without a read
// outside the data, and every count must agree with its array afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/u_kx3dsloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  T3DModel model;
  T3DSLoader reader;
  reader.LoadModel(model, "", &bytes);
  if (size_t(model.ObjectCount) != model.Objects.size() || size_t(model.MaterialCount) != model.Materials.size())
    std::abort();
  for (const auto& o : model.Objects) {
    if (size_t(o.VertexCount) != o.Vertices.size() || size_t(o.FaceCount) != o.Faces.size() ||
        size_t(o.TexCoordCount) != o.TexCoords.size() || o.PositionKeyCount != o.PositionKeys.size() ||
        o.RotationKeyCount != o.RotationKeys.size() || o.ScaleKeyCount != o.ScaleKeys.size() || o.Name.size() > 254)
      std::abort();
  }
  return 0;
}
