/*
 * Implements the single-precision vector, quaternion and matrix arithmetic declared in the header,
 * as free functions that keep no state. Each function finishes its result before assigning it to
 * out, so out may point at one of the inputs. The larger operations build on the small ones:
 * lengths on the dot product, the axis rotation and the view matrix on normalisation, and the
 * matrix operator on D3DXMatrixMultiply. Apart from the optional determinant, pointers are used
 * without a null test.
 */
#include "platform/dx_math.h"

#include <cmath>

// Passes this as the left factor, so the order of application is that of D3DXMatrixMultiply.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &b);
  return r;
}

// Compares exactly, with no tolerance: matrices that differ by one rounding step are unequal, and
// a NaN element makes a matrix unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const {
  for (int i = 0; i < 16; ++i)
    if (data()[i] != b.data()[i]) return false;
  return true;
}

// ---------------------------------------------------------------- vectors

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The components are computed into r first, since writing x straight to out would spoil y and z
// when out is a or b. The order of a and b sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0,
// 1), swapped it gives (0, 0, -1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  const D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return D3DXVec3Dot(v, v); }
float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

// Only a length of exactly 0 takes the special branch, which avoids 0 / 0. D3DXMatrixLookAtLH
// normalises in place, with out and v the same vector.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float len = D3DXVec3Length(v);
  if (len == 0.0f) {
    *out = D3DXVECTOR3(0, 0, 0);
  } else {
    *out = D3DXVECTOR3(v->x / len, v->y / len, v->z / len);
  }
  return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a + *b;
  return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = *a - *b;
  return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
  *out = *v * s;
  return out;
}

// Going from 2 to 10, s = 0.25 gives 2 + 0.25 * 8 = 4, while s = 1.5 extrapolates to 14.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
  *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
  return out;
}

// The weights are 1 - f - g for v1, f for v2 and g for v3. The point lies inside the triangle
// while f and g are at least 0 and their sum is at most 1; (0, 0) gives v1 and (1, 0) gives v2.
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                 const D3DXVECTOR3* v3, float f, float g) {
  *out = D3DXVECTOR3(v1->x + f * (v2->x - v1->x) + g * (v3->x - v1->x),
                     v1->y + f * (v2->y - v1->y) + g * (v3->y - v1->y),
                     v1->z + f * (v2->z - v1->z) + g * (v3->z - v1->z));
  return out;
}

// For translations, rotations and scalings w is 1 and the division changes nothing. With a matrix
// from D3DXMatrixPerspectiveFovLH w is the view-space z, so the division makes the perspective.
// The caller must keep w away from 0.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  *out = D3DXVECTOR3(x / w, y / w, z / w);
  return out;
}

// The result is not renormalised: a scaling by 2 doubles the length of the direction.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  *out = D3DXVECTOR3(v->x * m->_11 + v->y * m->_21 + v->z * m->_31, v->x * m->_12 + v->y * m->_22 + v->z * m->_32,
                     v->x * m->_13 + v->y * m->_23 + v->z * m->_33);
  return out;
}

// ---------------------------------------------------------------- quaternions

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0, 0, 0, 1);
  return out;
}

// For two unit quaternions this is the cosine of the angle between them as 4-D vectors, which
// D3DXQuaternionSlerp relies on.
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// A zero quaternion stays (0, 0, 0, 0) and does not become the identity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  const float len = std::sqrt(D3DXQuaternionDot(q, q));
  if (len == 0.0f) {
    *out = D3DXQUATERNION(0, 0, 0, 0);
  } else {
    *out = D3DXQUATERNION(q->x / len, q->y / len, q->z / len, q->w / len);
  }
  return out;
}

// A quaternion holds the half angle: 90 degrees about z gives about (0, 0, 0.707, 0.707). With a
// zero axis the vector part is 0 and w is still cos(angle / 2), so the result is in general not a
// unit quaternion.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* v, float angle) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, v);
  const float s = std::sin(angle / 2), c = std::cos(angle / 2);
  *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, c);
  return out;
}

// The operands are swapped so that the order agrees with the matrices: for unit quaternions the
// matrix of this product is the matrix of q1 times the matrix of q2.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
  // Hamilton product a b with a = q2, b = q1.
  const D3DXQUATERNION a = *q2, b = *q1;
  *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  return out;
}

// Blends the inputs with weights s0 and s1 taken from the angle between them. Both are expected to
// be unit quaternions, as nothing is normalised here.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t) {
  float cosom = D3DXQuaternionDot(q1, q2);
  float sign = 1.0f;
  // q and -q are the same rotation. A negative dot product means that -q2 is nearer to q1, so the
  // blend goes towards -q2 and takes the shorter arc.
  if (cosom < 0.0f) {
    cosom = -cosom;
    sign = -1.0f;
  }
  float s0, s1;
  if (1.0f - cosom > 1e-6f) {
    const float omega = std::acos(cosom > 1.0f ? 1.0f : cosom);
    const float sinom = std::sin(omega);
    // For omega = 60 degrees and t = 0.5 both weights are sin 30 / sin 60, about 0.577. They add
    // up to more than 1, which keeps the result at unit length.
    s0 = std::sin((1.0f - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  } else {
    // Nearly the same rotation: linear interpolation is exact enough and avoids 0 / 0.
    s0 = 1.0f - t;
    s1 = t;
  }
  // The sign goes on the weight, not on q2 itself; after a flip t = 1 therefore yields -q2, the
  // same rotation as q2.
  s1 *= sign;
  *out = D3DXQUATERNION(s0 * q1->x + s1 * q2->x, s0 * q1->y + s1 * q2->y, s0 * q1->z + s1 * q2->z,
                        s0 * q1->w + s1 * q2->w);
  return out;
}

// ---------------------------------------------------------------- matrices

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// The test is exact, so a matrix multiplied by its computed inverse may fail it through rounding.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX i;
  D3DXMatrixIdentity(&i);
  return *m == i;
}

