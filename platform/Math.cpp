// Arithmetic of Math.h. Formulas follow the row-vector convention: a matrix
// row is the image of a basis vector, so composition reads left to right.
#include "platform/Math.h"

#include <cmath>
#include <cstring>

namespace platform {

Matrix Matrix::Identity() {
    Matrix r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Matrix Matrix::operator*(const Matrix& o) const { return MatrixMultiply(*this, o); }

// Each byte is scaled to 0..1 and passed as red, green, blue, then alpha. For example, 0x80FF0000
// gives r 1, g 0, b 0 and a about 0.502.
ColorValue ColorFromArgb(uint32_t argb) {
    const float k = 1.0f / 255.0f;
    return ColorValue(((argb >> 16) & 0xFF) * k, ((argb >> 8) & 0xFF) * k, (argb & 0xFF) * k,
                      ((argb >> 24) & 0xFF) * k);
}

// !(v > 0) also sends NaN to 0. Otherwise values round half up: 0.502 * 255 = 128.01, plus 0.5,
// truncates to 128. That lets a byte from ColorFromArgb come back unchanged.
static uint32_t Channel(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

uint32_t ArgbFromColor(const ColorValue& c) {
    return ColorArgb(Channel(c.a), Channel(c.r), Channel(c.g), Channel(c.b));
}

// A zero-length vector returns Vec3{} instead of dividing by zero.
Vec3 Vec3Normalize(const Vec3& v) {
    float len = Vec3Length(v);
    if (len == 0.0f) return {};
    return v * (1.0f / len);
}
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// Row vector times matrix: component j is the sum of v_i * m[i][j]. Row 3 therefore acts only
// through w, which is how translation enters.
Vec4 Vec4Transform(const Vec4& v, const Matrix& m) {
    Vec4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}
// With w = 1, row 3's translation applies, as it should for a point.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m) { return Vec4Transform(Vec4(v.x, v.y, v.z, 1.0f), m); }
// The result is divided by w to come back to 3D. A w of 0 leaves x, y and z undivided instead of
// dividing by zero.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
    Vec4 r = Vec3Transform(v, m);
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}
// With w = 0, row 3 drops out, so directions are rotated and scaled but never moved.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
    Vec4 r = Vec4Transform(Vec4(v.x, v.y, v.z, 0.0f), m);
    return {r.x, r.y, r.z};
}

// With row vectors, world is applied first. Clip x from -1 to 1 spans the viewport's width. y is
// flipped, so clip y = 1 lands at vp.y. z from 0 to 1 spans minZ to maxZ. For example, clip (0, 0,
// 0.5) in a 640 x 480 viewport at 0,0 with depth 0..1 gives (320, 240, 0.5).
Vec3 Vec3Project(const Vec3& v, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world) {
    Vec3 c = Vec3TransformCoord(v, world * view * proj);
    return {vp.x + (1.0f + c.x) * vp.width * 0.5f, vp.y + (1.0f - c.y) * vp.height * 0.5f,
            vp.minZ + c.z * (vp.maxZ - vp.minZ)};
}

// Undoes Vec3Project's mapping, then applies the inverse of the combined matrix. A singular matrix
// gives Vec3{}, and a zero depth range gives a clip z of 0.
Vec3 Vec3Unproject(const Vec3& v, const Viewport& vp, const Matrix& proj, const Matrix& view, const Matrix& world) {
    Matrix inv;
    if (!MatrixInverse(world * view * proj, &inv)) return {};
    float depthRange = vp.maxZ - vp.minZ;
    Vec3 c((v.x - vp.x) * 2.0f / vp.width - 1.0f, 1.0f - (v.y - vp.y) * 2.0f / vp.height,
           depthRange != 0.0f ? (v.z - vp.minZ) / depthRange : 0.0f);
    return Vec3TransformCoord(c, inv);
}

// r[i][j] is row i of a dotted with column j of b. For row vectors this means a is applied first,
// then b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

// Cofactors of the 4x4 matrix, laid out as the transposed adjugate.
static void Adjugate(const Matrix& a, float inv[16]) {
    // m walks the matrix row-major. Each inv[k] holds the cofactor of the entry at the transposed
    // place, so read row-major, inv is the adjugate. MatrixDeterminant and MatrixInverse both rely
    // on that layout.
    const float* m = &a.m[0][0];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
}

// Expands along row 0. The cofactors of m[0][0..3] sit at inv[0], inv[4], inv[8] and inv[12]
// because of the transposed layout.
float MatrixDeterminant(const Matrix& m) {
    float inv[16];
    Adjugate(m, inv);
    const float* a = &m.m[0][0];
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

// The inverse is the adjugate divided by the determinant. *determinant is written before the test,
// so callers receive it even on failure. A zero or non-finite determinant returns false and leaves
// out untouched. Only an exact zero counts as singular. out must not be null.
bool MatrixInverse(const Matrix& m, Matrix* out, float* determinant) {
    float inv[16];
    Adjugate(m, inv);
    const float* a = &m.m[0][0];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant) *determinant = det;
    if (det == 0.0f || !std::isfinite(det)) return false;
    float k = 1.0f / det;
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = inv[i] * k;
    return true;
}

// The offset goes in row 3, the row that multiplies w = 1 under row vectors.
Matrix MatrixTranslation(float x, float y, float z) {
    Matrix r = Matrix::Identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

// Only the diagonal is written, on a default Matrix.
Matrix MatrixScaling(float x, float y, float z) {
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    r.m[3][3] = 1.0f;
    return r;
}

// (0,1,0) maps to (0,c,s), so an angle of +90 degrees turns y into z and z into -y.
Matrix MatrixRotationX(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r = Matrix::Identity();
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// (1,0,0) maps to (c,0,-s), so +90 degrees turns x into -z and z into x.
Matrix MatrixRotationY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r = Matrix::Identity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// (1,0,0) maps to (c,s,0), so +90 degrees turns x into y.
Matrix MatrixRotationZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    Matrix r = Matrix::Identity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// The axis is normalized first. With axis (0,0,1) the terms reduce to MatrixRotationZ: m00 = c,
// m01 = s, m10 = -s, m22 = t + c = 1. A zero axis normalizes to zero, which leaves c on the
// diagonal and zeros elsewhere.
Matrix MatrixRotationAxis(const Vec3& axis, float angle) {
    Vec3 n = Vec3Normalize(axis);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix r = Matrix::Identity();
    r.m[0][0] = t * n.x * n.x + c;
    r.m[0][1] = t * n.x * n.y + s * n.z;
    r.m[0][2] = t * n.x * n.z - s * n.y;
    r.m[1][0] = t * n.x * n.y - s * n.z;
    r.m[1][1] = t * n.y * n.y + c;
    r.m[1][2] = t * n.y * n.z + s * n.x;
    r.m[2][0] = t * n.x * n.z + s * n.y;
    r.m[2][1] = t * n.y * n.z - s * n.x;
    r.m[2][2] = t * n.z * n.z + c;
    return r;
}

// Under row vectors, the left factor applies first: roll about Z, then pitch about X, then yaw
// about Y.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

// Expects a unit quaternion and does not normalize it. For a rotation of θ about Z, q = (0, 0, sin
// θ/2, cos θ/2), and m01 = 2zw = sin θ, which matches MatrixRotationZ.
Matrix MatrixRotationQuaternion(const Quaternion& q) {
    Matrix r = Matrix::Identity();
    r.m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    r.m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
    r.m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
    r.m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
    r.m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    r.m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
    r.m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
    r.m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
    r.m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return r;
}

// The camera's axes go into columns, so the matrix is the inverse of the camera's rotation, and
// row 3 moves the eye to the origin. For example, eye (0,0,-5) looking at the origin with y up
// gives x = (1,0,0), y = (0,1,0), z = (0,0,1) and row 3 = (0,0,5). An up vector parallel to the
// view direction gives a zero x.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    Vec3 z = Vec3Normalize(at - eye);
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    Vec3 y = Vec3Cross(z, x);
    Matrix r = Matrix::Identity();
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    r.m[3][0] = -Vec3Dot(x, eye);
    r.m[3][1] = -Vec3Dot(y, eye);
    r.m[3][2] = -Vec3Dot(z, eye);
    return r;
}

// m[2][3] = 1 copies view z into w. After the divide, z' = zFar(z - zNear) / ((zFar - zNear) z),
// so zNear maps to 0 and zFar maps to 1.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    Matrix r;
    r.m[0][0] = yScale / aspect;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

// Centred on the view axis: x in ±width/2 maps to ±1, and z' = (z - zNear) / (zFar - zNear) maps
// zNear to 0 and zFar to 1.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    Matrix r = Matrix::Identity();
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

// With left 0 and right 640, x = 0 maps to 2*0/640 - 1 = -1, x = 320 maps to 0, and x = 640 maps
// to 1. y and z follow the same pattern with bottom, top and the depth range.
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix r = Matrix::Identity();
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

// Builds scale, then rotation about the centre, then translation, in row-vector order. The centre
// is ignored when there is no rotation.
Matrix MatrixAffineTransformation(float scaling, const Vec3* rotationCenter, const Quaternion* rotation,
                                  const Vec3* translation) {
    Matrix r = MatrixScaling(scaling, scaling, scaling);
    if (rotation) {
        if (rotationCenter) r = r * MatrixTranslation(-rotationCenter->x, -rotationCenter->y, -rotationCenter->z);
        r = r * MatrixRotationQuaternion(*rotation);
        if (rotationCenter) r = r * MatrixTranslation(rotationCenter->x, rotationCenter->y, rotationCenter->z);
    }
    if (translation) r = r * MatrixTranslation(translation->x, translation->y, translation->z);
    return r;
}

Quaternion QuaternionIdentity() { return Quaternion(0, 0, 0, 1); }

// Half-angle form. The result has unit length unless the axis is zero.
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle) {
    Vec3 n = Vec3Normalize(axis);
    float s = std::sin(angle * 0.5f);
    return Quaternion(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
}

// The product that applies a first, then b (the row-vector order).
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
    // This is the Hamilton product b ⊗ a.
    return Quaternion(b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
                      b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z);
}

// Built in the same roll, pitch, yaw order as MatrixRotationYawPitchRoll, so
// MatrixRotationQuaternion of the result gives the same rotation.
Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll) {
    Quaternion qz = QuaternionRotationAxis(Vec3(0, 0, 1), roll);
    Quaternion qx = QuaternionRotationAxis(Vec3(1, 0, 0), pitch);
    Quaternion qy = QuaternionRotationAxis(Vec3(0, 1, 0), yaw);
    return QuaternionMultiply(QuaternionMultiply(qz, qx), qy);
}

