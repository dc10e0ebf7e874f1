// DecalInstance: one decal in the world, with the flags that steer it and
// the vertex its clipped geometry is made of.
//
// Contract: main thread only. A decal record belongs to the decal file that
// allocated it (or to whoever made it); its geometry is one block that the
// manager allocates and returns.
#pragma once

#include <cstdint>

#include "gfx/gfxTextureObject.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

class DecalData;

enum DecalFlags : std::uint8_t
{
    PermanentDecal = 1 << 0, ///< never expires by lifetime
    SaveDecal = 1 << 1,      ///< saved with the level; changes make the manager dirty
    ClipDecal = 1 << 2,      ///< geometry must be rebuilt before the next draw
    CustomDecal = 1 << 3,    ///< clipped by its owner and drawn with its custom texture
    GrowingDecal = 1 << 4,   ///< grows from startSize to the datablock's growSize
};

/// The decal vertex layout: 48 bytes.
struct DecalVertex
{
    Point3F point;
    Point3F normal;
    Point3F tangent;
    /// Four bytes in the device's colour order.
    std::uint8_t color[4];
    Point2F texCoord;
};
static_assert(sizeof(DecalVertex) == 48, "the decal vertex layout");

struct DecalInstance
{
    /// On a free list this slot links to the next free record.
    DecalData* dataBlock = nullptr;
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F normal{0.0f, 0.0f, 1.0f};
    Point3F tangent{1.0f, 0.0f, 0.0f};
    float size = 1.0f;
    float startSize = 1.0f;
    std::uint32_t createTime = 0;
    float visibility = 1.0f;
    /// -1 when no alpha was written into the vertex colours.
    float lastAlpha = -1.0f;
    std::int32_t textureRectIdx = 0;
    DecalVertex* vertices = nullptr;
    std::uint16_t* indices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
    std::uint8_t flags = 0;
    /// 0 means the datablock's.
    std::uint8_t renderPriority = 0;
    /// Index in the manager's table; -1 for none.
    std::int32_t id = -1;
    /// Drawn instead of the material's texture for custom decals; not owned.
    GFXTexHandle* customTexture = nullptr;

    std::uint8_t getRenderPriority() const;
    /// Columns tangent, normal x tangent, normal; translation position. The
    /// bottom row stays as the caller set it.
    void getWorldMatrix(MatrixF* matrix) const;
    /// The decal's size on screen: size / (distance - size / 2) times the
    /// world-to-screen y scale times viewport height / 300; the largest float
    /// when screen-size fading is off or the camera is inside.
    float calcPixelSize(std::uint32_t viewportHeight, const Point3F& cameraPos, float worldToScreenY) const;
};
