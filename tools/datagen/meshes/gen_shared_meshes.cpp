// The shared wall mesh MESHES\WAND.ZQM: a 900 x 675 wall behind the machine and a floor,
// both mapped to the picture shown on them.
#include "datagen/datagen.h"
#include "datagen/model/modeller.h"

namespace dg {

namespace {

Mesh MakeWallMesh() {
  constexpr float floorY = -125, wallZ = 80, halfWidth = 450, height = 675;
  Mesh mesh;
  MeshObject wall;
  wall.name = "WAND";
  AddQuad(wall, {-halfWidth, floorY + height, wallZ}, {halfWidth, floorY + height, wallZ}, {halfWidth, floorY, wallZ},
          {-halfWidth, floorY, wallZ});
  MeshObject floor;
  floor.name = "FLOOR";
  // Seen from above, "up" toward the wall; it takes the picture's bottom strip.
  AddQuad(floor, {-halfWidth, floorY, wallZ}, {halfWidth, floorY, wallZ}, {halfWidth, floorY, -500},
          {-halfWidth, floorY, -500}, UVRect{0, 0.97f, 1, 1});
  mesh.objects = {wall, floor};
  return mesh;
}

void GenerateSharedMeshes() { EmitMesh("MESHES\\WAND.ZQM", MakeWallMesh(), Req::Required); }

const Register reg("shared meshes", 30, GenerateSharedMeshes);

}  // namespace

}  // namespace dg
