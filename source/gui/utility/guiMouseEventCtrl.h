// GuiMouseEventCtrl: relays every left and right button and movement event
// over its rectangle to script, with the modifier keys, the canvas point and
// the click count; it can hold the mouse from a press to its release.
//
// Contract: main thread only. No handler calls the base one: a click runs no
// command and movement is not passed to the parent.
#pragma once

#include <cstdint>

#include "gui/core/guiControl.h"

class GuiMouseEventCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiMouseEventCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Assigns the "$EventModifier::..." globals.
    static void setModifierGlobals();

    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDragged(const GuiInputEvent& event) override;

    // ---- Virtual operations, in slot order: one per script callback ---------

    virtual void callOnMouseDown(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnMouseUp(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnMouseMove(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnMouseDragged(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnMouseEnter(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnMouseLeave(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnRightMouseDown(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnRightMouseUp(std::int32_t modifier, const Point2I& point, std::int32_t clickCount);
    virtual void callOnRightMouseDragged(std::int32_t modifier, const Point2I& point,
                                         std::int32_t clickCount);

    /// Raises the callback of that name (case ignored) with the event's
    /// values; an unknown name does nothing.
    void sendMouseEvent(const char* name, const GuiInputEvent& event);

protected:
    bool mLockMouse = false;
};
