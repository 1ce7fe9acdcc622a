/*
 * Installs an engine with a recording device as the global Engine for the object's lifetime; rec
 * is a plain view of the device that device keeps alive.
 */
#include "support/model_device.h"

RecordingEngine::RecordingEngine(uint32_t width, uint32_t height) {
  D3DPRESENT_PARAMETERS p = plat::WindowedPresentParams(width, height);
  plat::CreateRecordingDevice(nullptr, plat::StandardCaps(), p, &device);
  rec = dynamic_cast<plat::RecordingDevice*>(device.get());
  engine = std::make_unique<TKXEngine>();
  engine->Device = device;
  engine->BackBufferDesc.Width = width;
  engine->BackBufferDesc.Height = height;
  Engine = engine.get();
}

RecordingEngine::~RecordingEngine() {
  // Cleared first, so the global does not outlive the engine.
  Engine = nullptr;
  engine.reset();
}
