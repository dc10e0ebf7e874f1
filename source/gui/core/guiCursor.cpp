// Cursor images: loading, fields and drawing.
#include "gui/core/guiCursor.h"

#include <cmath>

#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"

// Keeps a cursor's image and placement settings, exposes them as console fields, and draws the
// result. The image name arrives through the bitmapName field or setBitmap. render and
// getTextureSize both go through checkTextureHandle first, so a name that came in as a field is
// loaded on first use.
ConcreteClassRep<GuiCursor> GuiCursor::sClassRep("GuiCursor", "TypeGuiCursor", &SimObject::sClassRep);

const EngineTypeInfo* GuiCursor::staticGetType()
{
    // Built on the first call and shared by later ones; asking for the SimObject type in the
    // initializer makes sure the parent type exists first.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiCursor, _Private::_ConcreteClassBase<GuiCursor>>> sType(
        "GuiCursor", &EngineExportScope::root(),
        "@brief A skin for the mouse cursor: its own image, click zone (hot spot) and render offset, "
        "selected "
        "per canvas with GuiCanvas::setCursor.",
        SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiCursor::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GuiCursor);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiCursor);

std::int32_t TypeGuiCursorRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiCursor> gTypeGuiCursorRef(&TypeGuiCursorRef, "TypeGuiCursorRef");
} // namespace

void GuiCursor::registerFields()
{
    using C = GuiCursor;
    addTypedField("hotSpot", TypePoint2I, fieldOffset(&C::mHotSpot),
                  "The location of the cursor's hot spot (which pixel carries the click).");
    addTypedField(
        "renderOffset", TypePoint2F, fieldOffset(&C::mRenderOffset),
        "Offset of the bitmap, where 0 signifies left edge of the bitmap, 1, the right. Similarly for "
        "the Y-component.");
    // Bound straight to the member, so a write here does not pass through setBitmap; the texture
    // waits for checkTextureHandle.
    addTypedField("bitmapName", TypeFilename, fieldOffset(&C::mBitmapName),
                  "File name of the bitmap for the cursor.");
    SimObject::registerFields();
}

bool GuiCursor::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A missing group, or an object of another type under that name, gives null here and the
    // cursor still registers.
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("GuiDataGroup")))
        group->addObject(this);
    return true;
}

void GuiCursor::setBitmap(const char* name)
{
    mBitmapName = StringTable::get().insert(name ? name : "", true);
    // The old texture goes first, so a failed load leaves no image, while mExtent keeps its
    // earlier value.
    mTextureObject.free();
    if (mTextureObject.setFromFile(mBitmapName.c_str(), &GFXGuiCursorProfile, "GuiCursor"))
        mExtent = Point2I(mTextureObject->mBitmapSize.x, mTextureObject->mBitmapSize.y);
}

bool GuiCursor::checkTextureHandle()
{
    // Having no name counts as success, so true does not promise a texture and callers must test
    // the handle too. A failed load is not remembered, so the next call tries again.
    if (mTextureObject || !mBitmapName || !*mBitmapName.c_str())
        return true;
    if (!mTextureObject.setFromFile(mBitmapName.c_str(), &GFXGuiCursorProfile, "GuiCursor"))
        return false;
    mExtent = Point2I(mTextureObject->mBitmapSize.x, mTextureObject->mBitmapSize.y);
    return true;
}

Point2I GuiCursor::getTextureSize()
{
    (void)checkTextureHandle();
    if (!mTextureObject)
        return Point2I(0, 0);
    return Point2I(mTextureObject->getWidth(), mTextureObject->getHeight());
}

void GuiCursor::render(const Point2I& position)
{
    if (!checkTextureHandle() || !mTextureObject)
        return;
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    GFXTextureObject* texture = mTextureObject.getPointer();
    const RectI whole(0, 0, texture->getWidth(), texture->getHeight());
    // Both sides must be nonzero to stretch; this path puts the corner at position and ignores
    // mRenderOffset.
    if (mRenderSize.x != 0 && mRenderSize.y != 0)
    {
        draw->drawBitmapStretchRegion(texture, RectI(position, mRenderSize), whole);
        return;
    }
    // With a 33 pixel wide image, an offset of 0.5 and position.x 100, 16.5 truncates to 16 and
    // the left edge lands at 84.
    const Point2I size(texture->mBitmapSize.x, texture->mBitmapSize.y);
    // The offset is a script field: the corner is worked in doubles and held
    // to the integers.
    const Point2I at(
        saturatedInt32(position.x -
                       std::trunc(static_cast<double>(static_cast<float>(size.x) * mRenderOffset.x))),
        saturatedInt32(position.y -
                       std::trunc(static_cast<double>(static_cast<float>(size.y) * mRenderOffset.y))));
    draw->clearBitmapModulation();
    draw->drawBitmapRegion(texture, at, whole);
}
