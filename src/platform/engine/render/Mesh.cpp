/*
 * Keeps copies of the caller's mesh arrays and tracks whether they changed since the last upload.
 * Clear and each accepted change raise a dirty flag, which UploadIfDirty lowers as it counts one
 * upload, so several edits in between count once. Vertices must be set before triangles, because
 * indices are checked against the vertices held at that moment.
 */
#include "platform/engine/render/Mesh.h"

#include <algorithm>

namespace Platform::Engine {

void Mesh::Clear() {
    _vertices.clear();
    _uv.clear();
    _colors.clear();
    _triangles.clear();
    _bounds = {};
    _dirty = true;
}

void Mesh::SetVertices(const std::vector<Vector3>& v) { SetVertices(std::span<const Vector3>(v)); }
void Mesh::SetUVs(const std::vector<Vector2>& uv) { SetUVs(std::span<const Vector2>(uv)); }
void Mesh::SetColors(const std::vector<Color>& c) { SetColors(std::span<const Color>(c)); }
bool Mesh::SetTriangles(const std::vector<int>& t) { return SetTriangles(std::span<const int>(t)); }

void Mesh::SetVertices(std::span<const Vector3> v) {
    _vertices.assign(v.begin(), v.end());
    RecalculateBounds();
    _dirty = true;
}

void Mesh::SetUVs(std::span<const Vector2> uv) {
    _uv.assign(uv.begin(), uv.end());
    _dirty = true;
}

void Mesh::SetColors(std::span<const Color> c) {
    _colors.assign(c.begin(), c.end());
    _dirty = true;
}

bool Mesh::SetTriangles(std::span<const int> t) {
    const int n = static_cast<int>(_vertices.size());
    // With 4 vertices, {0, 1, 4} is refused, as the last index is 3. A refusal keeps the old
    // triangles and dirty flag.
    if (t.size() % 3 != 0 || std::any_of(t.begin(), t.end(), [n](int i) { return i < 0 || i >= n; })) {
        return false;
    }
    _triangles.assign(t.begin(), t.end());
    _dirty = true;
    return true;
}

void Mesh::RecalculateBounds() {
    if (_vertices.empty()) {
        _bounds = {};
        return;
    }
    // Starting from a vertex instead of zero keeps the origin from stretching the box.
    Vector3 lo = _vertices.front();
    Vector3 hi = lo;
    for (const Vector3& v : _vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    _bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::UploadIfDirty() {
    if (_dirty) {
        _dirty = false;
        ++_uploadCount;
    }
}

}  // namespace Platform::Engine
