// GuiCanvas life cycle, the content and dialog model, focus, accelerators,
// update regions and fences.
#include "gui/core/guiCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "core/process.h"
#include "core/stream/stream.h"
#include "core/strings/stringTable.h"
#include "core/util/journal/journal.h"
#include "gfx/gfxAdapter.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxFence.h"
#include "gfx/gfxInit.h"
#include "gfx/gfxStructs.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiCursor.h"
#include "platform/platformTime.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"
#include "windowmanager/windowInputGenerator.h"

// Creates the GUI's window and graphics device when the canvas registers, then keeps its child
// list, focus and accelerators in step as content and dialogs come and go. Content and dialog
// changes share one pattern: alter the child list, mark the whole canvas for redraw, rebuild the
// accelerator list and look again for the control under the mouse. Child order carries the
// meaning, since index 0 is the content and the last child is the topmost. Redraw areas pass
// through a short history of rectangles, and the frame fences are rebuilt whenever their count
// changes.
GuiCanvasClassRep GuiCanvas::sClassRep("GuiCanvas", "TypeGuiCanvas", &GuiControl::sClassRep, "Gui Core");

// src is the address of a variable holding the canvas pointer, not the canvas itself, hence the
// double indirection. A null reference reads as an empty text.
const char* GuiCanvasClassRep::getData(const void* src, const EnumTable*, std::uint32_t)
{
    const GuiCanvas* canvas = *static_cast<GuiCanvas* const*>(src);
    return canvas ? Con::copyToScratchText(canvas->getIdString()) : "";
}

namespace
{
// The single place where a fence count is limited, shared by the preference, the script field and
// setNumFences. "3" gives 3; "-2", "abc", null and an empty text give 0; "40" logs an error and
// gives 16. Text after leading digits is ignored, so "4x" gives 4.
std::int32_t canvasFenceCountFromText(const char* text)
{
    if (!text || !*text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value <= 0)
        return 0;
    if (value > GuiCanvas::kMaxFences)
    {
        Con::errorLine("GuiCanvas::createFences - %ld fences requested, using %d", value,
                       static_cast<int>(GuiCanvas::kMaxFences));
        return GuiCanvas::kMaxFences;
    }
    return static_cast<std::int32_t>(value);
}

// Answers null both for an index past the end and for a child that is no GuiControl, so callers
// have to test the result even inside a loop bounded by size().
GuiControl* canvasChildAt(const GuiCanvas& canvas, std::uint32_t index)
{
    return index < canvas.size() ? dynamic_cast<GuiControl*>(canvas.at(index)) : nullptr;
}

// Takes a control off the canvas the way the game expects: it stays
// registered, parked in "GuiGroup" (or simply removed when there is none).
void canvasParkControl(GuiCanvas& canvas, GuiControl* control)
{
    if (auto* parking = dynamic_cast<SimGroup*>(Sim::lookupObject("GuiGroup")))
        parking->addObject(control);
    else
        canvas.removeObject(control);
}
} // namespace

// ---- Life cycle ----------------------------------------------------------------------

GuiCanvas::GuiCanvas()
{
    mBounds = RectI(0, 0, 640, 480);
    mAwake = true;
    mHoverControlStart = Platform::getRealMilliseconds();
    // This just stores the count. The fences themselves wait for onAdd, which has the device they
    // are created on.
    mNumFences = canvasFenceCountFromText(Con::getVariableText("$pref::Video::defaultFenceCount"));
}

NativeMenuHost* GuiCanvas::getMenuHost() const
{
    if (mMenuHost)
        return mMenuHost;
    return mPlatformWindow ? mPlatformWindow->getMenuHost() : nullptr;
}

GuiCanvas::~GuiCanvas()
{
    // The window goes first because its signals are bound to methods of this canvas, whose members
    // are still intact at this point. The menu host in mMenuHost was set from outside and is not
    // deleted here.
    delete mPlatformWindow;
    mPlatformWindow = nullptr;
    mNullTarget = nullptr;
    releaseFences();
    mAcceleratorMap.clear();
    mMouseControl = nullptr;
    mMouseCapturedControl = nullptr;
}