// The sum is collected in r because the elements of a and b are read again for later entries.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r(i, j) = (*a)(i, 0) * (*b)(0, j) + (*a)(i, 1) * (*b)(1, j) + (*a)(i, 2) * (*b)(2, j) + (*a)(i, 3) * (*b)(3, j);
  *out = r;
  return out;
}

// The inverse is the transposed cofactor matrix divided by the determinant. For a scaling by (2,
// 4, 5), s0 = 8 and c5 = 5 give det = 40, and b[0] = 4 * 5 / 40 = 0.5.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  // Cofactor expansion through the 2x2 minors of the upper and lower row pairs.
  const float* a = m->data();
  // s0 to s5 are the minors of rows 0 and 1 for the column pairs 01, 02, 03, 12, 13 and 23;
  // element (row, column) is a[4 * row + column].
  const float s0 = a[0] * a[5] - a[4] * a[1];
  const float s1 = a[0] * a[6] - a[4] * a[2];
  const float s2 = a[0] * a[7] - a[4] * a[3];
  const float s3 = a[1] * a[6] - a[5] * a[2];
  const float s4 = a[1] * a[7] - a[5] * a[3];
  const float s5 = a[2] * a[7] - a[6] * a[3];
  // c0 to c5 are the same column pairs taken from rows 2 and 3. s(i) and c(5 - i) together cover
  // all four columns, which is why the determinant pairs them so.
  const float c5 = a[10] * a[15] - a[14] * a[11];
  const float c4 = a[9] * a[15] - a[13] * a[11];
  const float c3 = a[9] * a[14] - a[13] * a[10];
  const float c2 = a[8] * a[15] - a[12] * a[11];
  const float c1 = a[8] * a[14] - a[12] * a[10];
  const float c0 = a[8] * a[13] - a[12] * a[9];
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Stored before the singularity test, so the caller receives the value even when the function
  // returns nullptr.
  if (determinant) *determinant = det;
  // Only an exact 0, an overflow or a NaN is refused; a nearly singular matrix still yields an
  // inverse, with very large elements.
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  const float inv = 1.0f / det;
  D3DXMATRIX r;
  float* b = r.data();
  // Columns 0 and 1 of the result use the c minors, columns 2 and 3 the s minors.
  b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
  b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
  b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
  b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;
  b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
  b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
  b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
  b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;
  b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
  b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
  b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
  b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;
  b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
  b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
  b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
  b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
  *out = r;
  return out;
}

// The offset sits in the fourth row because points are row vectors; D3DXVec3TransformNormal never
// reads that row.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +z towards +x, hence the minus sign in the first row.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +x towards +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Expects a unit quaternion; another length distorts the matrix. For (0, 0, 0.707, 0.707) the
// first row becomes (0, 1, 0), the same as D3DXMatrixRotationZ at 90 degrees.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                    0, 0, 0, 1);
  return out;
}

// The camera axes form the columns, and the last row moves the eye to the origin. With eye (0, 0,
// -5), at (0, 0, 0) and up (0, 1, 0) the axes are the world axes and the last row is (0, 0, 5), so
// the target lies at depth 5. The eye must differ from at, and up must not be parallel to the view
// direction, or xaxis becomes zero.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 zaxis, xaxis, yaxis, d = *at - *eye;
  D3DXVec3Normalize(&zaxis, &d);
  // The order up, zaxis makes xaxis point right in a left-handed system; swapping the operands
  // would mirror the picture.
  D3DXVec3Cross(&xaxis, up, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  // Needs no normalising: zaxis and xaxis are already perpendicular unit vectors.
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0, xaxis.y, yaxis.y, zaxis.y, 0, xaxis.z, yaxis.z, zaxis.z, 0,
                    -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye), -D3DXVec3Dot(&zaxis, eye), 1);
  return out;
}

// The 1 in the third row copies view z into w for the later division. With zn = 1 and zf = 5, q is
// 1.25: z = 1 gives (1.25 - 1.25) / 1 = 0 and z = 5 gives (6.25 - 1.25) / 5 = 1. zn and zf must
// differ, and aspect is width over height.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  const float yscale = 1.0f / std::tan(fovy / 2);
  const float xscale = yscale / aspect;
  const float q = zf / (zf - zn);
  *out = D3DXMATRIX(xscale, 0, 0, 0, 0, yscale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return out;
}
