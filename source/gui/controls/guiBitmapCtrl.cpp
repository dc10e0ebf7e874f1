// The bitmap control: its image, from a file or a handle, and its drawing.
#include "gui/controls/guiBitmapCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
constexpr const char* kGuiBitmapCtrlDoc = "A gui control that is used to display an image.";
} // namespace

ConcreteClassRep<GuiBitmapCtrl> GuiBitmapCtrl::sClassRep("GuiBitmapCtrl", "TypeGuiBitmapCtrl",
                                                         &GuiControl::sClassRep, "Gui Images",
                                                         kGuiBitmapCtrlDoc);

const EngineTypeInfo* GuiBitmapCtrl::staticGetType()
{
    static EngineClassTypeInfo<GuiBitmapCtrl, _Private::_ConcreteClassBase<GuiBitmapCtrl>> sType(
        "GuiBitmapCtrl", &EngineExportScope::root(), kGuiBitmapCtrlDoc, GuiControl::staticGetType());
    return &sType;
}

const EngineTypeInfo* GuiBitmapCtrl::getType() const
{
    return staticGetType();
}

bool GuiBitmapCtrl::setBitmapField(void* object, const char*, const char* data)
{
    static_cast<GuiBitmapCtrl*>(object)->setBitmap(data);
    return false;
}

void GuiBitmapCtrl::registerFields()
{
    using C = GuiBitmapCtrl;
    addGuardedField("bitmap", TypeImageFilename, fieldOffset(&C::mBitmapName), &setBitmapField, nullptr,
                    "The bitmap file to display in the control.");
    addTypedField("wrap", TypeBool, fieldOffset(&C::mWrap),
                  "If true, the bitmap is tiled inside the control rather than stretched to fit.");
    Parent::registerFields();
}

void GuiBitmapCtrl::setBitmap(const char* name)
{
    mBitmapName = name ? name : "";
    mTexture.free();
    if (!mBitmapName.isEmpty())
        (void)mTexture.setFromFile(mBitmapName, &GFXDefaultStaticDiffuseProfile, "GuiBitmapCtrl::setBitmap");
}

void GuiBitmapCtrl::setBitmapHandle(const GFXTexHandle& handle)
{
    mBitmapName = String();
    mTexture = handle;
}

void GuiBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && !mTexture.isNull())
    {
        const RectI area(offset, getExtent());
        const std::int32_t width = mTexture->getWidth();
        const std::int32_t height = mTexture->getHeight();
        if (mWrap && width > 0 && height > 0)
        {
            for (std::int32_t y = 0; y < area.extent.y; y += height)
                for (std::int32_t x = 0; x < area.extent.x; x += width)
                    draw->drawBitmapStretch(mTexture,
                                            RectI(area.point.x + x, area.point.y + y, width, height));
        }
        else
            draw->drawBitmapStretch(mTexture, area);
    }
    renderChildren(offset, updateRect);
}