// The order matters: device, journalled mode, window, fences, showing the window, and registration
// last. A missing adapter, device or window does not make this fail; the result is false just when
// the parent's registration fails.
bool GuiCanvas::onAdd()
{
    const char* origin = "GuiCanvas::onAdd";
    setCursor(dynamic_cast<GuiCursor*>(Sim::lookupObject("DefaultCursor")));
    Con::printLine("\n\n--------- Video Init ---------");
    Con::printLine("%s - enumerating adapters...", origin);
    GFXInit::enumerateAdapters();
    const std::uint32_t adapterCount = GFXInit::getAdapterCount();
    Con::printLine("Found %u adapters:", adapterCount);
    for (std::uint32_t i = 0; i < adapterCount; ++i)
        if (GFXAdapter* adapter = GFXInit::getAdapter(static_cast<std::int32_t>(i)))
            Con::printLine("%u: %s", i, adapter->getName());

    Con::printLine("%s - selecting best adapter...", origin);
    GFXAdapter* adapter = GFXInit::getBestAdapterChoice();
    if (adapter)
        Con::printLine("%s - adapter selected: %s", origin, adapter->getName());
    else
        Con::printLine("%s - adapter not selected.", origin);

    Con::printLine("%s - initializing GFXDevice...", origin);
    GFXDevice* device = GFXDevice::get();
    // Without an adapter there is nothing to create a device on; the canvas
    // still registers and simply draws nowhere.
    if (!device && adapter)
        device = GFXInit::createDevice(adapter);
    // Rendering stays off while the window and the fences are being made, and is switched on again
    // right after createFences.
    if (device)
        device->setAllowRender(false);
    // A journal replays input into a run that has the same window; one
    // started once a canvas exists would replay into another.
    (void)Journal::Disable();

    Con::printLine("%s - selecting video mode...", origin);
    GFXVideoMode mode = GFXInit::getInitialVideoMode();
    Con::printLine("%s - video mode selected: %dx%d, %s, %ubit", origin, mode.resolution.x, mode.resolution.y,
                   mode.fullScreen ? "fullscreen" : "windowed", mode.bitDepth);
    // This has to come before createWindow: a replay overwrites mode with the recorded size here,
    // and the window is then opened with it.
    journalVideoMode(mode);

    if (adapter && device && adapter->mType != NullDevice)
    {
        Con::printLine("%s - creating window...", origin);
        if (PlatformWindowManager* manager = PlatformWindowManager::get())
            mPlatformWindow = manager->createWindow(device, mode);
        if (mPlatformWindow)
        {
            // A replay's input lands where the recorded window's did only
            // when the window keeps the recorded size.
            if (Journal::IsRecording() || Journal::IsPlaying())
                mPlatformWindow->setSizeLocked(true);
            mPlatformWindow->setMinimumSize(Point2I(640, 480));
            mPlatformWindow->resizeSignal.subscribe(
                PlatformWindow::ResizeSignal::DelegateSig::fromMethod<&GuiCanvas::onWindowResized>(this),
                0.5f);
            mPlatformWindow->appSignal.subscribe(
                PlatformWindow::AppSignal::DelegateSig::fromMethod<&GuiCanvas::onWindowAppEvent>(this), 0.5f);
            mPlatformWindow->attachInputController(this);
            mPlatformWindow->paintSignal.subscribe(
                PlatformWindow::PaintSignal::DelegateSig::fromMethod<&GuiCanvas::onWindowDisplay>(this), 0.5f);
        }
    }

    // A run without a display that asks for the null device still draws its
    // frames (culling, bins, materials), into a target of the device's own.
    if (device && device->adapterType() == NullDevice &&
        strcasecmp(Con::getVariableText("$pref::Video::displayDevice"), "NullDevice") == 0)
        mNullTarget = device->allocWindowTarget(nullptr);

    // Uses the count the constructor read, or one set since then. Without a device this leaves the
    // list empty.
    createFences();
    if (device)
        device->setAllowRender(true);

    if (mPlatformWindow)
    {
        PlatformWindowManager* manager = PlatformWindowManager::get();
        if (mDisplayWindow)
            mPlatformWindow->show();
        else
            mPlatformWindow->hide();
        if (manager)
            manager->setDisplayWindow(mDisplayWindow);
        mPlatformWindow->setDisplayed(mDisplayWindow);
    }

    // The frame hook follows a successful registration only: a canvas that
    // failed to register is deleted, and a hook left on it would paint it.
    if (!Parent::onAdd())
        return false;
    hookPaint();
    raiseScriptCallback("onCreateMenu");
    // Looked up after onCreateMenu so that a menu bar made by that handler is found. It stays null
    // when there is none, and fitChildrenToWindow then reserves no space for it.
    mMenuBarCtrl = dynamic_cast<GuiControl*>(Sim::lookupObject("PlatformGenericMenubar"));
    return true;
}

