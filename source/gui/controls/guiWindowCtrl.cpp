// The window control: its class record and fields, the frame and title
// drawing, the title buttons' layout and actions (close, minimise,
// maximise, restore), bringing a window to the front and its callbacks.
#include "gui/controls/guiWindowCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"
#include "gui/core/guiGeometry.h"

namespace
{
constexpr const char* kGuiWindowCtrlDescription =
    "A control that shows an independent window inside the canvas.";
constexpr const char* kGuiWindowCtrlDoc =
    "@brief A window with a title bar and an optional set of buttons.\n\n"
    "The window can be freely placed, resized and maximized/minimized; it snaps to the edges of "
    "other windows while it is moved.\n\n"
    "@tsexample\nnew GuiWindowCtrl()\n{\n   text = \"My Window\";\n   resizeWidth = true;\n"
    "   resizeHeight = true;\n   canClose = true;\n   canMinimize = false;\n   canMaximize = false;\n"
    "};\n@endtsexample\n\n@ingroup GuiContainers";

// Pieces of the profile's bitmap array.
enum WindowPiece : std::int32_t
{
    PieceClose = 0,
    PieceMaximize = 3,
    PieceRestore = 6,
    PieceMinimize = 9,
    PieceFocusedTopLeft = 12,
    PieceUnfocusedTopLeft = 15,
    PieceLeft = 18,
    PieceRight = 19,
    PieceBottomLeft = 20,
    PieceBottom = 21,
    PieceBottomRight = 22,
};
} // namespace

ConcreteClassRep<GuiWindowCtrl> GuiWindowCtrl::sClassRep("GuiWindowCtrl", "TypeGuiWindowCtrl",
                                                         &GuiContainer::sClassRep, "Gui Containers",
                                                         kGuiWindowCtrlDescription);
std::int32_t TypeGuiWindowCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiWindowCtrl> gTypeGuiWindowCtrlRef(&TypeGuiWindowCtrlRef,
                                                                 "TypeGuiWindowCtrlRef");

const EngineTypeInfo* GuiWindowCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiWindowCtrl, _Private::_ConcreteClassBase<GuiWindowCtrl>>>
        sType("GuiWindowCtrl", &EngineExportScope::root(), kGuiWindowCtrlDoc, GuiContainer::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiWindowCtrl::getType() const
{
    return staticGetType();
}

void GuiWindowCtrl::registerFields()
{
    using C = GuiWindowCtrl;
    beginFieldGroup("Window");
    addTypedField("text", TypeRealString, fieldOffset(&C::mText), "Text label to display in titlebar.");
    addTypedField("resizeWidth", TypeBool, fieldOffset(&C::mResizeWidth),
                  "Whether the window can be resized horizontally.");
    addTypedField("resizeHeight", TypeBool, fieldOffset(&C::mResizeHeight),
                  "Whether the window can be resized vertically.");
    addTypedField("canMove", TypeBool, fieldOffset(&C::mCanMove),
                  "Whether the window can be moved by dragging its titlebar.");
    addTypedField("canClose", TypeBool, fieldOffset(&C::mCanClose), "Whether the window has a close button.");
    addTypedField("canMinimize", TypeBool, fieldOffset(&C::mCanMinimize),
                  "Whether the window has a minimize button.");
    addTypedField("canMaximize", TypeBool, fieldOffset(&C::mCanMaximize),
                  "Whether the window has a maximize button.");
    addTypedField("canCollapse", TypeBool, fieldOffset(&C::mCanCollapse),
                  "Whether the window can be collapsed by clicking its title bar.");
    addTypedField("closeCommand", TypeRealString, fieldOffset(&C::mCloseCommand),
                  "Script code to execute when the window is closed.");
    addTypedField("edgeSnap", TypeBool, fieldOffset(&C::mEdgeSnap),
                  "If true, the window will snap to the edges of other windows when moved close to them.");
    addTypedField("returnMouseMove", TypeBool, fieldOffset(&C::mReturnMouseMove),
                  "If true, the window will return mouse move event to parent control, like all good "
                  "GuiControls do.");
    endFieldGroup("Window");
    Parent::registerFields();
}

GuiWindowCtrl::GuiWindowCtrl()
{
    mBounds.extent.set(100, 200);
    mActive = true;
    mIsContainer = true;
}

GuiWindowCtrl::~GuiWindowCtrl() = default;

// ---- Wake, sleep and layout --------------------------------------------------------------

bool GuiWindowCtrl::takeBitmapArray()
{
    mBitmapBounds.clear();
    if (!mProfile || mProfile->constructBitmapArray() < kBitmapPieces)
        return false;
    mBitmapBounds = mProfile->getBitmapArrayRects();
    return true;
}

bool GuiWindowCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    mTexture = mProfile ? mProfile->mTextureObject : GFXTexHandle();
    if (!takeBitmapArray())
    {
        Con::errorLine("GuiWindowCtrl::onWake - failed to create bitmap array from profile bitmap.");
        // The base woke; it must not stay half awake.
        mTexture = GFXTexHandle();
        Parent::onSleep();
        return false;
    }
    mTitleHeight = piece(PieceClose).extent.y + 4;
    // layoutTitleButtons runs only on an awake window; the base set the flag.
    layoutTitleButtons();

    mTabIndex = -1;
    GuiControl* parent = getParent();
    if (parent && mFirstResponder)
    {
        mTabIndex = 0;
        for (std::uint32_t i = 0; i < parent->size() && parent->at(i) != this; ++i)
            if (auto* sibling = dynamic_cast<GuiWindowCtrl*>(parent->at(i));
                sibling && sibling->mFirstResponder)
                ++mTabIndex;
    }
    return true;
}

