// The asset set of the machines, as files not yet written: the generator emits them into
// DATAS, tests write chosen ones into fixture folders.
#pragma once
#include <string>
#include <vector>

#include "datagen/model/cabinet_layout.h"
#include "datagen/datagen.h"

namespace dg {

struct AssetFile {
  std::string path;  // the game's path, e.g. "TEXTURES\M1REEL3.LOW\SCHEIBEN.ZQG"
  Bytes bytes;       // plain content (Emit enciphers it)
  Req req;
};

// Every texture (both sizes), mesh and picture of one machine.
std::vector<AssetFile> MachineAssetFiles(const cab::Layout& L);
// The shared fallbacks: SPHERE, SPHERE2, RLICHTER, BACK and ROOM in TEXTURES, the pictures
// 000WAL and NEUTRAL in GRAPHICS.
std::vector<AssetFile> SharedAssetFiles();
// The layouts of the machine sources in DataDir()/machines, in list order.
std::vector<cab::Layout> DemoLayouts();

}  // namespace dg
