// GuiCanvas: the root of a window's GUI. Only what the native menus and the
// controls below the canvas use is here: the canvas names the platform
// window that holds its menu bar, keeps the tree's keyboard focus, the mouse
// lock, the accelerator list and the record of a pushed platform cursor.
//
// Contract: a canvas without a window answers null; the window is not owned.
// Controls reach the canvas through GuiControl::getRoot only.
#pragma once

#include <cstdint>
#include <vector>

#include "console/simObject.h"
#include "core/util/refBase.h"
#include "math/mRect.h"

class GuiControl;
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

    /// One key that triggers a control's action from anywhere on the canvas.
    struct AccKeyMap
    {
        WeakRefPtr<GuiControl> ctrl;
        std::uint32_t index = 0;
        std::uint32_t keyCode = 0;
        std::uint32_t modifier = 0;
    };

    /// The control that holds the keyboard focus, or null.
    GuiControl* getFirstResponder() const;
    /// Moves the focus; the chain of setFirstResponder calls ends here.
    void setFirstResponder(GuiControl* control);

    GuiControl* getMouseLockedControl() const;
    void mouseLock(GuiControl* control);
    /// Releases the lock only when control holds it.
    void mouseUnlock(GuiControl* control);

    /// An entry with key code 0 is not usable and is ignored.
    void addAcceleratorKey(GuiControl* control, std::uint32_t index, std::uint32_t keyCode,
                           std::uint32_t modifier);
    const std::vector<AccKeyMap>& getAcceleratorMap() const { return mAcceleratorMap; }

    /// Adds a canvas rectangle to the area redrawn next frame.
    void addUpdateRegion(const Point2I& position, const Point2I& extent);
    const RectI& getUpdateRegion() const { return mUpdateRegion; }

    /// Id of a platform cursor pushed on the window, -1 for none.
    std::int32_t getPushedCursor() const { return mPushedCursor; }
    void setPushedCursor(std::int32_t cursor) { mPushedCursor = cursor; }

private:
    NativeMenuHost* mMenuHost = nullptr;
    WeakRefPtr<GuiControl> mFirstResponder;
    WeakRefPtr<GuiControl> mMouseCapturedControl;
    std::vector<AccKeyMap> mAcceleratorMap;
    std::int32_t mPushedCursor = -1;
    RectI mUpdateRegion{0, 0, 0, 0};
};
