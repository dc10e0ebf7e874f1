// GuiButtonCtrl: the everyday text button, drawn from the profile as nine-
// piece bitmap art (four states of nine pieces) or as a filled frame, with
// its label on top. GuiToggleButtonCtrl is the toggle form that follows its
// variable every frame.
#pragma once

#include "gui/buttons/guiButtonBaseCtrl.h"

class GuiButtonCtrl : public GuiButtonBaseCtrl
{
    using Parent = GuiButtonBaseCtrl;

public:
    static ConcreteClassRep<GuiButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Pieces of the four nine-piece states.
    static constexpr std::int32_t kBitmapArrayPieces = 36;

    GuiButtonCtrl();

    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool drawsFromBitmapArray() const { return mDrawFromBitmapArray; }

protected:
    bool mDrawFromBitmapArray = false;
};

class GuiToggleButtonCtrl : public GuiButtonCtrl
{
    using Parent = GuiButtonCtrl;

public:
    static ConcreteClassRep<GuiToggleButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiToggleButtonCtrl();

    /// A change of the variable by script shows at the next frame.
    void beforeRender() override;
};