void GuiWindowCtrl::onSleep()
{
    mTexture = GFXTexHandle();
    mHoverPoint.set(0, 0);
    Parent::onSleep();
}

bool GuiWindowCtrl::resize(const Point2I& position, const Point2I& extent)
{
    if (!Parent::resize(position, extent))
        return false;
    layoutTitleButtons();
    return true;
}

void GuiWindowCtrl::layoutTitleButtons()
{
    if (!bitmapReady() || !isAwake() || !mProfile)
        return;
    const Point2I size = piece(PieceClose).extent;
    const Point2I offset = mProfile->mTextOffset;
    std::int32_t closeX = offset.x;
    std::int32_t step = size.x + 2;
    std::int32_t maximizeSteps = 2;
    std::int32_t minimizeSteps = 1;
    if (mProfile->mAlignment == GuiControlProfile::LeftJustify)
    {
        // Buttons from the right edge inward, so the minimise button still
        // lies left of the maximise button.
        closeX = getExtent().x - offset.x - size.x;
        step = -step;
        maximizeSteps = 1;
        minimizeSteps = 2;
    }
    mCloseButton = RectI(Point2I(closeX, offset.y), size);
    mMaximizeButton = RectI(Point2I(closeX + maximizeSteps * step, offset.y), size);
    mMinimizeButton = RectI(Point2I(closeX + minimizeSteps * step, offset.y), size);
}

RectI GuiWindowCtrl::getClientRect()
{
    if (!bitmapReady())
        (void)takeBitmapArray();
    if (!bitmapReady())
        return Parent::getClientRect();
    const Point2I e = getExtent();
    return RectI(piece(PieceLeft).extent.x, piece(PieceFocusedTopLeft + 2).extent.y,
                 e.x - piece(PieceLeft).extent.x - piece(PieceRight).extent.x,
                 e.y - piece(PieceFocusedTopLeft + 2).extent.y - piece(PieceBottom).extent.y);
}

GuiControl* GuiWindowCtrl::findHitControl(const Point2I& point, std::int32_t initialLayer,
                                          std::uint32_t eventMask)
{
    if (mMinimized)
        return this;
    return Parent::findHitControl(point, initialLayer, eventMask);
}

// ---- Drawing ------------------------------------------------------------------------------

bool GuiWindowCtrl::isFocused() const
{
    const GuiCanvas* root = getRoot();
    if (!root)
        return true;
    const GuiControl* focus = root->getFirstResponder();
    return !focus || focus == this || controlIsChild(focus);
}

void GuiWindowCtrl::drawButton(const RectI& rect, const Point2I& offset, std::int32_t base, bool pressed)
{
    GFXDrawHelper* draw = guiDrawHelper();
    std::int32_t index = base;
    if (guiRectContains(rect, mHoverPoint))
        index += pressed ? 2 : 1;
    draw->clearBitmapModulation();
    draw->drawBitmapRegion(mTexture, offset + rect.point, piece(index));
}

void GuiWindowCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!mProfile || mProfile->mFont.isNull() || !bitmapReady() || !draw || mTexture.isNull())
    {
        Parent::onRender(offset, updateRect);
        return;
    }
    const std::int32_t w = getExtent().x;
    const std::int32_t h = getExtent().y;
    const std::int32_t top = isFocused() ? PieceFocusedTopLeft : PieceUnfocusedTopLeft;
    const RectI& t0 = piece(top);
    const RectI& t1 = piece(top + 1);
    const RectI& t2 = piece(top + 2);
    const RectI& left = piece(PieceLeft);
    const RectI& right = piece(PieceRight);
    const RectI& bottomLeft = piece(PieceBottomLeft);
    const RectI& bottom = piece(PieceBottom);
    const RectI& bottomRight = piece(PieceBottomRight);
    const auto stretch = [&](const RectI& destination, const RectI& source)
    {
        draw->drawBitmapStretchRegion(mTexture, guiRectF(destination), guiRectF(source),
                                      GFXDrawHelper::FlipNone, GFXTextureFilterPoint, true);
    };

    draw->fillRect(RectI(offset.x + left.extent.x, offset.y + t2.extent.y,
                         w - left.extent.x - right.extent.x + 1, h - t2.extent.y - bottom.extent.y),
                   mProfile->mFillColor);
    draw->clearBitmapModulation();
    draw->drawBitmapRegion(mTexture, offset, t0);
    draw->drawBitmapRegion(mTexture, Point2I(offset.x + w - t1.extent.x, offset.y), t1);
    stretch(RectI(offset.x + t0.extent.x, offset.y, w - t0.extent.x - t1.extent.x, t2.extent.y),
            guiTrimmedAcross(t2));
    stretch(RectI(offset.x, offset.y + t0.extent.y, left.extent.x, h - t0.extent.y - bottomLeft.extent.y),
            guiTrimmedAlong(left));
    stretch(RectI(offset.x + w - right.extent.x, offset.y + t1.extent.y, right.extent.x,
                  h - t1.extent.y - bottomRight.extent.y),
            guiTrimmedAlong(right));
    draw->drawBitmapRegion(mTexture, Point2I(offset.x, offset.y + h - bottomLeft.extent.y), bottomLeft);
    draw->drawBitmapRegion(mTexture,
                           Point2I(offset.x + w - bottomRight.extent.x, offset.y + h - bottomRight.extent.y),
                           bottomRight);
    stretch(RectI(offset.x + bottomLeft.extent.x, offset.y + h - bottom.extent.y,
                  w - bottomLeft.extent.x - bottomRight.extent.x, bottom.extent.y),
            guiTrimmedAcross(bottom));

    draw->setModulationColor(mProfile->mFontColors[0]);
    const std::int32_t inner = w - left.extent.x - right.extent.x + 1;
    const std::int32_t textWidth = mText.isEmpty() ? 0 : mProfile->getStringWidth(mText.c_str());
    std::int32_t shift = 0;
    if (textWidth <= inner)
    {
        if (mProfile->mAlignment == GuiControlProfile::RightJustify)
            shift = inner - textWidth;
        else if (mProfile->mAlignment == GuiControlProfile::CenterJustify)
            shift = (inner - textWidth) / 2;
    }
    draw->drawText(mProfile->mFont, offset + mProfile->mTextOffset + Point2I(shift, 0), mText.c_str());

    if (mCanClose)
        drawButton(mCloseButton, offset, PieceClose, mCloseButtonPressed);
    if (mCanMaximize)
        drawButton(mMaximizeButton, offset, mMaximized ? PieceRestore : PieceMaximize,
                   mMaximizeButtonPressed);
    if (mCanMinimize)
        drawButton(mMinimizeButton, offset, mMinimized ? PieceRestore : PieceMinimize,
                   mMinimizeButtonPressed);

    if (!mMinimized)
        renderChildren(offset, updateRect);
}

// ---- Button actions ----------------------------------------------------------------------

void GuiWindowCtrl::closeAction()
{
    // The close command may delete the window.
    WeakRefPtr<GuiWindowCtrl> alive(this);
    if (!mCloseCommand.isEmpty())
        (void)evaluateAsThisControl(mCloseCommand.c_str());
    if (alive)
        onClose();
}

void GuiWindowCtrl::maximizeAction()
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    if (mMaximized)
    {
        restore();
        mMaximized = false;
        onRestore();
        return;
    }
    if (mMinimized)
        mMinimized = false;
    else
        mStandardBounds = getBounds();
    (void)resize(Point2I(0, 0), parent->getExtent());
    mMaximized = true;
    onMaximize();
}

void GuiWindowCtrl::minimizeAction()
{
    if (!getParent())
        return;
    if (mMinimized)
    {
        restore();
        mMinimized = false;
        onRestore();
        return;
    }
    minimize();
}

