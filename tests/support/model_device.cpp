#include "support/model_device.h"

RecordingEngine::RecordingEngine(uint32_t width, uint32_t height) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = 1;
  p.EnableAutoDepthStencil = 1;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  plat::CreateRecordingDevice(nullptr, plat::StandardCaps(), p, &device);
  rec = dynamic_cast<plat::RecordingDevice*>(device.get());
  engine = std::make_unique<TKXEngine>();
  engine->Device = device;
  engine->BackBufferDesc.Width = width;
  engine->BackBufferDesc.Height = height;
  Engine = engine.get();
}

RecordingEngine::~RecordingEngine() {
  Engine = nullptr;
  engine.reset();
}