void GuiCanvas::onRemove()
{
    // The frame hook goes before anything else is torn down, so no frame is painted from a
    // half-removed canvas. The script callback still runs ahead of the parent's removal.
    unhookPaint();
    raiseScriptCallback("onDestroyMenu");
    Parent::onRemove();
}

// ---- Window events ----------------------------------------------------------------------

Point2I GuiCanvas::getWindowClientExtent() const
{
    return mPlatformWindow ? mPlatformWindow->getClientSize() : Point2I(-1, -1);
}

// The stream holds width and height as 32-bit integers, then one byte for full screen; 1280x720 in
// a window is written as 1280, 720, 0. Reading and writing must keep the same order and sizes, or
// everything after them in the journal is misread. The mode's other values are not recorded.
void GuiCanvas::journalVideoMode(GFXVideoMode& mode)
{
    Stream* stream = Journal::getStream();
    if (!stream)
        return;
    if (Journal::IsRecording())
    {
        (void)stream->write(static_cast<std::int32_t>(mode.resolution.x));
        (void)stream->write(static_cast<std::int32_t>(mode.resolution.y));
        (void)stream->write(static_cast<std::uint8_t>(mode.fullScreen ? 1 : 0));
    }
    else if (Journal::IsPlaying())
    {
        // Both sides are read into locals first, so a stream that ends after the width leaves the
        // resolution as it was instead of mixing two modes.
        std::int32_t width = mode.resolution.x;
        std::int32_t height = mode.resolution.y;
        std::uint8_t fullScreen = 0;
        if (stream->read(&width) && stream->read(&height))
            mode.resolution = Point2I(width, height);
        if (stream->read(&fullScreen))
            mode.fullScreen = fullScreen != 0;
    }
}

void GuiCanvas::onWindowResized(std::uint32_t, std::int32_t width, std::int32_t height)
{
    if (Journal::IsPlaying() && mPlatformWindow)
    {
        // onAdd locked the size for the replay, so the lock is lifted for this one change and then
        // put back.
        mPlatformWindow->setSizeLocked(false);
        mPlatformWindow->resizeClientArea(Point2I(width, height));
        mPlatformWindow->setSizeLocked(true);
    }
    // Sixteen characters hold the longest 32-bit value, "-2147483648", with its terminator.
    char w[16];
    char h[16];
    std::snprintf(w, sizeof(w), "%d", width);
    std::snprintf(h, sizeof(h), "%d", height);
    raiseScriptCallback("onResize", {w, h});
}

