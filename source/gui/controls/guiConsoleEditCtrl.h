// GuiConsoleEditCtrl: the console's input line. A text edit that completes
// script names with Tab (Shift+Tab steps back), wraps the line in an echo
// on Shift+Enter and hands Page Up and Page Down to a scroll container in
// its parent's tree (normally the one holding the log view). Enter runs the
// altCommand, which evaluates the line; the control keeps the focus.
//
// Contract: main thread only. The scroll container is held weakly: once it
// is deleted, the next page key searches again.
#pragma once

#include "console/sim/simObject.h"
#include "gui/controls/guiTextEditCtrl.h"

class GuiScrollCtrl;

class GuiConsoleEditCtrl : public GuiTextEditCtrl
{
    using Parent = GuiTextEditCtrl;

public:
    static ConcreteClassRep<GuiConsoleEditCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// The longest line, in UTF-8 bytes, that Shift+Enter still wraps.
    static constexpr std::uint32_t MaxEchoLineBytes = 1024;

    GuiConsoleEditCtrl();

    bool onKeyDown(const GuiInputEvent& event) override;

    bool usesSiblingScroller() const { return mUseSiblingScroller; }
    GuiScrollCtrl* getSiblingScroller() const;

private:
    void completeAtCursor(bool forward);
    void wrapInEcho();
    /// The scroll container that takes page keys; null when there is none
    /// (which switches the search off).
    GuiScrollCtrl* findSiblingScroller();

    bool mUseSiblingScroller = true;
    SimObjectPtr<GuiScrollCtrl> mSiblingScroller;
};
