// GuiCanvas: the root of a window's GUI. Only the part the native menus use
// is here: the canvas names the platform window that holds its menu bar.
//
// Contract: a canvas without a window answers null; the window is not owned.
#pragma once

#include "console/simObject.h"

class NativeMenuHost;

class GuiCanvas : public SimObject
{
public:
    static ConcreteClassRep<GuiCanvas> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimObject::registerFields(); }

    /// The window's menu side, or null when the canvas has no window.
    NativeMenuHost* getMenuHost() const { return mMenuHost; }
    void setMenuHost(NativeMenuHost* host) { mMenuHost = host; }

private:
    NativeMenuHost* mMenuHost = nullptr;
};
