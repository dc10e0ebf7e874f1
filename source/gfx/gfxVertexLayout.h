// Vertex layouts: the element list of a vertex and the text that describes
// it. Devices build one declaration per distinct description, so equal
// layouts share a declaration. Built-in layouts cover the vertex structures
// the renderers fill.
//
// Contract: main thread only, except the built-in getters, which may be
// first called from any thread. Readers rebuild the derived values when the
// layout changed; the device declaration is owned by the device.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxEnums.h"

/// A device's vertex declaration; devices derive their own.
class GFXVertexDecl
{
public:
    virtual ~GFXVertexDecl() = default;
};

namespace GFXSemantic
{
// Interned, so element semantics compare by pointer-cheap equality.
extern const String POSITION;
extern const String NORMAL;
extern const String BINORMAL;
extern const String TANGENT;
extern const String TANGENTW;
extern const String COLOR;
extern const String TEXCOORD;
} // namespace GFXSemantic

struct GFXVertexElement
{
    std::uint32_t streamIndex = 0;
    String semantic;
    std::uint32_t semanticIndex = 0;
    GFXDeclType type = GFXDeclType_Float4;

    /// Bytes the element's type adds to a vertex; 0 for an unknown type.
    std::uint32_t getSizeInBytes() const;
};

class GFXVertexLayout
{
public:
    GFXVertexLayout() = default;
    GFXVertexLayout(const GFXVertexLayout& other) = default;
    GFXVertexLayout& operator=(const GFXVertexLayout& other) = default;

    /// Appends a default element for the caller to fill.
    GFXVertexElement& appendElement();
    /// Appends a stream-0 element of the semantic (interned), type and index.
    void addElement(const String& semantic, GFXDeclType type, std::uint32_t semanticIndex = 0);
    /// Appends copies of other's elements moved to stream 1 (instance data).
    void appendStream(const GFXVertexLayout& other);
    /// Copies other's element list.
    void assignElements(const GFXVertexLayout& other);
    /// Removes every element and forgets the declaration.
    void clear();

    /// One "stream,semantic,index,type" line per element; rebuilds the flags,
    /// counts and size too.
    void rebuildDescription();

    const String& getDescription();
    bool hasNormal();
    bool hasTangent();
    bool hasColor();
    std::uint32_t getTexCoordCount();
    /// The sum over all elements, whatever their stream.
    std::uint32_t getSizeInBytes();
    std::uint32_t getElementCount() const { return mElements.size(); }
    const GFXVertexElement& getElement(std::uint32_t index) const { return mElements[index]; }
    bool isChanged() const { return mChanged; }

    /// The device declaration, asked of the active device when missing or
    /// when the layout changed; null without a device.
    GFXVertexDecl* getDecl();
    /// Always asks the active device anew.
    GFXVertexDecl* makeDecl();

    // The built-in layouts, made once on first request and kept.
    static GFXVertexLayout* getPosVertex();
    static GFXVertexLayout* getPosTexVertex();
    static GFXVertexLayout* getPositionColor();
    static GFXVertexLayout* getPosNormalColorVertex();
    static GFXVertexLayout* getPosColorTexVertexFormat();
    static GFXVertexLayout* getPosNormalTexVertex();
    static GFXVertexLayout* getPosNormalTangentTexVertex();
    static GFXVertexLayout* getPosColorNormalTex2Vertex();
    static GFXVertexLayout* getPosNormalTangentBinormalTexVertex();
    static GFXVertexLayout* getPosNormalTangentBinormalTex2Vertex();

private:
    void rebuildIfChanged()
    {
        if (mChanged)
            rebuildDescription();
    }

    bool mChanged = true;
    bool mHasNormal = false;
    bool mHasTangent = false;
    bool mHasColor = false;
    std::uint32_t mTexCoordCount = 0;
    std::uint32_t mSizeInBytes = 0;
    String mDescription;
    Vector<GFXVertexElement> mElements;
    GFXVertexDecl* mDecl = nullptr;
};
