// GuiBitmapCtrl: a control that shows one texture stretched over its area,
// or tiled from a start offset when "wrap" is set. The texture comes from an
// image file, held only while awake, or is handed over directly (the name
// then reads "texhandle" and the texture outlives sleep).
//
// Contract: main thread only. A file that does not load leaves the control
// without a texture; it then draws its outline and its children.
#pragma once

#include <cstdint>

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

    /// Stores the name; while awake loads it ("" releases the texture,
    /// "texhandle" keeps it) and with resize takes the texture's size.
    void setBitmap(const char* name, bool resize = false);
    /// Shows the texture (or nothing) until the next setBitmap with a file.
    void setBitmapHandle(const GFXTexHandle& handle);
    /// The tile offset, each coordinate brought into 0..255.
    void setValue(std::int32_t x, std::int32_t y);
    /// Places the control again by its sizing rules inside its parent.
    void updateSizing();

    GFXTextureObject* getBitmapTexture() const { return mTexture; }
    const String& getBitmapName() const { return mBitmapName; }
    bool getWrap() const { return mWrap; }
    void setWrap(bool wrap) { mWrap = wrap; }
    const Point2I& getStartPoint() const { return mStartPoint; }
    /// Places the tiles from code, unwrapped (setValue keeps 0..255).
    void setStartPoint(const Point2I& point) { mStartPoint = point; }

    void inspectPostApply() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;

protected:
    /// For derived controls that tint the image themselves.
    bool mKeepModulation = false;

private:
    static bool setBitmapField(void* object, const char* index, const char* data);
    bool holdsHandedTexture() const;

    String mBitmapName;
    GFXTexHandle mTexture;
    Point2I mStartPoint{0, 0};
    bool mWrap = false;
};

/// "texhandle" (any case): the texture was handed over, not loaded.
bool guiIsTexHandleName(const char* name);
