// Layout descriptions and the built-in layouts. The description is interned
// so that a device's declaration cache compares layouts by one text.
#include "gfx/gfxVertexLayout.h"

#include <mutex>

#include "gfx/gfxDevice.h"

namespace GFXSemantic
{
// Turns a list of vertex elements into the values that devices and renderers read: a describing
// text, a byte size, semantic flags and a texture coordinate count. Edits such as addElement() and
// appendStream() only mark the layout as changed, and the next reader runs rebuildDescription()
// once to refresh all of these together. makeDecl() brings the text up to date first and then asks
// the active device for a declaration. The built-in layouts take the same addElement() path, each
// filled once from a small static table.
const String POSITION = String("POSITION").intern();
const String NORMAL = String("NORMAL").intern();
const String BINORMAL = String("BINORMAL").intern();
const String TANGENT = String("TANGENT").intern();
const String TANGENTW = String("TANGENTW").intern();
const String COLOR = String("COLOR").intern();
const String TEXCOORD = String("TEXCOORD").intern();
} // namespace GFXSemantic

std::uint32_t GFXVertexElement::getSizeInBytes() const
{
    // The layout's size is the plain sum of these values with no padding, so position, normal and
    // colour give 12 + 12 + 4 = 28. A new type needs its own case here, or it counts as 0 bytes.
    switch (type)
    {
    case GFXDeclType_Float:
        return 4;
    case GFXDeclType_Float2:
        return 8;
    case GFXDeclType_Float3:
        return 12;
    case GFXDeclType_Float4:
        return 16;
    case GFXDeclType_Color:
        return 4;
    default:
        return 0;
    }
}

// The reference points into mElements, so fill the element before the next append, which may move
// the array.
GFXVertexElement& GFXVertexLayout::appendElement()
{
    mElements.push_back(GFXVertexElement());
    return mElements.last();
}

void GFXVertexLayout::addElement(const String& semantic, GFXDeclType type, std::uint32_t semanticIndex)
{
    mChanged = true;
    GFXVertexElement& element = appendElement();
    element.streamIndex = 0;
    // Interned like the GFXSemantic constants that rebuildDescription() compares it with.
    element.semantic = semantic.intern();
    element.semanticIndex = semanticIndex;
    element.type = type;
}

void GFXVertexLayout::appendStream(const GFXVertexLayout& other)
{
    // Copied first: other may be this layout.
    const Vector<GFXVertexElement> elements = other.mElements;
    for (const GFXVertexElement& source : elements)
    {
        GFXVertexElement& element = appendElement();
        element = source;
        // Set after the copy, so an element that had another stream index in other lands on stream
        // 1 too. Appending a two-element layout to itself gives four elements, the last two on
        // stream 1.
        element.streamIndex = 1;
    }
    mChanged = true;
}

void GFXVertexLayout::assignElements(const GFXVertexLayout& other)
{
    // Nothing would change, so the layout is not marked and no rebuild follows.
    if (&other == this)
        return;
    mElements = other.mElements;
    mChanged = true;
}

void GFXVertexLayout::clear()
{
    mChanged = true;
    mElements.clear();
    mDecl = nullptr;
}

void GFXVertexLayout::rebuildDescription()
{
    // Everything derived is reset first, because the loop only raises flags and adds to counts.
    // Without this, a removed normal would still be reported and a second rebuild would double the
    // size.
    mHasNormal = false;
    mHasTangent = false;
    mHasColor = false;
    mTexCoordCount = 0;
    mSizeInBytes = 0;

    String text;
    for (const GFXVertexElement& element : mElements)
    {
        // Order counts: the same elements in another order give another text, and so another
        // layout to the device. A second texture coordinate on stream 0 gives a line that starts
        // with "0,TEXCOORD,1,".
        text += String::format("%u,%s,%u,%d\n", element.streamIndex, element.semantic.c_str(),
                               element.semanticIndex, static_cast<int>(element.type));
        // Semantics without a flag, such as POSITION or BINORMAL, still go into the text and the
        // size. Texture coordinates are counted per element, so the indices 0 and 1 give a count
        // of 2.
        if (element.semantic == GFXSemantic::NORMAL)
            mHasNormal = true;
        else if (element.semantic == GFXSemantic::TANGENT)
            mHasTangent = true;
        else if (element.semantic == GFXSemantic::COLOR)
            mHasColor = true;
        else if (element.semantic == GFXSemantic::TEXCOORD)
            ++mTexCoordCount;
        mSizeInBytes += element.getSizeInBytes();
    }
    mDescription = text.intern();
    mChanged = false;
}

const String& GFXVertexLayout::getDescription()
{
    rebuildIfChanged();
    return mDescription;
}

bool GFXVertexLayout::hasNormal()
{
    rebuildIfChanged();
    return mHasNormal;
}

bool GFXVertexLayout::hasTangent()
{
    rebuildIfChanged();
    return mHasTangent;
}

bool GFXVertexLayout::hasColor()
{
    rebuildIfChanged();
    return mHasColor;
}

std::uint32_t GFXVertexLayout::getTexCoordCount()
{
    rebuildIfChanged();
    return mTexCoordCount;
}

std::uint32_t GFXVertexLayout::getSizeInBytes()
{
    rebuildIfChanged();
    return mSizeInBytes;
}

