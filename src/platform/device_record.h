// The recording device: no GL and no pixels. It keeps the full state shadow and writes
// every state change, resource creation, lock and draw as one line of its trace, e.g.
//   SetRenderState LIGHTING 0
//   SetTextureStageState 0 TEXTURETRANSFORMFLAGS COUNT2
//   SetTransform TEXTURE0 0.25 0 0 0 | 0 0.5 0 0 | 0.1 0.2 1 0 | 0 0 0 1
//   SetTexture 0 tex#3
//   DrawIndexedPrimitive TRIANGLELIST 0 24 0 12
// so tests check draw order, atlas cells and states without a display.
#pragma once
#include "platform/d3d.h"

namespace plat {

class RecordingDevice : public Device {
 public:
  RecordingDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params);
  ~RecordingDevice() override;

  int DrawCount() const { return draws_; }
  int PresentCount() const { return presents_; }
  // The trace lines that start with prefix, in order.
  std::vector<std::string> TraceLines(const std::string& prefix) const;

 protected:
  Result DoReset(const D3DPRESENT_PARAMETERS& params) override;
  Result DoPresent() override;
  Result DoClear(uint32_t count, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z,
                 uint32_t stencil) override;
  Result DoDraw(const DrawCall& call) override;

 private:
  int draws_ = 0;
  int presents_ = 0;
};

Result CreateRecordingDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, DevicePtr* out);

}  // namespace plat
