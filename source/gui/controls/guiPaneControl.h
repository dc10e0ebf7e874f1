// GuiPaneControl: one child under a caption header; a click on the header
// folds the pane to the header's height or unfolds it to its former size.
// GuiPanel: a container that paints a left-to-right two-colour gradient
// from its profile's fill colours when the profile is not opaque.
//
// Contract: main thread only. A pane whose profile has no font does not
// wake.
#pragma once

#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "gui/controls/guiContainer.h"

class GuiPaneControl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiPaneControl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiPaneControl();

    void setCollapsed(bool collapse);
    bool isCollapsed() const { return mCollapsed; }
    bool isPressed() const { return mPressed; }
    const Point2I& getThumbSize() const { return mThumbSize; }
    const String& getCaption() const { return mCaption; }

    bool resize(const Point2I& position, const Point2I& extent) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void setActive(bool active) override;

    virtual void setCaptionID(const char* name);
    virtual void setCaptionTextIndex(std::int32_t index);

private:
    bool inHeader(const GuiInputEvent& event) const;
    void endPress();

    bool mCollapsable = true;
    bool mCollapsed = false;
    bool mBarBehindText = true;
    Point2I mOriginalExtent{10, 10};
    String mCaption = "A Pane";
    InternedString mCaptionID;
    Point2I mThumbSize{20, 20};
    bool mMouseOver = false;
    bool mPressed = false;
};

class GuiPanel : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiPanel> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiPanel();

    void setVisible(bool visible) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
};
