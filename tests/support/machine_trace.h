// Test helpers for the machine drawing: a recording engine whose machine texture and model
// slots are filled with named test textures and models, and the device trace of a draw
// condensed into readable events and draw records.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "datagen/model/mesh3ds.h"
#include "framework/u_kxmodel.h"
#include "platform/dx_math.h"
#include "support/model_device.h"

namespace kktest {

class MachineScene {
 public:
  // Every model slot holds a small box model named after its slot (the reel-machine file),
  // the Extra meshes Extra0..4; every texture slot, the Extra texture and the shown
  // picture hold a 1 x 1 texture named after them. The shared game state starts cleared.
  MachineScene();
  ~MachineScene();
  MachineScene(const MachineScene&) = delete;
  MachineScene& operator=(const MachineScene&) = delete;

  // Replaces the model of a slot by the mesh, named in the events.
  void Put(TKXModel*& slot, const std::string& name, const dg::Mesh& mesh);

  // The trace since the last Clear as events:
  //   "T0:<texture>", "T1:<texture>"   a texture bound (only the named ones)
  //   "L:full", "L:grey", "L:scene"     light 0 set up, told by diffuse, ambient and direction
  //                                     (scene: SceneLight as the scene sets it; else "L:other")
  // With frameStart, also the state a frame sets before its first draw:
  //   "M:r,g,b,a"                       a material set (its diffuse colour)
  //   "W:identity"                      the world matrix set to the identity
  //   "lighting"                        lighting switched on
  //   "ttf:COUNT2", "ttf:DISABLE"       stage-0 texture transform flags
  //   "sphere:on", "sphere:off"         stage 1 switched to the sphere map and off
  //   "C:su,sv,ou,ov"                   stage-0 atlas cell (4 decimals)
  //   "D:<model>"                       a draw of a named model
  std::vector<std::string> Events(bool frameStart = false) const;

  struct Draw {
    std::string model;
    D3DXMATRIX world;  // the world transform of the draw
    float cell[4];     // the atlas cell in force (su, sv, ou, ov)
    bool alpha;        // drawn with alpha blending
  };
  std::vector<Draw> Draws(const std::string& model = "") const;
  void Clear();

  // The scene light the fixture sets (ambient 0.3): what "L:scene" stands for.
  static void SetSceneLight();

  RecordingEngine rec;

 private:
  std::map<uint32_t, std::string> vbNames_, texNames_;
  std::vector<TKXModel**> owned_;
};

// A box mesh of one object from min to max.
dg::Mesh BoxMesh(const D3DXVECTOR3& min, const D3DXVECTOR3& max);

}  // namespace kktest
