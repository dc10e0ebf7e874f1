// GuiChunkedBitmapCtrl: one image stretched over the whole control, named by
// its bitmap field or, with useVariable, by the value of the script
// variable its variable field names (the variable wins when both are set).
//
// Contract: main thread only. The texture is held only while awake; an
// image that does not load draws nothing but the children. A changed
// variable shows at the next wake.
#pragma once

#include "core/strings/stringTable.h"
#include "gfx/gfxTextureObject.h"
#include "gui/core/guiControl.h"

class GuiChunkedBitmapCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiChunkedBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    bool onWake() override;
    void onSleep() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;

    /// Stores the name; an awake control sleeps and wakes to load it.
    void setBitmap(const char* filename);
    GFXTextureObject* getTexture() const { return mTexHandle; }

    InternedString mBitmapName;
    bool mUseVariable = false;
    bool mTile = false;

private:
    GFXTexHandle mTexHandle;
};
