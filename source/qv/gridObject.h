// GridObject: the game map's tile grid drawn over the level, one per map,
// named "theGridObject". The server object follows the camera or the
// controlled character and carries the mode; the client ghost rebuilds the
// tile quads and outlines every frame it is rendered and draws them in the
// translucent object pass.
//
// Contract: main thread only. Nothing is drawn while the geometry is not
// ready (a rebuild that stops early leaves it so) or while hidden.
#pragma once

#include <cstdint>

#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mColor.h"
#include "qnr/gamebase/gameBase.h"

class BaseMatInstance;
class CCharacter;
class SceneRenderState;
struct DelegateRenderInst;

class GridObject : public GameBase
{
    using Parent = GameBase;

public:
    static constexpr const char* ObjectName = "theGridObject";

    enum DisplayMode : std::int32_t
    {
        DisplayOff = 0,
        DisplayEditorGrid = 1,
        DisplayWorldGrid = 2,
        DisplayGameGrid = 3,
    };

    /// Ghost update bits.
    enum : std::uint32_t
    {
        TransformMask = 1u << 6,
        ModeMask = 1u << 7,
    };

    /// One vertex: position, normal (fills only), colour in device order.
    struct GridVertex
    {
        float position[3];
        float normal[3];
        std::uint8_t color[4];
    };
    static_assert(sizeof(GridVertex) == 28, "the device reads position, normal and colour packed");

    static constexpr std::int32_t FillVerticesPerTile = 6;
    static constexpr std::int32_t LineVerticesPerTile = 5;

    /// The combat colours, in this order.
    enum ColorIndex : std::int32_t
    {
        FillPass,
        LinePass,
        FillUnpass,
        LineUnpass,
        FillAttack,
        LineAttack,
        FillPassInReach,
        LinePassInReach,
        FillUnpassInReach,
        LineUnpassInReach,
        FillArea,
        LineArea,
        FillPlace,
        LinePlace,
        ColorCount,
    };

    static ConcreteClassRep<GridObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    GridObject();
    ~GridObject() override;

    bool onAdd() override;
    void onRemove() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Marks TransformMask.
    void setTransform(const MatrixF& transform) override;
    /// Rebuilds the geometry (when shown) and submits the grid's draw.
    void prepareRender(SceneRenderState* state) override;
    /// Follows the camera's look-at point or the controlled character.
    void processTick(const Move* move) override;

    /// Mode 0 also drops the geometry; marks ModeMask.
    void setGridMode(std::int32_t mode);
    std::int32_t getGridMode() const { return mMode; }
    /// Marks ModeMask.
    void toggleHidden();
    bool isHidden() const { return mHidden; }

    /// Rebuilds the buffer for the current mode.
    void updateGeometry();
    /// The combat colours for the current opacity; the base colours are
    /// read from their script variables once per run.
    void updateColors();
    /// Draws the built geometry; nothing when it is not ready.
    void renderGrid(SceneRenderState* state);

    bool isGeometryReady() const { return !mNotReady; }
    std::int32_t getTileCount() const { return mTileCount; }
    std::int32_t getFillVertexCount() const { return mFillVertexCount; }
    std::int32_t getLineVertexCount() const { return mLineVertexCount; }
    const ColorI& getColor(ColorIndex index) const { return mColors[index]; }
    GFXVertexBuffer* getVertexBuffer() const { return mVertexBuffer.getPointer(); }

    /// The fill and outline alphas a grid opacity gives: truncate(o x 255)
    /// clamped to a byte, and twice that, held at 255.
    static std::uint8_t fillAlphaFor(float opacity);
    static std::uint8_t lineAlphaFor(std::uint8_t fillAlpha);
    /// Forgets the base colours read so far (the next setup reads them again).
    static void resetBaseColors();

private:
    void renderGridInst(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);
    /// Editor and world modes; false when nothing was built.
    bool buildEditorOrWorld(const Point3F& position, Box3F& bounds);
    /// The controlled character's walk and weapon-reach tiles; false when
    /// the overlay is not shown now.
    bool buildCombat(const Point3F& position, Box3F& bounds);
    /// Before a fight's first blow: the tiles of the fight's area the
    /// controlled character may be set on, and no others.
    bool buildPlacement(CCharacter& character, const Point3F& position, Box3F& bounds);
    /// Ends every rebuild: box, world box, transform and state blocks.
    void finishGeometry(const Point3F& position, const Box3F& bounds);
    /// A new buffer of count vertices, locked; null when the device makes none.
    GridVertex* allocVertices(std::int32_t count);

    GFXStateBlockRef mStateBlock;
    GFXStateBlockRef mStateBlockCullCW;
    GFXVertexBufferRef mVertexBuffer;
    std::int32_t mTileCount = 0;
    std::int32_t mFillVertexCount = 0;
    std::int32_t mLineVertexCount = 0;
    std::int32_t mMode = DisplayOff;
    bool mNotReady = true;
    bool mHidden = false;
    ColorI mColors[ColorCount] = {};
    float mColorAlphaKey = -1.0f;
};

extern std::int32_t TypeGridObjectRef;
