// A recording device installed as the engine's device, for tests of the units that draw
// through the engine (camera, models, material colour).
#pragma once
#include <memory>

#include "framework/kx_engine.h"
#include "platform/d3d.h"
#include "platform/device_record.h"

struct RecordingEngine {
  RecordingEngine(uint32_t width = 640, uint32_t height = 480);
  ~RecordingEngine();
  std::unique_ptr<TKXEngine> engine;
  plat::DevicePtr device;
  plat::RecordingDevice* rec = nullptr;
};
