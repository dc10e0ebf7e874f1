// Feeds geometry built from the input bytes (as shape, terrain and level
// files would supply it: any floats, NaN included, degenerate polygons,
// indices the list never returned, polyhedron edges naming missing faces or
// points) into the clipped, extruded and optimized polygon lists and
// toPolyhedron. An index a list never returned is a caller's fault the list
// reports through its index check and skips; that report alone may come,
// and the lists' own skipping is what gets exercised.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "collision/clippedPolyList.h"
#include "collision/collision.h"
#include "collision/extrudedPolyList.h"
#include "collision/optimizedPolyList.h"
#include "fuzzAsserts.h"
#include "fuzzReach.h"
#include "scene/polyhedron.h"

namespace
{
bool setUp()
{
    std::vector<std::string> checks;
    for (const char* list : {"ClippedPolyList", "ConcretePolyList", "EarlyOutPolyList", "ExtrudedPolyList",
                             "OptimizedPolyList", "PlaneExtractorPolyList"})
        for (const char* check : {"::addVertex - bad ", "::getPlane - bad plane", "::setPolygonPlane - bad "})
            checks.push_back(std::string(list) + check);
    fuzz::failOnAssertions(checks);
    return true;
}

/// Reads values off the input; past its end everything reads as 0.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    std::uint8_t byte() { return mPos < mSize ? mData[mPos++] : 0; }
    float number()
    {
        std::uint8_t bytes[4] = {byte(), byte(), byte(), byte()};
        // Mostly small coordinates, sometimes raw bit patterns (NaN, inf).
        if (bytes[0] & 1)
        {
            float f;
            std::memcpy(&f, bytes, sizeof f);
            return f;
        }
        return float(std::int8_t(bytes[1])) / 16.0f + float(bytes[2]) / 4096.0f;
    }
    Point3F point() { return Point3F(number(), number(), number()); }
    Plane3F plane()
    {
        Point3F n = point();
        n.normalize();
        return Plane3F(n.x, n.y, n.z, number());
    }
    /// Mostly a valid index below count, sometimes any index.
    std::uint32_t index(std::uint32_t count)
    {
        const std::uint8_t b = byte();
        if (b == 0xff)
            return std::uint32_t(byte()) << 8 | byte();
        return count ? b % count : b;
    }
    bool done() const { return mPos >= mSize; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

/// Up to 16 polygons of up to 8 vertices each over up to 32 points.
void addGeometry(Reader& in, AbstractPolyList& list)
{
    const std::uint32_t points = 1 + in.byte() % 32;
    for (std::uint32_t i = 0; i < points; ++i)
        list.addPointAndNormal(in.point(), in.point());
    const std::uint32_t planes = in.byte() % 4;
    for (std::uint32_t i = 0; i < planes; ++i)
        list.addPlane(in.plane());
    const std::uint32_t polygons = in.byte() % 16;
    for (std::uint32_t p = 0; p < polygons && !in.done(); ++p)
    {
        list.beginPolygon(nullptr, p);
        const std::uint32_t corners = in.byte() % 9;
        std::uint32_t first[3] = {0, 0, 0};
        for (std::uint32_t c = 0; c < corners; ++c)
        {
            const std::uint32_t i = in.index(points);
            if (c < 3)
                first[c] = i;
            list.addVertex(i);
        }
        switch (in.byte() % 3)
        {
        case 0:
            list.setPolygonPlane(first[0], first[1], first[2]);
            break;
        case 1:
            list.setPolygonPlane(in.plane());
            break;
        default:
            list.setPolygonPlane(in.index(planes));
            break;
        }
        list.endPolygon();
    }
}

PolyhedronImpl polyhedron(Reader& in)
{
    PolyhedronImpl p;
    const std::uint32_t planes = in.byte() % 24;
    for (std::uint32_t i = 0; i < planes; ++i)
        p.mPlaneList.push_back(in.plane());
    const std::uint32_t points = in.byte() % 24;
    for (std::uint32_t i = 0; i < points; ++i)
        p.mPointList.push_back(in.point());
    const std::uint32_t edges = in.byte() % 40;
    for (std::uint32_t i = 0; i < edges; ++i)
    {
        PolyhedronEdge e;
        e.face[0] = in.index(planes);
        e.face[1] = in.index(planes);
        e.vertex[0] = in.index(points);
        e.vertex[1] = in.index(points);
        p.mEdgeList.push_back(e);
    }
    return p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = setUp();
    (void)ready;
    Reader in(data, size);

    {
        ClippedPolyList clipped;
        const std::uint32_t clipPlanes = in.byte() % 40;
        for (std::uint32_t i = 0; i < clipPlanes; ++i)
            (void)clipped.addClipPlane(in.plane());
        addGeometry(in, clipped);
        clipped.averageVertexNormals();
        clipped.removeUnusedPoints();
        clipped.fanTriangulate();
    }
    {
        ExtrudedPolyList extruded;
        ContactList contacts;
        const VectorF move = in.point();
        (void)extruded.extrude(polyhedron(in), move);
        extruded.setVelocity(move);
        extruded.setContactList(&contacts);
        addGeometry(in, extruded);
        if (contacts.count < 0 || contacts.count > ContactList::MaxContacts)
            __builtin_trap();
    }
    {
        OptimizedPolyList optimized;
        addGeometry(in, optimized);
        PolyhedronImpl out;
        optimized.toPolyhedron(out);
        // What toPolyhedron builds must be usable as extrude input.
        ExtrudedPolyList extruded;
        (void)extruded.extrude(out, VectorF(0, 0, -1));
    }
    fuzz::reachedReader();
    return 0;
}