void GuiWindowCtrl::restore()
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    const Point2I pe = parent->getExtent();
    const RectI& s = mStandardBounds;
    const Point2I position(std::max(0, std::min(pe.x - s.extent.x, s.point.x)),
                           std::max(0, std::min(pe.y - s.extent.y, s.point.y)));
    (void)resize(position, s.extent);
}

void GuiWindowCtrl::minimize()
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    const Point2I pe = parent->getExtent();
    if (pe.x < 100 || pe.y < mTitleHeight + 3)
        return;
    if (mMaximized)
        mMaximized = false;
    else
        mStandardBounds = getBounds();

    std::uint32_t taken = 0;
    const std::uint32_t walked = std::min<std::uint32_t>(parent->size(), 32);
    for (std::uint32_t i = 0; i < walked; ++i)
        if (auto* window = dynamic_cast<GuiWindowCtrl*>(parent->at(i));
            window && window->mMinimized && window->isVisible())
            taken |= 1u << (static_cast<std::uint32_t>(window->mMinimizeIndex) % 32u);
    std::int32_t slot = 0;
    while (slot < 32 && (taken & (1u << slot)))
        ++slot;

    const std::int32_t columns = std::max(1, pe.x / 98 + 2);
    const Point2I position((slot % columns) * 100 + 2, pe.y - (slot / columns + 1) * (mTitleHeight + 2) - 2);
    (void)resize(position, Point2I(98, mTitleHeight));
    mMinimizeIndex = slot;
    mMinimized = true;
    onMinimize();
}

void GuiWindowCtrl::selectWindow()
{
    GuiControl* parent = getParent();
    if (parent && mCanCollapse && inCollapseGroup() &&
        static_cast<std::size_t>(mCollapseGroup) < parent->mCollapseGroups.size())
    {
        // The whole stack comes to the front, in group order; a copy, as
        // reordering never changes the list but a callback might.
        const std::vector<GuiWindowCtrl*> group =
            parent->mCollapseGroups[static_cast<std::size_t>(mCollapseGroup)];
        for (GuiWindowCtrl* window : group)
            (void)parent->reorder(window, nullptr);
    }
    else if (parent && parent->last() != this)
        (void)parent->reorder(this, nullptr);
    setFirstResponder(mFirstResponder.getPointer());
}

// ---- Script callbacks ----------------------------------------------------------------------

ENGINE_CALLBACK(GuiWindowCtrl, onClose, void, "void onClose()",
                "Called when the close button has been pressed.");
ENGINE_CALLBACK(GuiWindowCtrl, onMinimize, void, "void onMinimize()",
                "Called when the window has been minimized.");
ENGINE_CALLBACK(GuiWindowCtrl, onMaximize, void, "void onMaximize()",
                "Called when the window has been maximized.");
ENGINE_CALLBACK(GuiWindowCtrl, onCollapse, void, "void onCollapse()",
                "Called when the window is collapsed by clicking its title bar.");
ENGINE_CALLBACK(GuiWindowCtrl, onRestore, void, "void onRestore()",
                "Called when the window is restored from minimized, maximized, or collapsed state.");
ENGINE_CALLBACK(GuiWindowCtrl, onWindowPosChanged, void, "void onWindowPosChanged()",
                "Called when the window's position has changed.");

void GuiWindowCtrl::onClose()
{
    GuiWindowCtrl_onClose_callback.raise(this);
}

void GuiWindowCtrl::onMinimize()
{
    GuiWindowCtrl_onMinimize_callback.raise(this);
}

void GuiWindowCtrl::onMaximize()
{
    GuiWindowCtrl_onMaximize_callback.raise(this);
}

void GuiWindowCtrl::onCollapse()
{
    GuiWindowCtrl_onCollapse_callback.raise(this);
}

void GuiWindowCtrl::onRestore()
{
    GuiWindowCtrl_onRestore_callback.raise(this);
}

void GuiWindowCtrl::onWindowPosChanged()
{
    GuiWindowCtrl_onWindowPosChanged_callback.raise(this);
}

namespace
{
void exportSelectWindow(GuiWindowCtrl* self)
{
    guiExportDo(self, [](GuiWindowCtrl& c) { c.selectWindow(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiWindowCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiWindowCtrl);
ENGINE_SCRIPT_METHOD0(GuiWindowCtrl, selectWindow, exportSelectWindow, "void selectWindow()",
                      "Bring the window to the front.");
