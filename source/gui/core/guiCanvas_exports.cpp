// The typed engine exports of the canvas's script methods, the canvas
// reference type and the single-instance guard. Each export takes the canvas
// first; a null canvas does nothing and answers the empty result.
#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiExportCall.h"
#include "platform/platformInstance.h"
#include "windowmanager/platformWindowManager.h"

// The id is constant-initialised to -1, so it already holds a value when the constructor below
// takes its address. It stands outside the unnamed namespace and so has external linkage, which
// the helpers below do not.
std::int32_t TypeGuiCanvasRef = -1;

namespace
{
// No other line here uses this object by name; constructing it during static initialisation is
// what joins the id to the type name. Removing it as unreferenced would leave the two unconnected.
SimObjectRefConsoleBaseType<GuiCanvas> gTypeGuiCanvasRef(&TypeGuiCanvasRef, "TypeGuiCanvasRef");

// Answers an object id rather than a pointer. A result of -1 covers two cases, a null canvas and a
// canvas without content, and the caller cannot tell them apart.
std::int32_t canvasExportGetContent(GuiCanvas* self)
{
    // The second argument is the answer for a null canvas. It matches the lambda's own "no
    // content" value, so both paths give the same number.
    return guiExportCall(self, -1,
                         [](GuiCanvas& c)
                         {
                             GuiControl* content = c.getContent();
                             return content ? static_cast<std::int32_t>(content->getId()) : -1;
                         });
}

// Written out by hand instead of through guiExportDo because the two null cases differ: a null
// canvas is ignored silently, while a null control is reported on the console.
void canvasExportSetContent(GuiCanvas* self, GuiControl* control)
{
    // The canvas is tested first, so a call with both arguments null returns here and logs
    // nothing.
    if (!self)
        return;
    // A null control leaves the present content in place; this export cannot be used to clear the
    // canvas.
    if (!control)
    {
        Con::errorLine("GuiCanvas::setContent - Invalid control specified");
        return;
    }
    self->setContent(control);
}

// On/off and shown/hidden are two separate settings: this pair goes through setCursorOn and is
// read back by isCursorOn, while showCursor and hideCursor go through showCursor and are read back
// by isCursorShown.
void canvasExportCursorOn(GuiCanvas* self)
{
    guiExportDo(self, [](GuiCanvas& c) { c.setCursorOn(true); });
}

void canvasExportCursorOff(GuiCanvas* self)
{
    guiExportDo(self, [](GuiCanvas& c) { c.setCursorOn(false); });
}

// Follows the same pattern as canvasExportSetContent: silent on a null canvas, an error line on a
// null cursor, and in both cases the current cursor stays.
void canvasExportSetCursor(GuiCanvas* self, GuiCursor* cursor)
{
    if (!self)
        return;
    if (!cursor)
    {
        Con::errorLine("GuiCanvas::setCursor - Invalid GuiCursor name or ID");
        return;
    }
    self->setCursor(cursor);
}

void canvasExportRenderFront(GuiCanvas* self, bool enable)
{
    // The flag is captured by value, so one export serves both turning the mode on and turning it
    // off.
    guiExportDo(self, [enable](GuiCanvas& c) { c.renderFront(enable); });
}

void canvasExportShowCursor(GuiCanvas* self)
{
    guiExportDo(self, [](GuiCanvas& c) { c.showCursor(true); });
}

void canvasExportHideCursor(GuiCanvas* self)
{
    guiExportDo(self, [](GuiCanvas& c) { c.showCursor(false); });
}

bool canvasExportIsCursorOn(GuiCanvas* self)
{
    // A null canvas answers false, the same as a canvas whose cursor is off.
    return guiExportCall(self, false, [](GuiCanvas& c) { return c.isCursorOn(); });
}

bool canvasExportIsCursorShown(GuiCanvas* self)
{
    return guiExportCall(self, false, [](GuiCanvas& c) { return c.isCursorShown(); });
}

void canvasExportRepaint(GuiCanvas* self, std::int32_t elapsedMs)
{
    // The elapsed time is handed on as given; zero and negative values are not filtered here.
    guiExportDo(self, [elapsedMs](GuiCanvas& c) { c.repaint(elapsedMs); });
}

void canvasExportReset(GuiCanvas* self)
{
    // The script name is reset, but the call touches only the update regions through
    // resetUpdateRegions.
    guiExportDo(self, [](GuiCanvas& c) { c.resetUpdateRegions(); });
}

Point2I canvasExportGetCursorPos(GuiCanvas* self)
{
    // The fallback (0, 0) is also a possible cursor position, so a script cannot use it to detect
    // a null canvas.
    return guiExportCall(self, Point2I(0, 0), [](GuiCanvas& c) { return c.getCursorPos(); });
}

Point2I canvasExportGetRealCursorPos(GuiCanvas* self)
{
    return guiExportCall(self, Point2I(0, 0), [](GuiCanvas& c) { return c.getRealCursorPos(); });
}

// Answers 0 when there is no control, unlike getContent, which answers -1. Scripts test for these
// values, so the two must not be unified casually.
std::int32_t canvasExportGetMouseControl(GuiCanvas* self)
{
    return guiExportCall(self, 0,
                         [](GuiCanvas& c)
                         {
                             // The control is fetched once and tested before its id is read, since
                             // the canvas may have no control under the mouse.
                             GuiControl* control = c.getMouseControl();
                             return control ? static_cast<std::int32_t>(control->getId()) : 0;
                         });
}

Point2I canvasExportGetExtent(GuiCanvas* self)
{
    return guiExportCall(self, Point2I(0, 0), [](GuiCanvas& c) { return c.getExtent(); });
}

void canvasExportSetWindowTitle(GuiCanvas* self, String title)
{
    // The title is this export's own parameter, so capturing it by reference avoids a copy, and
    // the pointer from c_str() stays valid only until the export returns.
    guiExportDo(self, [&title](GuiCanvas& c) { c.setWindowTitle(title.c_str()); });
}

// The canvas parameter is unnamed because the monitor queries go to the window manager instead.
// They therefore give the same answer for a null canvas as for a real one.
std::int32_t canvasExportFindFirstMatchingMonitor(GuiCanvas*, String name)
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    // Without a window manager the answer is -1, which cannot be mistaken for the index of a first
    // monitor at 0.
    return manager ? manager->findMonitorByName(name.c_str()) : -1;
}

