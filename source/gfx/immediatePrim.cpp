// The staging array behind immediate-mode drawing and the draws it issues.
#include "gfx/immediatePrim.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxUtil.h"

namespace
{
// Built on first use, so nothing depends on static initialisation order.
struct ImmediatePrimState
{
    GFXPrimType type = GFXTriangleList;
    // Vertices staged so far, never more than vertices.size().
    std::uint32_t vertexCount = 0;
    // Sized by begin() to the announced maximum, so its size is the limit and not the number of
    // vertices to draw.
    Vector<ImmediatePrimVertex> vertices;
    // Colour and texture coordinate are copied into each vertex as it is added. begin() does not
    // reset them, so they carry over to the next primitive.
    ColorI color{255, 255, 255, 255};
    Point2F texCoord{0.0f, 0.0f};
    // Keeps the latest buffer alive, so the raw pointer from fillImmediateBuffer() holds until the
    // next fill or shutdown().
    GFXVertexBufferRef tempBuffer;
};

ImmediatePrimState& immediateState()
{
    static ImmediatePrimState sState;
    return sState;
}

// Equals the Direct3D 9 device's most vertices per dynamic buffer.
constexpr std::uint32_t kMaxVerticesPerBuffer = 16384;

void addImmediateVertex(float x, float y, float z)
{
    ImmediatePrimState& state = immediateState();
    if (state.vertexCount >= state.vertices.size())
    {
        Con::errorLine("ImmediatePrim - more vertices than the %u announced at begin", state.vertices.size());
        return;
    }
    ImmediatePrimVertex& vertex = state.vertices[state.vertexCount++];
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    const std::uint8_t rgba[4] = {state.color.red, state.color.green, state.color.blue, state.color.alpha};
    // The bytes are put in device order while staging, so fillImmediateBuffer() can copy vertices
    // as raw memory.
    GFXDevice::smGFXVertexColorSwizzle->copyTo(vertex.color, rgba, sizeof(rgba));
    vertex.u = state.texCoord.x;
    vertex.v = state.texCoord.y;
}

std::uint8_t truncatedChannel(float value)
{
    // The product is taken in double, where it is exact; in float it could round up to the next
    // whole number before the cut. 0.5 gives 127.5 and so 127.
    return saturatedChannelByte(static_cast<double>(value) * 255.0);
}

// Copies count staged vertices from first into a new volatile buffer held
// by the state; null when the device gives no buffer or no memory.
GFXVertexBuffer* fillImmediateBuffer(GFXDevice* device, std::uint32_t first, std::uint32_t count)
{
    ImmediatePrimState& state = immediateState();
    state.tempBuffer.allocPosColorTexVertexBuffer(device, count, VolatileBuffer);
    GFXVertexBuffer* buffer = state.tempBuffer;
    if (!buffer)
        return nullptr;
    void* bytes = buffer->lock(0, count);
    if (!bytes)
        return nullptr;
    // A raw copy works because the staged vertex has the same 24-byte layout as the buffer. The
    // caller keeps first + count within the staged vertices.
    std::memcpy(bytes, state.vertices.address() + first, std::size_t{count} * sizeof(ImmediatePrimVertex));
    buffer->unlock();
    return buffer;
}
} // namespace