void GuiCanvas::onWindowAppEvent(std::uint32_t, std::int32_t event)
{
    switch (event)
    {
    case AppFocusLost:
        raiseScriptCallback("onLoseFocus");
        return;
    case AppFocusGained:
        raiseScriptCallback("onGainFocus");
        return;
    case AppCloseRequest:
    case AppWindowDestroyed:
        // The canvas's own method wins over the global function, and each branch returns, so one
        // close request leads to one reaction. A handler that does nothing therefore keeps the
        // program running.
        if (isProperlyAdded() && isMethod("onWindowClose"))
        {
            raiseScriptCallback("onWindowClose");
            return;
        }
        if (Con::functionExists("onWindowClose"))
        {
            // The first entry is the function's name; the canvas id is the one real argument.
            const char* argv[] = {"onWindowClose", getIdString()};
            (void)Con::executeFunctionTexts(2, argv);
            return;
        }
        Process::requestShutdown(0);
        return;
    default:
        return;
    }
}

// Without a window the extent is (-1, -1), and the canvas and its children then keep their sizes.
// Otherwise the canvas takes the new bounds first, because resetUpdateRegions below marks whatever
// mBounds holds.
void GuiCanvas::fitChildrenToWindow()
{
    const Point2I extent = getWindowClientExtent();
    if (extent.x == -1 || extent.y == -1)
        return;
    (void)setBounds(RectI(Point2I(0, 0), extent));
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        GuiControl* child = canvasChildAt(*this, i);
        if (!child)
            continue;
        RectI target(Point2I(0, 0), extent);
        // Just child 0 makes room for the menu bar; later children cover the full window. With a
        // 1024x768 window and a menu 20 high, child 0 goes to (0, 20) with extent 1024x748.
        if (mMenuBarCtrl && i == 0)
        {
            auto* menu = dynamic_cast<GuiControl*>(
                mMenuBarCtrl->findObjectByInternalName(StringTable::get().insert("menubar"), true));
            // With no "menubar" found its height is unknown, so child 0 keeps its present place
            // and size.
            if (!menu)
                continue;
            target.point.y += menu->getExtent().y;
            target.extent.y -= menu->getExtent().y;
        }
        if (child->getPosition() != target.point || child->getExtent() != target.extent)
        {
            (void)child->resize(target.point, target.extent);
            resetUpdateRegions();
        }
    }
}

// ---- Content and dialogs ------------------------------------------------------------------

GuiControl* GuiCanvas::getContent() const
{
    return canvasChildAt(*this, 0);
}

// Passing null changes nothing; it does not clear the content. Children of other layers, such as
// open dialogs, stay on the canvas in front of the new content. Scripts hear onUnsetContent before
// any change and onSetContent once the tree, accelerators and sizes are settled.
void GuiCanvas::setContent(GuiControl* control)
{
    if (!control)
        return;
    GuiControl* oldContent = getContent();
    if (oldContent)
        oldContent->raiseScriptCallback("onUnsetContent", {control->getIdString()});
    // The onUnsetContent handler may have deleted the old content.
    if (oldContent != control)
        handOverMenuBarAccelerators(getContent() == oldContent ? oldContent : nullptr, control);

    // Back to front so that parking a child does not skip the next one.
    for (std::uint32_t i = size(); i-- > 0;)
    {
        GuiControl* child = canvasChildAt(*this, i);
        if (child && child != control && child->getLayer() == 0)
            canvasParkControl(*this, child);
    }
    // A menu bar control in layer 0 was parked by the loop above along with the other children, so
    // it is added again here, before the new content is moved in front of it in the list.
    setMenuBar(mMenuBarCtrl);

    if (GuiControl* stop = control->findFirstTabStop())
        stop->setFirstResponder();

    if (size() == 0 || getContent() != control)
    {
        // Adding puts the control at the end, where it would be the topmost child, so it is moved
        // before the present child 0: [dialog] becomes [dialog, content] and then [content,
        // dialog]. A sole child is already at index 0.
        addObject(control);
        if (size() >= 2)
            reorder(control, at(0));
    }
    resetUpdateRegions();

    mAcceleratorMap.clear();
    // Keys are collected from the top child downwards and stop after the first modal one, so
    // controls beneath a modal dialog do not answer to accelerators.
    for (std::uint32_t i = size(); i-- > 0;)
    {
        GuiControl* child = canvasChildAt(*this, i);
        if (!child)
            continue;
        child->collectAccelerators();
        if (child->getControlProfile() && child->getControlProfile()->mModal)
            break;
    }
    refreshMouseControl();
    fitChildrenToWindow();
    control->raiseScriptCallback("onSetContent", {oldContent ? oldContent->getIdString() : "0"});
}

