// The camera of the one 3D view: eye point, look-at point and projection parameters,
// turned into the view and projection transforms of the engine's device.
#pragma once
#include "platform/dx_math.h"

class TCamera {
 public:
  // Start values, both matrices; the projection also goes to the device.
  TCamera();

  // View := look-at of Eye, Target and Up; the device's view transform := View.
  void ApplyView();
  // Projection := perspective of Fov, Aspect, NearZ and FarZ; the device's projection := Projection.
  void ApplyProjection();
  // Stores the four values, then as ApplyProjection.
  void SetProjection(float Fov, float Aspect, float NearZ, float FarZ);

  D3DXVECTOR3 Eye{0, 0, 0};
  D3DXVECTOR3 Target{0, 0, 1};
  D3DXVECTOR3 Up{0, 1, 0};
  D3DXMATRIX View;
  D3DXMATRIX Projection;
  float Fov = 0.7853982f;
  float Aspect = 1.2566371f;
  float NearZ = 1.0f;
  float FarZ = 1000.0f;
};

// The one camera, created by the engine with its device and never freed.
inline TCamera* Camera = nullptr;
