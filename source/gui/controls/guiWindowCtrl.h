// GuiWindowCtrl: a floating window: a caption, the switches saying how the
// player may move, size, minimise, maximise and close it, and the command
// run when it is closed.
//
// Contract: main thread only. Closing runs the close command with
// $ThisControl naming the window and hides the window; nothing else is
// freed.
#pragma once

#include "core/util/str.h"
#include "gui/core/guiControl.h"

class GuiWindowCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiWindowCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Runs the close command, then hides the window.
    void close();
    const String& getText() const { return mText; }
    void setText(const String& text) { mText = text; }

    String mText;
    bool mResizeWidth = true;
    bool mResizeHeight = true;
    bool mCanMove = true;
    bool mCanClose = true;
    bool mCanMinimize = true;
    bool mCanMaximize = true;
    bool mEdgeSnap = true;
    String mCloseCommand;
};