std::int32_t canvasExportGetMonitorCount(GuiCanvas*)
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    // Zero without a manager means that a script loop from 0 up to the count simply runs no
    // rounds.
    return manager ? manager->getMonitorCount() : 0;
}

String canvasExportGetMonitorName(GuiCanvas*, std::int32_t index)
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    // The index is not range-checked here; it goes to the manager as it came. Only a missing
    // manager is handled, by an empty String.
    return manager ? manager->getMonitorName(index) : String();
}

RectI canvasExportGetMonitorRect(GuiCanvas*, std::int32_t index)
{
    PlatformWindowManager* manager = PlatformWindowManager::get();
    // A default-built RectI stands in when there is no manager; as with the name, the index is
    // passed on unchecked.
    return manager ? manager->getMonitorRect(index) : RectI();
}

String canvasExportGetVideoMode(GuiCanvas* self)
{
    return guiExportCall(self, String(), [](GuiCanvas& c) { return c.getVideoModeText(); });
}

std::int32_t canvasExportGetModeCount(GuiCanvas* self)
{
    // With a null canvas the count is 0, so a script that walks the modes by count never reaches
    // getMode.
    return guiExportCall(self, 0, [](GuiCanvas& c) { return c.getModeCount(); });
}

String canvasExportGetMode(GuiCanvas* self, std::int32_t modeId)
{
    // The exported name is getMode while the canvas method behind it is getResolution. The mode id
    // is passed through without a check against getModeCount.
    return guiExportCall(self, String(), [modeId](GuiCanvas& c) { return c.getResolution(modeId); });
}

void canvasExportToggleFullscreen(GuiCanvas* self)
{
    guiExportDo(self, [](GuiCanvas& c) { c.toggleFullscreen(); });
}

Point2I canvasExportClientToScreen(GuiCanvas* self, Point2I coordinate)
{
    // The fallback is the input itself, not (0, 0): with a null canvas the point (10, 20) comes
    // back as (10, 20), as if the window had no offset.
    return guiExportCall(self, coordinate,
                         [coordinate](GuiCanvas& c) { return c.clientToScreen(coordinate); });
}

