// Generator module: the asset set of every demo machine (its textures at full size and in
// the ".LOW" folder at half size, its meshes, its picture) and the shared fallback
// textures. Each machine is painted and modelled on its own thread; the files are then
// emitted in a fixed order, so the output is the same on every run.
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "datagen/model/cabinet_layout.h"
#include "datagen/datagen.h"
#include "datagen/pictures/gen_graphics_machines.h"
#include "datagen/gen_machine_assets.h"
#include "datagen/meshes/gen_machine_meshes.h"
#include "datagen/pictures/gen_machine_textures.h"
#include "datagen/machines/machine_source.h"
#include "datagen/paint/png_writer.h"

namespace dg {

namespace {

using cab::Ship;

const char* Ext(Ship s) { return s == Ship::Zqp ? ".ZQP" : ".ZQG"; }

void AddPicture(std::vector<AssetFile>& out, const std::string& path, const Canvas& c, Req req) {
  out.push_back({path, EncodePng(c, PngKindFor(path)), req});
}

// A texture of the machine's folder, in both sizes.
void AddTexture(std::vector<AssetFile>& out, const cab::Layout& L, const std::string& name, const Canvas& c, Req req) {
  AddPicture(out, "TEXTURES\\" + L.name + "\\" + name, c, req);
  AddPicture(out, "TEXTURES\\" + L.name + ".LOW\\" + name, c.HalfSize(), req);
}

}  // namespace

std::vector<AssetFile> MachineAssetFiles(const cab::Layout& L) {
  std::vector<AssetFile> out;
  const cab::Assets& A = L.assets;
  // Textures, in the order the loader takes them.
  if (A.sphere != Ship::None) AddTexture(out, L, "SPHERE.ZQG", PaintSphereMap(0, 60 + L.index), Req::Optional);
  if (L.reel && A.sphere2 != Ship::None)
    AddTexture(out, L, "SPHERE2.ZQG", PaintSphereMap(1, 80 + L.index), Req::Optional);
  AddTexture(out, L, "SCHEIBEN.ZQG", PaintReelStrips(L), Req::Required);
  // Files the loader reads without a test are required: so is the ".ZQG" that stands in for one.
  AddTexture(out, L, std::string("GLAS") + Ext(A.glas), PaintGlass(L), Req::Required);
  AddTexture(out, L, std::string("LICHTER") + Ext(A.lichter), PaintLights(L), L.reel ? Req::Optional : Req::Required);
  if (A.rlichter != Ship::None) AddTexture(out, L, std::string("RLICHTER") + Ext(A.rlichter), PaintRiskLights(&L), Req::Optional);
  if (!L.reel && A.riskRow != Ship::None)
    AddTexture(out, L, std::string("RLichtRn") + Ext(A.riskRow), PaintRiskRowLights(L), Req::Optional);
  if (A.back != Ship::None) AddTexture(out, L, std::string("BACK") + Ext(A.back), PaintBackWall(&L), Req::Optional);
  if (L.reel && A.room != Ship::None) AddTexture(out, L, "ROOM.ZQG", PaintRoom(&L), Req::Optional);
  if (!L.reel && L.extraEnabled && L.extraTextureCount > 0 && A.extra0 != Ship::None)
    AddTexture(out, L, std::string("Extra0") + Ext(A.extra0), PaintExtraTexture(L), Req::Required);
  // Meshes.
  for (const auto& [name, mesh] : MachineMeshes(L)) {
    const bool required = name.compare(0, 5, "Extra") == 0;
    out.push_back({"MESHES\\" + L.name + "\\" + name + ".ZQM", Write3DS(mesh), required ? Req::Required : Req::Optional});
  }
  // The machine's picture.
  if (A.picture) AddPicture(out, "GRAPHICS\\" + L.name + ".ZQG", PaintMachinePicture(L), Req::Optional);
  return out;
}

std::vector<AssetFile> SharedAssetFiles() {
  std::vector<AssetFile> out;
  AddPicture(out, "TEXTURES\\SPHERE.ZQG", PaintSphereMap(0, 11), Req::Optional);
  AddPicture(out, "TEXTURES\\SPHERE2.ZQG", PaintSphereMap(1, 12), Req::Optional);
  AddPicture(out, "TEXTURES\\RLICHTER.ZQG", PaintRiskLights(nullptr), Req::Required);
  AddPicture(out, "TEXTURES\\BACK.ZQG", PaintBackWall(nullptr), Req::Required);
  AddPicture(out, "TEXTURES\\ROOM.ZQG", PaintRoom(nullptr), Req::Required);
  AddPicture(out, "GRAPHICS\\000WAL.ZQG", PaintFallbackWallpaper(), Req::Optional);
  AddPicture(out, "GRAPHICS\\NEUTRAL.ZQG", PaintNeutralPicture(), Req::Optional);
  return out;
}

std::vector<cab::Layout> DemoLayouts() {
  std::vector<cab::Layout> layouts;
  const auto sources = machine::LoadAll(DataDir() + "/machines");
  for (size_t i = 0; i < sources.size(); ++i) layouts.push_back(cab::MakeLayout(sources[i], static_cast<int>(i)));
  return layouts;
}

namespace {

void GenerateMachineAssets() {
  const std::vector<cab::Layout> layouts = DemoLayouts();
  std::vector<std::vector<AssetFile>> files(layouts.size() + 1);
  std::vector<std::exception_ptr> errors(layouts.size() + 1);
  std::vector<std::thread> workers;
  for (size_t i = 0; i <= layouts.size(); ++i)
    workers.emplace_back([&, i] {
      try {
        files[i] = i < layouts.size() ? MachineAssetFiles(layouts[i]) : SharedAssetFiles();
      } catch (...) {
        errors[i] = std::current_exception();
      }
    });
  for (auto& w : workers) w.join();
  for (const auto& e : errors)
    if (e) std::rethrow_exception(e);
  for (const auto& set : files)
    for (const auto& f : set) Emit(f.path, f.bytes, f.req);
}

const Register reg("machine assets", 60, GenerateMachineAssets);

}  // namespace

}  // namespace dg
