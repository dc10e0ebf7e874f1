// GuiCursor: one look of the mouse cursor: an image, the pixel that carries
// the click (hot spot) and where the image sits relative to the point it is
// drawn for. The canvas draws its current cursor every frame.
//
// Contract: main thread only. A missing image draws nothing; the texture is
// loaded on first use and held until setBitmap replaces it.
#pragma once

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "gfx/gfxTextureObject.h"
#include "math/mPoint2.h"

/// The console type of a reference to one.
extern std::int32_t TypeGuiCursorRef;

class GuiCursor : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<GuiCursor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Joins "GuiDataGroup" when it exists.
    bool onAdd() override;

    /// Loads the named image at once; extent follows the image.
    void setBitmap(const char* name);
    /// False only when a named image fails to load.
    bool checkTextureHandle();
    /// Draws for a point (the mouse position minus the hot spot).
    void render(const Point2I& position);
    /// Draws stretched to size from now on; extent follows.
    void setRenderSize(const Point2I& size)
    {
        mRenderSize = size;
        mExtent = size;
    }
    void clearRenderSize() { mRenderSize = Point2I(0, 0); }
    /// (0, 0) without a texture.
    Point2I getTextureSize();

    const Point2I& getHotSpot() const { return mHotSpot; }
    const Point2I& getExtent() const { return mExtent; }
    GFXTextureObject* getTexture() const { return mTextureObject.getPointer(); }

private:
    InternedString mBitmapName;
    Point2I mHotSpot{0, 0};
    Point2F mRenderOffset{0.0f, 0.0f};
    Point2I mExtent{1, 1};
    Point2I mRenderSize{0, 0};
    GFXTexHandle mTextureObject;
};