Point2I canvasExportScreenToClient(GuiCanvas* self, Point2I coordinate)
{
    // Mirrors clientToScreen, with the same unchanged point for a null canvas.
    return guiExportCall(self, coordinate,
                         [coordinate](GuiCanvas& c) { return c.screenToClient(coordinate); });
}

Point2I canvasExportGetWindowPosition(GuiCanvas* self)
{
    return guiExportCall(self, Point2I(0, 0), [](GuiCanvas& c) { return c.getWindowPosition(); });
}

void canvasExportSetWindowPosition(GuiCanvas* self, Point2I position)
{
    guiExportDo(self, [position](GuiCanvas& c) { c.setWindowPosition(position); });
}

void canvasExportSetMenuBar(GuiCanvas* self, GuiControl* menu)
{
    // A null menu is not refused or reported here, unlike a null control in setContent; it reaches
    // the canvas's setMenuBar as null.
    guiExportDo(self, [menu](GuiCanvas& c) { c.setMenuBar(menu); });
}

// The platform guard checks the identifier's shape before it becomes part of
// a lock file's name: "", paths and overlong names are refused.
bool canvasExcludeOtherInstance(String appIdentifer)
{
    // The guard's answer is returned unchanged. No canvas takes part, so a script can call it
    // before one exists.
    return Platform::excludeOtherInstances(appIdentifer.c_str());
}
} // namespace

// The registrations below pair a script-visible name with one of the functions above. The
// signature is plain text, so a changed parameter list must be carried into that string by hand.
ENGINE_EXPORT_CREATE(GuiCanvas);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiCanvas);
// METHOD0 is the form for exports that take nothing but the canvas; those with further parameters
// use ENGINE_EXPORT_METHOD.
ENGINE_EXPORT_METHOD0(GuiCanvas, getContent, canvasExportGetContent, "virtual S32 getContent()",
                      "@brief Get the GuiControl which is being used as the content.");
ENGINE_EXPORT_METHOD(GuiCanvas, setContent, canvasExportSetContent,
                     "virtual void setContent(GuiControl* ctrl)",
                     "@brief Set the content of the canvas to a specified control.");
ENGINE_EXPORT_METHOD0(GuiCanvas, cursorOn, canvasExportCursorOn, "virtual void cursorOn()",
                      "@brief Turns on the mouse cursor.");
ENGINE_EXPORT_METHOD0(GuiCanvas, cursorOff, canvasExportCursorOff, "virtual void cursorOff()",
                      "@brief Turns on the mouse off.");
ENGINE_EXPORT_METHOD(GuiCanvas, setCursor, canvasExportSetCursor, "virtual void setCursor(GuiCursor* cursor)",
                     "@brief Sets the cursor for the canvas.");
ENGINE_EXPORT_METHOD(GuiCanvas, renderFront, canvasExportRenderFront,
                     "virtual void renderFront( bool enable )",
                     "@brief This turns on/off front-buffer rendering.");
ENGINE_EXPORT_METHOD0(GuiCanvas, showCursor, canvasExportShowCursor, "virtual void showCursor()",
                      "@brief Enable rendering of the cursor.");
ENGINE_EXPORT_METHOD0(GuiCanvas, hideCursor, canvasExportHideCursor, "virtual void hideCursor()",
                      "@brief Disable rendering of the cursor.");
ENGINE_EXPORT_METHOD0(GuiCanvas, isCursorOn, canvasExportIsCursorOn, "virtual bool isCursorOn()",
                      "@brief Determines if mouse cursor is enabled.");
ENGINE_EXPORT_METHOD0(GuiCanvas, isCursorShown, canvasExportIsCursorShown, "virtual bool isCursorShown()",
                      "@brief Determines if mouse cursor is rendering.");
ENGINE_EXPORT_METHOD(GuiCanvas, repaint, canvasExportRepaint, "virtual void repaint( S32 elapsedMS )",
                     "@brief Force canvas to redraw.");
ENGINE_EXPORT_METHOD0(GuiCanvas, reset, canvasExportReset, "virtual void reset()",
                      "@brief Reset the update regions for the canvas.");
ENGINE_EXPORT_METHOD0(
    GuiCanvas, getCursorPos, canvasExportGetCursorPos, "virtual Point2I getCursorPos()",
    "@brief Get the current position of the cursor in screen-space. Note that this position "
    "might be outside the Quenor window.");