void GuiCanvas::pushDialogControl(GuiControl* control, std::int32_t layer, bool center)
{
    if (!control)
        return;
    // Uses the canvas's current extent: on a canvas 640 wide, a dialog 200 wide lands at x = 320 -
    // 100 = 220. A dialog larger than the canvas gets a negative position.
    if (center)
        (void)control->setPosition(Point2I(getExtent().x / 2 - control->getExtent().x / 2,
                                           getExtent().y / 2 - control->getExtent().y / 2));
    control->setLayer(layer);
    addObject(control);
    // The strict comparison puts the new dialog behind higher layers but in front of those sharing
    // its own. Pushing layer 10 onto layers 0, 10, 99 gives 0, 10, 10, 99 with the new one third.
    // If no child has a higher layer, it stays last.
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        GuiControl* child = canvasChildAt(*this, i);
        if (child && child->getLayer() > layer)
        {
            reorder(control, child);
            break;
        }
    }
    control->onDialogPush();
    if (GuiControl* stop = control->findFirstTabStop())
        stop->setFirstResponder();
    resetUpdateRegions();

    // The test looks at the topmost child, which need not be the dialog just pushed. If that child
    // disables accelerators, the list built earlier stays in force.
    if (size() == 0)
        mAcceleratorMap.clear();
    else if (GuiControl* top = canvasChildAt(*this, size() - 1); top && !top->mDisableAccelerators)
        rebuildAcceleratorsFrom(top);
    refreshMouseControl();
}

void GuiCanvas::popDialogControl(GuiControl* control)
{
    if (size() == 0)
        return;
    GuiControl* target = control ? control : canvasChildAt(*this, size() - 1);
    // Checked before onDialogPop, so a control that is not a direct child of this canvas gets no
    // callback and is not parked.
    if (!target || target->getGroup() != this)
        return;
    target->onDialogPop();
    canvasParkControl(*this, target);

    if (size() == 0)
        setFirstResponder(nullptr);
    else if (GuiControl* top = canvasChildAt(*this, size() - 1))
    {
        // Each child remembers its own focus holder, so closing a dialog gives the keyboard back
        // to the control that had it in the child now on top. When that child remembers none, the
        // focus is not moved here.
        if (GuiControl* responder = top->mFirstResponder.getPointer())
            responder->setFirstResponder();
        top->onDialogReturn(this);
    }
    resetUpdateRegions();

    mAcceleratorMap.clear();
    // One child supplies the keys: the topmost that does not disable accelerators. The list was
    // cleared first, so it ends up empty when no child qualifies.
    for (std::uint32_t i = size(); i-- > 0;)
    {
        GuiControl* child = canvasChildAt(*this, i);
        if (child && !child->mDisableAccelerators)
        {
            child->collectAccelerators();
            break;
        }
    }
    refreshMouseControl();
}

void GuiCanvas::popDialogLayer(std::int32_t layer)
{
    // Searches from the top and returns after one pop, which also means the loop never continues
    // over a list the pop has changed.
    for (std::uint32_t i = size(); i-- > 0;)
    {
        GuiControl* child = canvasChildAt(*this, i);
        if (child && child->getLayer() == layer)
        {
            popDialogControl(child);
            return;
        }
    }
}

