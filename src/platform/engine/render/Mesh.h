#pragma once
// A run-time mesh: positions, texture coordinates, vertex colours and triangle indices. Changes
// mark it dirty; the next draw uploads it once (counted), as a real backend would.

#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform::Engine {

struct Bounds {
    Vector3 center;
    Vector3 size;
    Vector3 Min() const { return center - size * 0.5f; }
    Vector3 Max() const { return center + size * 0.5f; }
    static Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, max - min}; }
    bool operator==(const Bounds&) const = default;
};

class Mesh {
public:
    std::string name;

    // A hint that the mesh changes often; headless it is only kept.
    void MarkDynamic() { _dynamic = true; }
    bool IsDynamic() const { return _dynamic; }
    // Drops every vertex and index.
    void Clear();

    const std::vector<Vector3>& Vertices() const { return _vertices; }
    void SetVertices(const std::vector<Vector3>& v);
    const std::vector<Vector2>& UV() const { return _uv; }
    void SetUVs(const std::vector<Vector2>& uv);
    const std::vector<Color>& Colors() const { return _colors; }
    void SetColors(const std::vector<Color>& c);
    const std::vector<int>& Triangles() const { return _triangles; }
    // Indices must name existing vertices (checked; out-of-range sets are refused, false).
    bool SetTriangles(const std::vector<int>& t);
    // The same from pooled buffers, so a caller keeping its own arrays copies them without a
    // temporary vector.
    void SetVertices(std::span<const Vector3> v);
    void SetUVs(std::span<const Vector2> uv);
    void SetColors(std::span<const Color> c);
    bool SetTriangles(std::span<const int> t);
    std::size_t VertexCount() const { return _vertices.size(); }

    Bounds GetBounds() const { return _bounds; }
    // The upload of the changed data; the renderer calls it before drawing.
    void UploadIfDirty();
    int UploadCount() const { return _uploadCount; }
    bool IsDirty() const { return _dirty; }

private:
    void RecalculateBounds();
    std::vector<Vector3> _vertices;
    std::vector<Vector2> _uv;
    std::vector<Color> _colors;
    std::vector<int> _triangles;
    Bounds _bounds;
    int _uploadCount = 0;
    bool _dynamic = false;
    bool _dirty = false;
};

}  // namespace Platform::Engine