ENGINE_EXPORT_METHOD0(GuiCanvas, getRealCursorPos, canvasExportGetRealCursorPos,
                      "virtual Point2I getRealCursorPos()", "@brief Get the current position of the cursor.");
ENGINE_EXPORT_METHOD0(GuiCanvas, getMouseControl, canvasExportGetMouseControl,
                      "virtual S32 getMouseControl()", "@brief Gets the gui control under the mouse.");
ENGINE_EXPORT_METHOD0(GuiCanvas, getExtent, canvasExportGetExtent, "virtual Point2I getExtent()",
                      "@brief Returns the dimensions of the canvas");
// The signature text says const char* where the C++ export takes a String; the text describes the
// call for its users and is not the C++ type.
ENGINE_EXPORT_METHOD(GuiCanvas, setWindowTitle, canvasExportSetWindowTitle,
                     "virtual void setWindowTitle( const char* newTitle)",
                     "@brief Change the title of the OS window.");
ENGINE_EXPORT_METHOD(GuiCanvas, findFirstMatchingMonitor, canvasExportFindFirstMatchingMonitor,
                     "virtual S32 findFirstMatchingMonitor(const char* name)",
                     "@brief Find the first monitor index that matches the given name.");
// This counts as a method without arguments even though its export ignores the canvas, because the
// canvas parameter is still part of the C++ signature.
ENGINE_EXPORT_METHOD0(GuiCanvas, getMonitorCount, canvasExportGetMonitorCount,
                      "virtual S32 getMonitorCount()",
                      "@brief Gets the number of monitors attached to the system.");
ENGINE_EXPORT_METHOD(GuiCanvas, getMonitorName, canvasExportGetMonitorName,
                     "virtual const char* getMonitorName(S32 index)",
                     "@brief Gets the name of the requested monitor.");
ENGINE_EXPORT_METHOD(GuiCanvas, getMonitorRect, canvasExportGetMonitorRect,
                     "virtual RectI getMonitorRect(S32 index)",
                     "@brief Gets the region of the requested monitor.");
ENGINE_EXPORT_METHOD0(GuiCanvas, getVideoMode, canvasExportGetVideoMode, "virtual const char* getVideoMode()",
                      "@brief Gets the current screen mode as a string.");
ENGINE_EXPORT_METHOD0(GuiCanvas, getModeCount, canvasExportGetModeCount, "virtual S32 getModeCount()",
                      "@brief Gets the number of modes available on this device.");
ENGINE_EXPORT_METHOD(GuiCanvas, getMode, canvasExportGetMode, "virtual const char* getMode(S32 modeId)",
                     "@brief Gets information on the specified mode of this device.");
ENGINE_EXPORT_METHOD0(GuiCanvas, toggleFullscreen, canvasExportToggleFullscreen,
                      "virtual void toggleFullscreen()",
                      "@brief toggle canvas from fullscreen to windowed mode or back.");
ENGINE_EXPORT_METHOD(GuiCanvas, clientToScreen, canvasExportClientToScreen,
                     "virtual Point2I clientToScreen( Point2I coordinate )",
                     "Translate a coordinate from canvas window-space to screen-space.");
ENGINE_EXPORT_METHOD(GuiCanvas, screenToClient, canvasExportScreenToClient,
                     "virtual Point2I screenToClient( Point2I coordinate )",
                     "Translate a coordinate from screen-space to canvas window-space.");
ENGINE_EXPORT_METHOD0(GuiCanvas, getWindowPosition, canvasExportGetWindowPosition,
                      "virtual Point2I getWindowPosition()",
                      "Get the current position of the platform window associated with the canvas.");
ENGINE_EXPORT_METHOD(GuiCanvas, setWindowPosition, canvasExportSetWindowPosition,
                     "virtual void setWindowPosition( Point2I position )",
                     "Set the position of the platform window associated with the canvas.");
ENGINE_EXPORT_METHOD(GuiCanvas, setMenuBar, canvasExportSetMenuBar,
                     "virtual void setMenuBar( GuiControl* menu )", "");
// Registered as a plain script function, so there is no class argument and the script calls it
// without an object.
ENGINE_SCRIPT_FUNCTION(
    excludeOtherInstance, canvasExcludeOtherInstance, "bool excludeOtherInstance(const char* appIdentifer)",
    "@brief Used to exclude/prevent all other instances using the same identifier specified");
