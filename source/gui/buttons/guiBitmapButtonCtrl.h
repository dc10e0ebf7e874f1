// GuiBitmapButtonCtrl: a button drawn from image files named after one base
// name: "_n", "_h", "_d" and "_i" for the mouse states and, with modifiers
// on, "_ctrl", "_alt" and "_shift" sets chosen by the held key. Without any
// texture it falls back to the text-button look. GuiBitmapButtonTextCtrl
// draws the label over the image.
//
// Contract: main thread only. File textures are held only while awake;
// textures copied from another button ("texhandle") outlive sleep.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "gfx/gfxTextureObject.h"
#include "gui/buttons/guiButtonCtrl.h"

class GuiBitmapButtonCtrl : public GuiButtonCtrl
{
    using Parent = GuiButtonCtrl;

public:
    static ConcreteClassRep<GuiBitmapButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum BitmapMode : std::int32_t
    {
        BitmapStretched = 0,
        BitmapCentered = 1,
    };
    enum Modifier : std::int32_t
    {
        ModifierNone = 0,
        ModifierCtrl,
        ModifierAlt,
        ModifierShift,
        NumModifiers,
    };
    enum State : std::int32_t
    {
        StateNormal = 0,
        StateHighlighted,
        StateDepressed,
        StateInactive,
    };
    struct Textures
    {
        GFXTexHandle mTextureNormal;
        GFXTexHandle mTextureHighlight;
        GFXTexHandle mTextureDepressed;
        GFXTexHandle mTextureInactive;
    };

    GuiBitmapButtonCtrl();

    void setBitmap(const String& name);
    /// Shares the source's textures; they then survive sleep.
    void copyBitmapHandles(GuiBitmapButtonCtrl* source);
    void setAutoFitExtents(bool fit);
    void setScriptHighlight(bool on) { mScriptHighlight = on; }
    void setScriptForceHighlight(bool on) { mScriptHighlight = mScriptForceHighlight = on; }
    const String& getBitmap() const { return mBitmapName; }
    const Textures& getTextures(std::int32_t modifier) const { return mTextures[modifier]; }

    /// The modifier of the held keys (none unless modifiers are in use).
    Modifier currentModifier() const;
    State currentState() const;
    /// The texture a draw now shows; null for the text-button look.
    GFXTextureObject* currentTexture() const;

    void inspectPostApply() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void onAction() override;

    virtual void renderButton(GFXTextureObject* texture, const Point2I& offset, const RectI& updateRect);
    virtual void callOnDefaultClick();
    virtual void callOnCtrlClick();
    virtual void callOnAltClick();
    virtual void callOnShiftClick();

private:
    static bool setBitmapField(void* object, const char* index, const char* data);
    static bool setAutoFitField(void* object, const char* index, const char* data);
    void loadBitmap(const String& name, bool mayFallBack);
    void emptyTextures();
    void finishLoad();

    bool mScriptHighlight = false;
    bool mScriptForceHighlight = false;
    bool mAutoFitExtents = false;
    bool mUseModifiers = false;
    bool mUseStates = true;
    BitmapMode mBitmapMode = BitmapStretched;
    String mBitmapName;
    Textures mTextures[NumModifiers];
};

class GuiBitmapButtonTextCtrl : public GuiBitmapButtonCtrl
{
    using Parent = GuiBitmapButtonCtrl;

public:
    static ConcreteClassRep<GuiBitmapButtonTextCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    void renderButton(GFXTextureObject* texture, const Point2I& offset, const RectI& updateRect) override;

private:
    std::int32_t mTextPadding = 1;
};

const EngineTypeInfo& engineEnumType(GuiBitmapButtonCtrl::BitmapMode);
extern std::int32_t TypeGuiBitmapMode;
