// GuiIconButtonCtrl: a button with one icon image and an optional label on
// a background drawn from its profile. The icon goes left, right or
// centred, or is scaled to the button; the label takes one of five places
// and is shortened with "..." when too wide. With autoSize the button
// sizes itself to its icon and label.
//
// Contract: main thread only. The icon is held only while awake; a missing
// icon file leaves the button without one, silently.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "gfx/gfxTextureObject.h"
#include "gui/buttons/guiButtonCtrl.h"

class GuiIconButtonCtrl : public GuiButtonCtrl
{
    using Parent = GuiButtonCtrl;

public:
    static ConcreteClassRep<GuiIconButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum IconLocation : std::int32_t
    {
        IconLocNone = 0,
        IconLocLeft,
        IconLocRight,
        IconLocCenter,
    };
    enum TextLocation : std::int32_t
    {
        TextLocNone = 0,
        TextLocBottom,
        TextLocRight,
        TextLocTop,
        TextLocLeft,
        TextLocCenter,
    };

    GuiIconButtonCtrl();

    void setBitmap(const char* name);
    GFXTextureObject* getIconTexture() const { return mIconTexture; }

    void onStaticModified(const char* slotName, const char* newValue) override;
    void inspectPostApply() override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;

private:
    bool hasProfileBitmapArray() const;
    void drawArrayFrame(const RectI& bounds, std::int32_t state);

    InternedString mIconBitmap;
    GFXTexHandle mIconTexture;
    IconLocation mIconLocation = IconLocLeft;
    TextLocation mTextLocation = TextLocLeft;
    std::int32_t mTextMargin = 4;
    Point2I mButtonMargin{4, 4};
    bool mSizeIconToButton = false;
    bool mMakeIconSquare = false;
    bool mAutoSize = false;
};

const EngineTypeInfo& engineEnumType(GuiIconButtonCtrl::IconLocation);
const EngineTypeInfo& engineEnumType(GuiIconButtonCtrl::TextLocation);
extern std::int32_t TypeGuiIconButtonIconLocation;
extern std::int32_t TypeGuiIconButtonTextLocation;
