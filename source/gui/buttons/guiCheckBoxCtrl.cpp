// The check box and the radio button: the wake-time check of the profile's
// bitmap array, the drawing of box and label, and the script face.
#include "gui/buttons/guiCheckBoxCtrl.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gFont.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
// Draws a check box or radio button as one piece of the profile's bitmap array with a label beside
// it. Waking makes sure the array exists and fails without it; rendering rereads the variable,
// then picks the piece from the on, pressed and active flags. Clicking and radio exclusion come
// from the base class, so the two controls differ only in the button type their constructors set.
// The script functions and exports at the end reach that same base state.
constexpr const char* kCheckBoxDoc = "A toggle button that displays a text label and an on/off checkbox.";
constexpr const char* kRadioDoc = "A button control with a radio box and a text label.\n"
                                  "This control is used in groups where multiple radio buttons\n"
                                  "present a range of options out of which one can be chosen.\n"
                                  "A radio button automatically signals its siblings when it is\n"
                                  "toggled on.";

// Fewer pieces than off, on and their pressed forms draw no box.
constexpr std::uint32_t kMinBoxPieces = 4;
// From this count on, pieces 4 and 5 hold the inactive off and on forms.
constexpr std::uint32_t kInactivePieces = 6;
} // namespace

ConcreteClassRep<GuiCheckBoxCtrl> GuiCheckBoxCtrl::sClassRep("GuiCheckBoxCtrl", "TypeGuiCheckBoxCtrl",
                                                             &GuiButtonBaseCtrl::sClassRep, "Gui Buttons",
                                                             kCheckBoxDoc);
std::int32_t TypeGuiCheckBoxCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiCheckBoxCtrl> gTypeGuiCheckBoxCtrlRef(&TypeGuiCheckBoxCtrlRef, "TypeGuiCheckBoxCtrlRef");

const EngineTypeInfo* GuiCheckBoxCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiCheckBoxCtrl, _Private::_ConcreteClassBase<GuiCheckBoxCtrl>>>
        sType("GuiCheckBoxCtrl", &EngineExportScope::root(), kCheckBoxDoc,
              GuiButtonBaseCtrl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiRadioCtrl> GuiRadioCtrl::sClassRep("GuiRadioCtrl", "TypeGuiRadioCtrl",
                                                       &GuiCheckBoxCtrl::sClassRep, "Gui Buttons", kRadioDoc);
std::int32_t TypeGuiRadioCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiRadioCtrl> gTypeGuiRadioCtrlRef(&TypeGuiRadioCtrlRef, "TypeGuiRadioCtrlRef");

const EngineTypeInfo* GuiRadioCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiRadioCtrl, _Private::_ConcreteClassBase<GuiRadioCtrl>>>
        sType("GuiRadioCtrl", &EngineExportScope::root(), kRadioDoc, GuiCheckBoxCtrl::staticGetType());
    return &*sType;
}

GuiCheckBoxCtrl::GuiCheckBoxCtrl()
{
    (void)GuiControl::setExtent(Point2I(140, 30));
    // Both constructors rely on the base for everything else; the indent of 0 puts the box at the
    // left edge.
    mStateOn = false;
    mIndent = 0;
    mButtonType = ButtonTypeCheck;
}

GuiRadioCtrl::GuiRadioCtrl()
{
    // The check box constructor has already run and set the toggle type; this replaces it.
    mButtonType = ButtonTypeRadio;
}

void GuiCheckBoxCtrl::autoSize()
{
    if (!mProfile)
        return;
    // The array may not be built yet if the control has not been awake, so it is made on demand.
    if (mProfile->getBitmapArrayRects().empty())
        (void)mProfile->constructBitmapArray();
    const Vector<RectI>& pieces = mProfile->getBitmapArrayRects();
    // Without pieces the box counts as 0 by 0 and the size follows from the text alone.
    const Point2I box = pieces.empty() ? Point2I(0, 0) : pieces[0].extent;
    std::int32_t textWidth = 0;
    std::int32_t textHeight = 0;
    if (mProfile->mFont)
    {
        textWidth = static_cast<std::int32_t>(mProfile->mFont->measureText(getText()));
        textHeight = static_cast<std::int32_t>(mProfile->mFont->getHeight());
    }
    // The 2 is the gap between box and label that onRender also uses. With no indent, a 16 by 16
    // box and text of 50 by 14, the width is 0 + 16 + 2 + 50 + 4 = 72 and the height is 16 + 4 =
    // 20.
    setExtent(Point2I(mIndent + box.x + 2 + textWidth + 4, std::max(box.y, textHeight) + 4));
}

bool GuiCheckBoxCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Built only when empty, so controls that share a profile do not repeat the work.
    if (mProfile && mProfile->getBitmapArrayRects().empty())
        (void)mProfile->constructBitmapArray();
    // One piece is enough to wake, though onRender draws the box only from four on.
    if (!mProfile || mProfile->getBitmapArrayRects().empty())
    {
        // The profile may be the thing that is missing, so its name is read only when it exists.
        Con::errorLine("GuiCheckBoxCtrl::onWake - failed to create bitmap array from profile '%s'",
                    mProfile ? mProfile->getName().c_str() : "");
        return false;
    }
    return true;
}

void GuiCheckBoxCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Read at every render, so a change made by script shows without a click. With a variable
    // bound, its value decides what is drawn.
    reloadStateFromVariable();
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        // Inactive wins over highlighted, as in the choice of the piece below.
        const ColorI& font = !mActive      ? mProfile->mFontColors[2]
                             : mHighlighted ? mProfile->mFontColors[1]
                                            : mProfile->mFontColors[0];
        // Keeps a colour left by earlier drawing from tinting the box.
        draw->clearBitmapModulation();

        const Vector<RectI>& pieces = mProfile->getBitmapArrayRects();
        const Point2I& extent = getExtent();
        std::int32_t textStart = 0;
        if (pieces.size() >= kMinBoxPieces)
        {
            // Pieces come in off and on pairs: 0 and 1 normal, 2 and 3 pressed, 4 and 5 inactive.
            // A ticked box gives 1, pressed 3, inactive 5. With only four or five pieces an
            // inactive box uses piece 2, ticked or not, so the index stays within the array.
            const std::int32_t on = mStateOn ? 1 : 0;
            std::int32_t piece = on;
            if (!mActive)
                piece = pieces.size() >= kInactivePieces ? 4 + on : 2;
            else if (mDepressed)
                piece = 2 + on;
            // Piece 0 sets the layout for all states, so box position and label start do not shift
            // when another piece has a different size.
            const RectI& nominal = pieces[0];
            const RectI& source = pieces[static_cast<std::uint32_t>(piece)];
            // Centred vertically: a control 30 high with a box 16 high puts it (30 - 16) / 2 = 7
            // pixels down.
            const Point2I at(offset.x + mIndent, offset.y + (extent.y - nominal.extent.y) / 2);
            // The target has the source's own extent, so the piece is drawn unscaled.
            draw->drawBitmapStretchRegion(mProfile->mTextureObject, RectI(at, source.extent), source);
            // Stays 0 when no box is drawn, and the label then starts at the left edge.
            textStart = mIndent + nominal.extent.x + 2;
        }
        if (*getText())
        {
            draw->setModulationColor(font);
            // The text area is narrower than the control by the control's height: 140 by 30 leaves
            // 110 pixels.
            drawJustifiedText(Point2I(offset.x + textStart, offset.y), Point2I(extent.x - extent.y, extent.y),
                              getText());
        }
    }
    renderChildren(offset, updateRect);
}

namespace
{
// Unlike the base method of this name, a missing argument would mean off here.
void checkBoxScriptSetStateOn(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (auto* self = dynamic_cast<GuiCheckBoxCtrl*>(object))
        self->setStateOn(argc > 2 && guiButtonTextIsTrue(argv[2].getText()));
}

bool checkBoxScriptIsStateOn(SimObject* object, std::int32_t, ScriptValueRef*)
{
    auto* self = dynamic_cast<GuiCheckBoxCtrl*>(object);
    // An object of another class reads as not ticked.
    return self && self->getStateOn();
}

// The limits 3, 3 make the argument mandatory.
ConsoleConstructor gCheckBoxSetStateOn("GuiCheckBoxCtrl", "setStateOn", checkBoxScriptSetStateOn,
                                       "( bool newState ) Set whether the checkbox is ticked or not.", 3, 3);
ConsoleConstructor gCheckBoxIsStateOn("GuiCheckBoxCtrl", "isStateOn", checkBoxScriptIsStateOn,
                                      "() Test whether the checkbox is currently checked.", 2, 2);

void exportCheckBoxSetStateOn(GuiCheckBoxCtrl* self, bool newState)
{
    // Goes through setStateOn, so an inactive box keeps its state and no click is raised.
    guiExportDo(self, [&](GuiCheckBoxCtrl& c) { c.setStateOn(newState); });
}

bool exportCheckBoxIsStateOn(GuiCheckBoxCtrl* self)
{
    // Reads mStateOn as last set or loaded; the variable itself is not consulted.
    return guiExportCall(self, false, [](GuiCheckBoxCtrl& c) { return c.getStateOn(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiCheckBoxCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiCheckBoxCtrl);
ENGINE_EXPORT_CREATE(GuiRadioCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiRadioCtrl);
// No default follows the help text, in keeping with the mandatory console argument.
ENGINE_EXPORT_METHOD(GuiCheckBoxCtrl, setStateOn, exportCheckBoxSetStateOn, "void setStateOn( bool newState )",
                     "Set whether the checkbox is ticked or not.");
ENGINE_EXPORT_METHOD0(GuiCheckBoxCtrl, isStateOn, exportCheckBoxIsStateOn, "bool isStateOn()",
                      "Test whether the checkbox is currently checked.");
