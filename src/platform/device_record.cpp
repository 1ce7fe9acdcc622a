/*
 * Implements a device that succeeds without drawing: the hooks for reset, present, clear and draw
 * return S_OK, with present and draw also bumping a counter. The trace is kept outside this class,
 * which adds the creation line to it and filters its lines for callers.
 */
#include "platform/device_record.h"

#include "platform/d3d_trace.h"

namespace plat {

RecordingDevice::RecordingDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params)
    : Device(window, caps, params, true) {
  AddTraceLine("CreateDevice " + std::to_string(params.BackBufferWidth) + "x" +
               std::to_string(params.BackBufferHeight) + " " + trace::FormatName(params.BackBufferFormat) +
               (params.Windowed ? " windowed" : " fullscreen") + " ms=" + std::to_string(params.MultiSampleType));
}

// Runs before the base destructor, while the object is still a whole RecordingDevice.
RecordingDevice::~RecordingDevice() { DetachAllResources(); }

std::vector<std::string> RecordingDevice::TraceLines(const std::string& prefix) const {
  std::vector<std::string> out;
  // compare stops at the line's end, so a line shorter than prefix does not match; an empty prefix
  // selects every line.
  for (const std::string& l : Trace())
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

Result RecordingDevice::DoReset(const D3DPRESENT_PARAMETERS&) { return S_OK; }

Result RecordingDevice::DoPresent() {
  ++presents_;
  return S_OK;
}

Result RecordingDevice::DoClear(uint32_t, const D3DRECT*, uint32_t, D3DCOLOR, float, uint32_t) { return S_OK; }

Result RecordingDevice::DoDraw(const DrawCall&) {
  ++draws_;
  return S_OK;
}

Result CreateRecordingDevice(HWND window, const D3DCAPS8& caps, const D3DPRESENT_PARAMETERS& params, DevicePtr* out) {
  *out = std::make_shared<RecordingDevice>(window, caps, params);
  return S_OK;
}

}  // namespace plat