GFXVertexDecl* GFXVertexLayout::getDecl()
{
    if (mDecl && !mChanged)
        return mDecl;
    return makeDecl();
}

GFXVertexDecl* GFXVertexLayout::makeDecl()
{
    // The device is handed the layout itself, so its derived values must be current before the
    // call. Without a device mDecl becomes null, and the next getDecl() asks again.
    rebuildIfChanged();
    GFXDevice* device = GFXDevice::get();
    mDecl = device ? device->allocVertexDecl(this) : nullptr;
    return mDecl;
}

// ---- Built-in layouts -------------------------------------------------------

namespace
{
struct BuiltInElement
{
    // Points at a GFXSemantic constant and is read when the getter first runs, so that constant
    // must have been constructed by then.
    const String* semantic;
    GFXDeclType type;
    std::uint32_t index;
};

// N is deduced from the getter's table. call_once makes concurrent first callers wait until the
// whole table has been added, so none of them gets a half-filled layout.
template <std::size_t N>
GFXVertexLayout* makeBuiltInLayout(std::once_flag& once, GFXVertexLayout*& layout,
                                   const BuiltInElement (&elements)[N])
{
    std::call_once(once,
                   [&]
                   {
                       // Kept until program exit: vertex buffers point at it.
                       layout = new GFXVertexLayout();
                       for (const BuiltInElement& element : elements)
                           layout->addElement(*element.semantic, element.type, element.index);
                   });
    return layout;
}

// The table is variadic because the preprocessor splits the braced entries at their commas;
// __VA_ARGS__ puts them back together. The statics sit inside the getter, so each getter has its
// own flag, pointer and table.
#define QUENOR_BUILTIN_LAYOUT(getter, ...)                                                                   \
    GFXVertexLayout* GFXVertexLayout::getter()                                                               \
    {                                                                                                        \
        static std::once_flag once;                                                                          \
        static GFXVertexLayout* layout = nullptr;                                                            \
        static const BuiltInElement elements[] = {__VA_ARGS__};                                              \
        return makeBuiltInLayout(once, layout, elements);                                                    \
    }
} // namespace

using namespace GFXSemantic;

// Elements carry no offset, so each table must list them in the member order of the vertex
// structure it describes. Position, colour and texture coordinate, for example, add up to 12 + 4 +
// 8 = 24 bytes, the size of ImmediatePrimVertex.
QUENOR_BUILTIN_LAYOUT(getPosVertex, {&POSITION, GFXDeclType_Float3, 0})
QUENOR_BUILTIN_LAYOUT(getPosTexVertex, {&POSITION, GFXDeclType_Float3, 0}, {&TEXCOORD, GFXDeclType_Float2, 0})
QUENOR_BUILTIN_LAYOUT(getPositionColor, {&POSITION, GFXDeclType_Float3, 0}, {&COLOR, GFXDeclType_Color, 0})
QUENOR_BUILTIN_LAYOUT(getPosNormalColorVertex, {&POSITION, GFXDeclType_Float3, 0},
                      {&NORMAL, GFXDeclType_Float3, 0}, {&COLOR, GFXDeclType_Color, 0})
QUENOR_BUILTIN_LAYOUT(getPosColorTexVertexFormat, {&POSITION, GFXDeclType_Float3, 0},
                      {&COLOR, GFXDeclType_Color, 0}, {&TEXCOORD, GFXDeclType_Float2, 0})
QUENOR_BUILTIN_LAYOUT(getPosNormalTexVertex, {&POSITION, GFXDeclType_Float3, 0},
                      {&NORMAL, GFXDeclType_Float3, 0}, {&TEXCOORD, GFXDeclType_Float2, 0})
QUENOR_BUILTIN_LAYOUT(getPosNormalTangentTexVertex, {&POSITION, GFXDeclType_Float3, 0},
                      {&NORMAL, GFXDeclType_Float3, 0}, {&TANGENT, GFXDeclType_Float3, 0},
                      {&TEXCOORD, GFXDeclType_Float2, 0})
QUENOR_BUILTIN_LAYOUT(getPosColorNormalTex2Vertex, {&POSITION, GFXDeclType_Float3, 0},
                      {&COLOR, GFXDeclType_Color, 0}, {&NORMAL, GFXDeclType_Float3, 0},
                      {&TEXCOORD, GFXDeclType_Float2, 0}, {&TEXCOORD, GFXDeclType_Float2, 1})
QUENOR_BUILTIN_LAYOUT(getPosNormalTangentBinormalTexVertex, {&POSITION, GFXDeclType_Float3, 0},
                      {&NORMAL, GFXDeclType_Float3, 0}, {&TANGENT, GFXDeclType_Float3, 0},
                      {&BINORMAL, GFXDeclType_Float3, 0}, {&TEXCOORD, GFXDeclType_Float2, 0})
QUENOR_BUILTIN_LAYOUT(getPosNormalTangentBinormalTex2Vertex, {&POSITION, GFXDeclType_Float3, 0},
                      {&NORMAL, GFXDeclType_Float3, 0}, {&TANGENT, GFXDeclType_Float3, 0},
                      {&BINORMAL, GFXDeclType_Float3, 0}, {&TEXCOORD, GFXDeclType_Float2, 0},
                      {&TEXCOORD, GFXDeclType_Float2, 1})
