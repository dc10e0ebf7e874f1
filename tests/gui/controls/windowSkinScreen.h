// A screen for window tests: the test canvas with a window profile whose
// 23-piece skin has 14 x 16 title buttons (a title bar of 20), 8 x 20 top
// pieces, side pieces 4 wide and bottom pieces 4 high, text offset (6, 2)
// and left justification; a cursor controller that records its shapes.
#pragma once

#include <string>
#include <vector>

#include "gfx/D3D9/recordedD3D9Window.h"
#include "gui/controls/guiWindowCtrl.h"
#include "gui/guiScreenTest.h"
#include "support/bitmapArraySkin.h"
#include "support/mountedFolder.h"
#include "windowmanager/platformCursorController.h"

namespace test
{
inline std::vector<Point2I> windowSkinSizes(std::size_t count = GuiWindowCtrl::kBitmapPieces)
{
    std::vector<Point2I> sizes;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i < 12)
            sizes.push_back(Point2I(14, 16));
        else if (i < 18)
            sizes.push_back(Point2I(8, 20));
        else if (i < 20)
            sizes.push_back(Point2I(4, 8));
        else
            sizes.push_back(Point2I(4, 4));
    }
    return sizes;
}

inline ColorI windowSkinColor(std::int32_t entry)
{
    return ColorI(static_cast<std::uint8_t>(entry * 10), 50, 200, 255);
}

/// Keeps the shapes pushed and the current one; moves nothing on screen.
class RecordingCursorController : public PlatformCursorController
{
public:
    RecordingCursorController() : PlatformCursorController(nullptr) { mCursors.push_back(CursorEntry{}); }
    bool setCursorPosition(std::int32_t, std::int32_t) override { return true; }
    Point2I getCursorPosition() override { return Point2I(0, 0); }
    void setCursorVisible(bool) override {}
    bool isCursorVisible() override { return true; }
    void setCursorFromFile(const char*, bool) override {}
    void setCursorShape(std::uint32_t shapeId) override { mShape = shapeId; }
    std::int32_t getDoubleClickTime() override { return 500; }
    std::int32_t getDoubleClickWidth() override { return 4; }
    std::int32_t getDoubleClickHeight() override { return 4; }
    bool addCustomCursor(const char*, std::uint32_t) override { return false; }
    bool hasCustomCursor(std::uint32_t) const override { return false; }

    std::uint32_t mShape = 0;
};

/// A window on no screen whose only use is its cursor controller.
class CursorOnlyWindow : public RecordedD3D9Window
{
public:
    CursorOnlyWindow() { mCursorController = new RecordingCursorController; }
    RecordingCursorController* cursor() const
    {
        return static_cast<RecordingCursorController*>(mCursorController);
    }
};

class WindowSkinScreen : public GuiScreenTest
{
protected:
    WindowSkinScreen()
    {
        mFolder.write("window.png", bitmapArrayPng(windowSkinSizes(), windowSkinColor));
        mFolder.write("short.png", bitmapArrayPng(windowSkinSizes(22), windowSkinColor));
        Con::evaluateText("new GuiControlProfile(WsWindowProfile : GuiDefaultProfile) {"
                          "  bitmap = \"wskin:/window.png\"; hasBitmapArray = true;"
                          "  textOffset = \"6 2\"; justify = \"left\"; fillColor = \"20 30 40\"; };"
                          "new GuiControlProfile(WsRightProfile : WsWindowProfile) { justify = \"right\"; };"
                          "new GuiControlProfile(WsShortProfile : WsWindowProfile) {"
                          "  bitmap = \"wskin:/short.png\"; };");
    }

    /// Moves the canvas's cursor to a point (a drag while a button is down).
    void moveTo(std::int32_t x, std::int32_t y)
    {
        const Point2F at = mCanvas->getCursorPoint();
        mCanvas->cursorNudge(static_cast<float>(x) - at.x, static_cast<float>(y) - at.y);
    }
    /// Press at one canvas point, drag to another and release there.
    void drag(const Point2I& from, const Point2I& to)
    {
        moveTo(from.x, from.y);
        mCanvas->cursorClick(0, true);
        moveTo(to.x, to.y);
        mCanvas->cursorClick(0, false);
    }

    MountedFolder mFolder{"wskin"};
};
} // namespace test
