// The console's expression text: the per-frame evaluation, the sizing to
// the value's lines and the drawing.
#include "gui/controls/guiConsoleTextCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/resource.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
constexpr const char* kConsoleTextDoc = "@brief Used by GUIConsole system internally.\n\n@internal";
// This head must assign to the same variable that kConsoleTextResultVariable names, because the
// value is read back through that name. All controls of this class share the variable, so its
// value is good only right after a control's own evaluation.
constexpr const char* kConsoleTextStatementHead = "$guiConsoleTextCtrlTemp = ";
constexpr const char* kConsoleTextResultVariable = "$guiConsoleTextCtrlTemp";
} // namespace

ConcreteClassRep<GuiConsoleTextCtrl> GuiConsoleTextCtrl::sClassRep("GuiConsoleTextCtrl",
                                                                   "TypeGuiConsoleTextCtrl",
                                                                   &GuiControl::sClassRep, "Gui Editor");
std::int32_t TypeGuiConsoleTextCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiConsoleTextCtrl> gTypeGuiConsoleTextCtrlRef(&TypeGuiConsoleTextCtrlRef,
                                                                           "TypeGuiConsoleTextCtrlRef");

const EngineTypeInfo* GuiConsoleTextCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiConsoleTextCtrl, _Private::_ConcreteClassBase<GuiConsoleTextCtrl>>>
        sType("GuiConsoleTextCtrl", &EngineExportScope::root(), kConsoleTextDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiConsoleTextCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiConsoleTextCtrl);

void GuiConsoleTextCtrl::registerFields()
{
    using C = GuiConsoleTextCtrl;
    beginFieldGroup("GuiConsoleTextCtrl");
    addTypedField("expression", TypeRealString, fieldOffset(&C::mExpression), "");
    endFieldGroup("GuiConsoleTextCtrl");
    Parent::registerFields();
}

bool GuiConsoleTextCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // The font is taken only after the parent has woken, and onSleep gives it up again.
    mFont = mProfile->mFont;
    return true;
}

void GuiConsoleTextCtrl::onSleep()
{
    Parent::onSleep();
    mFont = Resource<GFont>();
}

const char* GuiConsoleTextCtrl::getValue()
{
    return mExpression.c_str();
}

// Only the expression changes here; the shown value follows at the next beforeRender.
void GuiConsoleTextCtrl::setValue(const char* value)
{
    setText(value);
}

void GuiConsoleTextCtrl::setText(const char* text)
{
    // A null text is stored as an empty expression, which clears the result at the next pre-render
    // pass.
    mExpression = text ? text : "";
    if (!mProfile)
        return;
    // The text can be set while the control sleeps, so the profile is held loaded while its font
    // is read. The control's own font handle remains after the count drops.
    mProfile->incLoadCount();
    mFont = mProfile->mFont;
    invalidate();
    mProfile->decLoadCount();
}

void GuiConsoleTextCtrl::beforeRender()
{
    // The line tables keep their old entries here. They are offsets into the previous result, so
    // sizing and text drawing must both stay skipped while the result is empty.
    if (mExpression.isEmpty())
        mResult = String();
    else
    {
        // The head is 26 bytes and the semicolon adds one, so "1+1" makes a statement of 30 bytes.
        // The longest expression that passes is 4068 bytes, which gives exactly 4095.
        const std::size_t length = std::strlen(kConsoleTextStatementHead) + mExpression.length() + 1;
        if (length > MaxStatementBytes)
            Con::errorLine(
                "GuiConsoleTextCtrl::beforeRender - expression of %u bytes is too long to evaluate",
                static_cast<unsigned>(mExpression.length()));
        else
        {
            const String statement = String(kConsoleTextStatementHead) + mExpression + ";";
            (void)Con::evaluateText(statement.c_str());
        }
        // This read also follows a refused expression, which then shows whatever the shared
        // variable last held, possibly another control's value.
        const char* value = Con::getVariableText(kConsoleTextResultVariable);
        mResult = value ? value : "";
        if (mProfile && mProfile->mFont)
            mProfile->mFont->splitLines(mResult.c_str(), mLineStarts, mLineLengths);
    }
    // An empty result leaves the control at its last size instead of shrinking it to nothing.
    if (mResult.isEmpty())
        return;
    calcResize();
}

void GuiConsoleTextCtrl::calcResize()
{
    if (!mFont)
        return;
    // The width comes from the longest single line, each measured by its start and length because
    // the lines are not separately terminated.
    std::uint32_t widest = 0;
    for (std::uint32_t i = 0; i < mLineStarts.size(); ++i)
        widest = std::max(widest, mFont->measureText(mResult.c_str() + mLineStarts[i], mLineLengths[i]));
    // The sums are made in 64 bits and clamped before narrowing, so a very long value cannot
    // overflow the extent. Three lines of a 14-pixel font with a vertical text offset of 2 give 42
    // + 4 = 46 pixels.
    const std::int64_t height = std::int64_t{mLineStarts.size()} * mFont->getHeight();
    const Point2I textOffset = mProfile ? mProfile->mTextOffset : Point2I(0, 0);
    const auto bounded = [](std::int64_t v)
    { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, MaxCoordinate)); };
    (void)setExtent(Point2I(bounded(std::int64_t{widest} + 2 * std::int64_t{textOffset.x}),
                            bounded(height + 2 * std::int64_t{textOffset.y})));
}

void GuiConsoleTextCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        // Fill, border and text are drawn in that order, so that the text ends up on top.
        const RectI bounds(offset, mBounds.extent);
        if (mProfile->mOpaque)
            draw->fillRect(bounds, mProfile->mFillColor);
        if (mProfile->mBorder)
            drawProfileBorder(*draw, bounds, mProfile);
        if (!mResult.isEmpty() && mFont)
        {
            draw->setModulationColor(mProfile->mFontColors[0]);
            const Point2I& textOffset = mProfile->mTextOffset;
            // The row step must be the same font height that calcResize multiplies by, or the last
            // rows would not fit the extent. With offset.y 100, a height of 14 and a text offset
            // of 2, row 2 is drawn at 130.
            const auto rowHeight = static_cast<std::int32_t>(mFont->getHeight());
            for (std::uint32_t i = 0; i < mLineStarts.size(); ++i)
                (void)draw->drawTextN(
                    mFont,
                    Point2I(offset.x + textOffset.x,
                            offset.y + static_cast<std::int32_t>(i) * rowHeight + textOffset.y),
                    mResult.c_str() + mLineStarts[i], mLineLengths[i], mProfile->mFontColors, 9);
        }
    }
    // Children are drawn last, over the text, and even when there is no draw helper or profile.
    renderChildren(offset, updateRect);
}
