/*
 * Computes the view and projection matrices from the camera's fields and passes them to the
 * engine's device if there is one; a change to Eye, Target or Up takes effect only with the next
 * ApplyView.
 */
#include "framework/u_camera.h"

#include "framework/kx_engine.h"
#include "platform/d3d.h"

namespace {

// The engine's device, or null before it exists (the matrices are still kept).
plat::Device* EngineDevice() { return Engine && Engine->Device ? Engine->Device.get() : nullptr; }

}  // namespace

TCamera::TCamera() {
  // The view is only computed here; the device gets it with ApplyView.
  D3DXMatrixLookAtLH(&View, &Eye, &Target, &Up);
  ApplyProjection();
}

void TCamera::ApplyView() {
  D3DXMatrixLookAtLH(&View, &Eye, &Target, &Up);
  if (plat::Device* d = EngineDevice()) d->SetTransform(D3DTS_VIEW, &View);
}

void TCamera::ApplyProjection() {
  D3DXMatrixPerspectiveFovLH(&Projection, Fov, Aspect, NearZ, FarZ);
  if (plat::Device* d = EngineDevice()) d->SetTransform(D3DTS_PROJECTION, &Projection);
}

void TCamera::SetProjection(float NewFov, float NewAspect, float NewNearZ, float NewFarZ) {
  Fov = NewFov;
  Aspect = NewAspect;
  NearZ = NewNearZ;
  FarZ = NewFarZ;
  ApplyProjection();
}
