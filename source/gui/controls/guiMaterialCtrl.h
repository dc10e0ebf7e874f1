// GuiMaterialCtrl: an editor control that paints the visible part of its
// area with a named material on a flat quad.
//
// Contract: main thread only. The material instance exists only while the
// control is awake and its name names a material; without one the control
// draws like a plain control. Drawing needs the client scene manager.
#pragma once

#include <memory>

#include "core/util/str.h"
#include "gui/controls/guiContainer.h"

class BaseMatInstance;

class GuiMaterialCtrl : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiMaterialCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiMaterialCtrl();
    ~GuiMaterialCtrl() override;

    bool onWake() override;
    void onSleep() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;

    /// Stores the name and, while awake, makes its instance; an unknown or
    /// empty name leaves none. Always succeeds.
    bool setMaterial(const String& name);
    const String& getMaterialName() const { return mMaterialName; }
    bool hasMaterialInstance() const { return mMaterialInst != nullptr; }

private:
    static bool setMaterialField(void* object, const char* index, const char* data);
    static const char* getMaterialField(void* object, const char* data);

    String mMaterialName;
    std::unique_ptr<BaseMatInstance> mMaterialInst;
};