void GuiCanvas::setMenuBar(GuiControl* control)
{
    GuiControl* old = mMenuBarCtrl;
    mMenuBarCtrl = control;
    // The old bar may already have left the canvas, for instance when setContent parked it, and
    // then there is nothing to detach.
    if (old && old->getGroup() == this)
    {
        // Sleep and onChildRemoved come first because the qualified call below runs SimGroup's own
        // removeObject and not an override of it.
        if (isAwake() && old->isAwake())
            old->putToSleep();
        onChildRemoved(old);
        SimGroup::removeObject(old);
    }
    if (control)
        addObject(control);
    // The same control also registers its bar's keys again: when it was the
    // canvas's only child it counted as the content, and the content change
    // that re-adds it here has then just dropped them.
    handOverMenuBarAccelerators(old, control);
}

namespace
{
// Shared by all canvases. While it is null, menu bars can still be added and shown, but their keys
// are not registered with the window.
GuiCanvas::MenuBarAcceleratorHook gMenuBarAcceleratorHook = nullptr;

GuiControl* canvasMenuBarUnder(GuiControl* control)
{
    if (!control)
        return nullptr;
    return dynamic_cast<GuiControl*>(control->findObjectByInternalName(StringTable::get().insert("menubar"), true));
}
} // namespace

void GuiCanvas::setMenuBarAcceleratorHook(MenuBarAcceleratorHook hook)
{
    gMenuBarAcceleratorHook = hook;
}

// Removal comes before registration, so passing the same control twice, as
// setMenuBar(mMenuBarCtrl) does, drops its keys and registers them afresh instead of doubling
// them. Without a window or an input generator nothing happens.
void GuiCanvas::handOverMenuBarAccelerators(GuiControl* from, GuiControl* to)
{
    WindowInputGenerator* generator = mPlatformWindow ? mPlatformWindow->getInputGenerator() : nullptr;
    if (!generator)
        return;
    if (GuiControl* old = canvasMenuBarUnder(from))
        generator->removeAccelerators(old);
    if (GuiControl* bar = canvasMenuBarUnder(to); bar && gMenuBarAcceleratorHook)
        gMenuBarAcceleratorHook(bar, *generator);
}

void GuiCanvas::rebuildAcceleratorsFrom(GuiControl* control)
{
    mAcceleratorMap.clear();
    control->collectAccelerators();
}

// ---- Focus, cursor and mouse ------------------------------------------------------------

void GuiCanvas::setFirstResponder(GuiControl* control)
{
    // The focus holders before and after the parent's call are compared, not the argument, so
    // setting the current holder again notifies nobody. The loser is told before the gainer, and
    // during both callbacks getFirstResponder already gives the new holder.
    GuiControl* previous = getFirstResponder();
    Parent::setFirstResponder(control);
    GuiControl* now = getFirstResponder();
    if (now == previous)
        return;
    if (previous)
        previous->onLoseFirstResponder();
    if (now)
        now->onGainFirstResponder();
}

void GuiCanvas::setCursorOn(bool on)
{
    mCursorEnabled = on;
    if (!on)
        mMouseControl = nullptr;
}

void GuiCanvas::showCursor(bool show)
{
    // Kept even when there is a window, because isCursorShown falls back on this flag when the
    // window is missing or has no cursor controller.
    mShowCursor = show;
    if (mPlatformWindow)
        mPlatformWindow->setCursorVisible(show);
}

bool GuiCanvas::isCursorShown() const
{
    if (!mPlatformWindow || !mPlatformWindow->getCursorController())
        return mShowCursor;
    return mPlatformWindow->isCursorVisible();
}

// ---- Accelerators and update regions --------------------------------------------------------

void GuiCanvas::addAcceleratorEntry(GuiControl* control, std::int32_t index, std::uint32_t keyCode,
                                    std::uint32_t modifier)
{
    if (keyCode == 0 || !control)
        return;
    // The entry refers to its control weakly, so the list does not keep a deleted control alive.
    // Duplicates are not filtered; the rebuilding methods clear the list first instead.
    AccKeyMap entry;
    entry.ctrl = control;
    entry.index = static_cast<std::uint32_t>(index);
    entry.keyCode = keyCode;
    entry.modifier = modifier;
    mAcceleratorMap.push_back(entry);
}

