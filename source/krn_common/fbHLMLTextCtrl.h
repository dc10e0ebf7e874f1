// fbHLMLTextCtrl: a markup text that lights up under the mouse. While the
// mouse is over it its plain text draws in the profile's highlight colour,
// and one linked text control (markup or callback text) lights with it.
// Enter, leave and move run script texts of its fields; a click runs the
// command. It selects no text and follows no links.
//
// Contract: main thread only. The link empties itself when the linked
// control is deleted.
#pragma once

#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "gui/controls/guiMLTextCtrl.h"

class fbTextCtrl;

class fbHLMLTextCtrl : public GuiMLTextCtrl
{
    using Parent = GuiMLTextCtrl;

public:
    static ConcreteClassRep<fbHLMLTextCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    void linkMarkupCtrl(fbHLMLTextCtrl* control);
    void linkTextCtrl(fbTextCtrl* control);
    /// Links a markup or a callback text; false (and the old link kept) for
    /// any other object.
    bool linkControl(SimObject* object);
    void setHighlighted(bool on) { mHighlighted = on; }
    bool isHighlighted() const { return mHighlighted; }
    GuiControl* getLinkedCtrl() const { return mLinkedCtrl.getPointer(); }

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override {}
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;

private:
    void hover(bool on, InternedString action);

    bool mHLon = true;
    bool mOverActionOn = false;
    InternedString mOverActionCmd;
    InternedString mOutActionCmd;
    InternedString mMouseMoveAction;
    bool mHighlighted = false;
    WeakRefPtr<GuiControl> mLinkedCtrl;
    bool mLinkedIsMarkup = false;
};

/// Lights or clears the highlight of a linked markup or callback text.
void fbSetLinkedHighlight(GuiControl* linked, bool linkedIsMarkup, bool on);
