// GuiBitmapCtrl: a control that shows one texture stretched over its area,
// or tiled when "wrap" is set. The texture comes from an image file or is
// handed over directly.
//
// Contract: main thread only. A file that does not load leaves the control
// empty; an empty control draws nothing.
#pragma once

#include "core/util/str.h"
#include "gfx/gfxTextureObject.h"
#include "gui/core/guiControl.h"

class GuiBitmapCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Loads the image file; null or "" shows nothing.
    void setBitmap(const char* name);
    /// Shows the texture (or nothing) and forgets the file name.
    void setBitmapHandle(const GFXTexHandle& handle);
    GFXTextureObject* getBitmapTexture() const { return mTexture; }
    const String& getBitmapName() const { return mBitmapName; }
    bool getWrap() const { return mWrap; }

    void onRender(const Point2I& offset, const RectI& updateRect) override;

private:
    static bool setBitmapField(void* object, const char* index, const char* data);

    String mBitmapName;
    GFXTexHandle mTexture;
    bool mWrap = false;
};
