// The mesh modeller of the machine cabinets: every mesh of a machine's MESHES folder,
// built from its cabinet layout (the body around the glass, reels, discs and rollers of
// the derived sizes, buttons and lamps of their atlas cells' proportions, the lever and
// coins with their keyframes, the Extra parts).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "datagen/model/cabinet_layout.h"
#include "datagen/model/mesh3ds.h"

namespace dg {

// The meshes a machine ships, by file name ("AUTOMAT", "ElDM", "Extra0"; the file is
// MESHES\<m>\<name>.ZQM). Which of the flagged and optional meshes are there follows the
// layout's asset choices.
std::vector<std::pair<std::string, Mesh>> MachineMeshes(const cab::Layout& L);

// One mesh by name (as above); throws std::runtime_error for a name the family lacks.
Mesh MachineMesh(const cab::Layout& L, const std::string& name);

}  // namespace dg