namespace
{
// The smallest rectangle covering both, including any gap between them: (10, 10, 20, 20) and (50,
// 5, 10, 10) give (10, 5, 50, 25). An empty rectangle is not skipped; its point still stretches
// the result.
RectI canvasRectUnion(const RectI& a, const RectI& b)
{
    const std::int32_t left = std::min(a.point.x, b.point.x);
    const std::int32_t top = std::min(a.point.y, b.point.y);
    const std::int32_t right = std::max(a.point.x + a.extent.x, b.point.x + b.extent.x);
    const std::int32_t bottom = std::max(a.point.y + a.extent.y, b.point.y + b.extent.y);
    return RectI(left, top, right - left, bottom - top);
}
} // namespace

void GuiCanvas::addUpdateRegion(const Point2I& position, const Point2I& extent)
{
    // Zero width marks "nothing added since the last take". Without this test the first area of a
    // frame would be joined with the cleared rectangle and stretched to the origin.
    if (mUpdateRegion.extent.x == 0)
    {
        mUpdateRegion = RectI(position, extent);
        return;
    }
    mUpdateRegion = canvasRectUnion(mUpdateRegion, RectI(position, extent));
}

void GuiCanvas::resetUpdateRegions()
{
    // All three are set because each take discards just the oldest one; the last full rectangle
    // leaves the history on the third take.
    mOldUpdateRect1 = mBounds;
    mOldUpdateRect2 = mBounds;
    mUpdateRegion = mBounds;
}

void GuiCanvas::takeUpdateUnion(RectI& out)
{
    // An area is returned by three takes in a row: as the current region, then from
    // mOldUpdateRect2, then from mOldUpdateRect1. The shift must run oldest first, or an area
    // would be overwritten before it was passed on. An extra call within a frame ages the history
    // and drops areas a frame early.
    out = canvasRectUnion(canvasRectUnion(mOldUpdateRect1, mOldUpdateRect2), mUpdateRegion);
    mOldUpdateRect1 = mOldUpdateRect2;
    mOldUpdateRect2 = mUpdateRegion;
    mUpdateRegion = RectI(0, 0, 0, 0);
}

// ---- Fences ---------------------------------------------------------------------------------

void GuiCanvas::releaseFences()
{
    for (GFXFence* fence : mFences)
        delete fence;
    // The canvas owns the fences. Emptying the list after deleting them lets createFences and the
    // destructor both call this without deleting one twice.
    mFences.clear();
}

void GuiCanvas::createFences()
{
    releaseFences();
    GFXDevice* device = GFXDevice::get();
    // A fence the device fails to create is left out, so the list can be shorter than mNumFences;
    // use getFenceCount for what really exists.
    if (device)
        for (std::int32_t i = 0; i < mNumFences; ++i)
            if (GFXFence* fence = device->createFence())
                mFences.push_back(fence);
    // Restarted because the old index could lie beyond the end of a shorter new list.
    mNextFenceIdx = 0;
}

void GuiCanvas::setNumFences(std::int32_t count)
{
    // The number goes through text so that the same limits and error line apply as for the
    // preference: 40 ends up as 16, -1 as 0.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", count);
    mNumFences = canvasFenceCountFromText(text);
    createFences();
}

bool GuiCanvas::setNumFencesField(void* object, const char*, const char* data)
{
    auto* canvas = static_cast<GuiCanvas*>(object);
    // The count is stored before the rebuild, which reads it. If no device exists yet, the list
    // stays empty and onAdd later creates the fences from this count.
    canvas->mNumFences = canvasFenceCountFromText(data);
    canvas->createFences();
    return false;
}