// The branch is taken on the trace or the largest diagonal entry so that s stays far from zero.
// For the identity, trace 3 gives s = 4, w = 1 and x = y = z = 0. The input is taken as a pure
// rotation, with no scale.
Quaternion QuaternionRotationMatrix(const Matrix& m) {
    Quaternion q;
    float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m.m[1][2] - m.m[2][1]) / s;
        q.y = (m.m[2][0] - m.m[0][2]) / s;
        q.z = (m.m[0][1] - m.m[1][0]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        q.w = (m.m[1][2] - m.m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m.m[0][1] + m.m[1][0]) / s;
        q.z = (m.m[2][0] + m.m[0][2]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        q.w = (m.m[2][0] - m.m[0][2]) / s;
        q.x = (m.m[0][1] + m.m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m.m[1][2] + m.m[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        q.w = (m.m[0][1] - m.m[1][0]) / s;
        q.x = (m.m[2][0] + m.m[0][2]) / s;
        q.y = (m.m[1][2] + m.m[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

float QuaternionDot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// A zero quaternion returns all zeros, not the identity.
Quaternion QuaternionNormalize(const Quaternion& q) {
    float len = std::sqrt(QuaternionDot(q, q));
    if (len == 0.0f) return Quaternion(0, 0, 0, 0);
    float k = 1.0f / len;
    return Quaternion(q.x * k, q.y * k, q.z * k, q.w * k);
}

// q and -q are the same rotation. A negative dot flips b so the blend takes the shorter arc. The
// near-parallel branch blends linearly and does not renormalize. For example, halfway from the
// identity to 90 degrees about Z: omega = π/4, k0 = k1 = 0.5412, giving (0, 0, 0.3827, 0.9239), a
// 45-degree turn.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosom = QuaternionDot(a, b);
    float sign = 1.0f;
    if (cosom < 0.0f) {
        cosom = -cosom;
        sign = -1.0f;
    }
    float k0 = 1.0f - t, k1 = t;
    // Nearly parallel: the linear blend is exact enough and avoids dividing by ~0.
    if (cosom < 0.9999f) {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        k0 = std::sin((1.0f - t) * omega) / sinom;
        k1 = std::sin(t * omega) / sinom;
    }
    k1 *= sign;
    return Quaternion(k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w);
}

// The plane is ax + by + cz + d = 0. The normal is taken as given, not normalized.
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
    return Plane(normal.x, normal.y, normal.z, -Vec3Dot(point, normal));
}

// The winding of the three points sets the normal's direction. Collinear points give a zero normal
// and d = 0.
Plane PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    Vec3 n = Vec3Normalize(Vec3Cross(p2 - p1, p3 - p1));
    return PlaneFromPointNormal(p1, n);
}

// d is scaled as well, so evaluating the plane at a point then gives a true signed distance.
Plane PlaneNormalize(const Plane& p) {
    float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (len == 0.0f) return Plane();
    float k = 1.0f / len;
    return Plane(p.a * k, p.b * k, p.c * k, p.d * k);
}

// t is not limited to 0..1, so the point can lie outside p1..p2. A line parallel to the plane
// returns false and leaves *out untouched.
bool PlaneIntersectLine(const Plane& p, const Vec3& p1, const Vec3& p2, Vec3* out) {
    Vec3 d = p2 - p1;
    float denom = PlaneDotNormal(p, d);
    if (denom == 0.0f) return false;
    float t = -PlaneDotCoord(p, p1) / denom;
    *out = p1 + d * t;
    return true;
}

// Möller–Trumbore. Using the absolute value of det means both faces are hit. The hit point is p0 +
// u*e1 + v*e2, and dist is measured in lengths of rayDir. For the triangle (0,0,0), (1,0,0),
// (0,1,0) and a ray from (0.25,0.25,-1) along (0,0,1): det = -1, u = 0.25, v = 0.25, dist = 1.
bool IntersectTri(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& rayPos, const Vec3& rayDir, float* u,
                  float* v, float* dist) {
    Vec3 e1 = p1 - p0, e2 = p2 - p0;
    Vec3 pv = Vec3Cross(rayDir, e2);
    float det = Vec3Dot(e1, pv);
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    Vec3 tv = rayPos - p0;
    float bu = Vec3Dot(tv, pv) * inv;
    if (bu < 0.0f || bu > 1.0f) return false;
    Vec3 qv = Vec3Cross(tv, e1);
    float bv = Vec3Dot(rayDir, qv) * inv;
    if (bv < 0.0f || bu + bv > 1.0f) return false;
    float t = Vec3Dot(e2, qv) * inv;
    if (t < 0.0f) return false;
    if (u) *u = bu;
    if (v) *v = bv;
    if (dist) *dist = t;
    return true;
}

// Positions inside vertex records of any stride; copied, since a stride need not keep float alignment.
static Vec3 PointAt(const Vec3* first, uint32_t i, uint32_t stride) {
    Vec3 p;
    // The size_t cast comes before the multiply, so a large i * stride cannot overflow 32 bits.
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(first) + static_cast<size_t>(i) * stride, sizeof(p));
    return p;
}

// The centre is the mean of the points, and the radius is the farthest point's distance from it,
// which is not the smallest sphere. Points at 0, 2 and 10 on x give centre 4 and radius 6, where
// the smallest sphere would have centre 5 and radius 5. A null pointer or a count of 0 leaves the
// outputs untouched.
bool ComputeBoundingSphere(const Vec3* first, uint32_t count, uint32_t stride, Vec3* center, float* radius) {
    if (!first || count == 0) return false;
    Vec3 sum;
    for (uint32_t i = 0; i < count; ++i) sum += PointAt(first, i, stride);
    Vec3 c = sum * (1.0f / count);
    float r2 = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        float d = Vec3LengthSq(PointAt(first, i, stride) - c);
        if (d > r2) r2 = d;
    }
    *center = c;
    *radius = std::sqrt(r2);
    return true;
}

// The first point seeds both corners. fmin and fmax return the other operand when one is NaN, so a
// NaN coordinate does not spread into the box.
bool ComputeBoundingBox(const Vec3* first, uint32_t count, uint32_t stride, Vec3* min, Vec3* max) {
    if (!first || count == 0) return false;
    Vec3 lo = PointAt(first, 0, stride), hi = lo;
    for (uint32_t i = 1; i < count; ++i) {
        Vec3 p = PointAt(first, i, stride);
        lo = Vec3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = Vec3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    *min = lo;
    *max = hi;
    return true;
}

}  // namespace platform
