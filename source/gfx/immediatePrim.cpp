// The vertex buffer behind immediate-mode drawing.
#include "gfx/immediatePrim.h"

namespace ImmediatePrim
{
ColorI gCurrentColor;
GFXPrimType gPendingType = GFXLineStrip;

namespace
{
Vector<GFXVertexPC>& vertices()
{
    // Built on first use, so the buffer does not depend on static order.
    static Vector<GFXVertexPC> sVertices;
    return sVertices;
}
} // namespace

void begin(GFXPrimType type)
{
    gPendingType = type;
    vertices().setSize(0);
}

void reserveVertices(std::uint32_t n)
{
    vertices().reserve(vertices().size() + n);
}

void addVertexPoint(const Point3F& point)
{
    vertices().push_back(GFXVertexPC{point, gCurrentColor});
}

void end()
{
    Vector<GFXVertexPC>& v = vertices();
    if (GFXDevice* device = GFXDevice::get(); device && !v.empty())
        device->drawImmediate(gPendingType, v.address(), v.size());
    v.setSize(0);
}

std::uint32_t getVertexCount()
{
    return vertices().size();
}
} // namespace ImmediatePrim