namespace ImmediatePrim
{
void begin(GFXPrimType type, std::uint32_t maxVertices)
{
    ImmediatePrimState& state = immediateState();
    state.type = type;
    state.vertexCount = 0;
    // Only slots beyond the old size get default values; reused slots keep what an earlier
    // primitive left until they are written. Going from 4 to 6 resets slots 4 and 5.
    const std::uint32_t previous = state.vertices.size();
    state.vertices.setSize(maxVertices);
    for (std::uint32_t i = previous; i < maxVertices; ++i)
        state.vertices[i] = ImmediatePrimVertex();
}

void vertex2f(float x, float y)
{
    addImmediateVertex(x, y, 0.0f);
}

void vertex3f(float x, float y, float z)
{
    addImmediateVertex(x, y, z);
}

void vertex2fv(const Point2F& point)
{
    addImmediateVertex(point.x, point.y, 0.0f);
}

void vertex3fv(const Point3F& point)
{
    addImmediateVertex(point.x, point.y, point.z);
}

void color(const ColorI& color)
{
    immediateState().color = color;
}

void color4f(const ColorF& color)
{
    // Rounds where the four-float overload truncates: 0.5 gives 127.5 + 0.5 = 128 here, but 127
    // there.
    auto rounded = [](float value) { return saturatedChannelByte(static_cast<double>(value) * 255.0 + 0.5); };
    immediateState().color =
        ColorI(rounded(color.red), rounded(color.green), rounded(color.blue), rounded(color.alpha));
}

void color4f(float red, float green, float blue, float alpha)
{
    immediateState().color = ColorI(truncatedChannel(red), truncatedChannel(green), truncatedChannel(blue),
                                    truncatedChannel(alpha));
}

void color3i(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    immediateState().color = ColorI(red, green, blue, 255);
}

void color3f(float red, float green, float blue)
{
    immediateState().color =
        ColorI(truncatedChannel(red), truncatedChannel(green), truncatedChannel(blue), 255);
}

void texCoord2f(float u, float v)
{
    immediateState().texCoord = Point2F(u, v);
}

ImmediatePrimVertex* getVertex(std::uint32_t index)
{
    ImmediatePrimState& state = immediateState();
    // Writing through this pointer does not raise vertexCount, the number end() draws by. Fetch it
    // again after begin(), which resizes the array.
    return index < state.vertices.size() ? &state.vertices[index] : nullptr;
}

std::uint32_t getVertexCount()
{
    return immediateState().vertexCount;
}

void end()
{
    ImmediatePrimState& state = immediateState();
    GFXDevice* device = GFXDevice::get();
    if (state.vertexCount == 0 || !device)
        return;

    // Lists use perPrimitive separate vertices for each primitive. Strips and fans share vertices
    // and lose only reduction of them: 5 vertices make 4 lines in a line strip or 3 triangles in a
    // triangle strip.
    std::uint32_t perPrimitive = 1;
    std::uint32_t reduction = 0;
    switch (state.type)
    {
    case GFXPointList:
        break;
    case GFXLineList:
        perPrimitive = 2;
        break;
    case GFXLineStrip:
        reduction = 1;
        break;
    case GFXTriangleList:
        perPrimitive = 3;
        break;
    case GFXTriangleStrip:
    case GFXTriangleFan:
        reduction = 2;
        break;
    default:
        break;
    }

    // The pending state block decides the shader: without samplers only the vertex colour is used,
    // with them the texture, modulated by the colour when vertexColorEnable is set.
    GFXDevice::GenericShadersType shading = GFXDevice::GSColor;
    if (const GFXStateBlock* pending = device->getPendingStateBlock();
        pending && pending->description().samplersDefined)
        shading =
            pending->description().vertexColorEnable ? GFXDevice::GSModColorTexture : GFXDevice::GSTexture;
    device->useGenericShaders(shading);
    device->bindPrimitiveBuffer(nullptr);

    if (reduction != 0)
    {
        // Strips and fans go into a single buffer, since their primitives share vertices across
        // any cut. At most the first 16384 vertices are drawn.
        const std::uint32_t count = std::min(state.vertexCount, kMaxVerticesPerBuffer);
        // Keeps the unsigned count - reduction below from wrapping to a huge primitive count.
        if (count < reduction)
            return;
        GFXVertexBuffer* buffer = fillImmediateBuffer(device, 0, count);
        if (!buffer)
            return;
        device->bindVertexBuffer(buffer, 0, 0);
        device->drawPrimitive(state.type, 0, count - reduction);
        return;
    }

    std::uint32_t first = 0;
    // Vertices left over that do not fill a primitive are not drawn: 7 vertices of a triangle list
    // give 6 in one draw of 2 triangles, and the last one ends the loop.
    while (state.vertexCount - first >= perPrimitive)
    {
        std::uint32_t count = std::min(state.vertexCount - first, kMaxVerticesPerBuffer);
        // Cuts each batch at a primitive boundary, so no triangle is split between buffers. For
        // triangles 16384 becomes 16383, or 5461 triangles. At least one primitive remains, so
        // first always advances.
        count -= count % perPrimitive;
        GFXVertexBuffer* buffer = fillImmediateBuffer(device, first, count);
        if (!buffer)
            return;
        device->bindVertexBuffer(buffer, 0, 0);
        device->drawPrimitive(state.type, 0, count / perPrimitive);
        first += count;
    }
}

void shutdown()
{
    // The state is a static that lives until program exit, so the device's buffer has to be let go
    // here. The staging array stays.
    immediateState().tempBuffer = nullptr;
}
} // namespace ImmediatePrim
