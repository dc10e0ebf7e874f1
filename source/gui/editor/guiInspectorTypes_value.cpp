// The value editors: check boxes, integer sliders, UV rectangles, easing
// curves and colours.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/engine/stockColor.h"
#include "core/strings/stringFunctions.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/buttons/guiSmallButtons.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/controls/guiTextEditSliderCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorLayout.h"
#include "gui/editor/guiInspectorTypes.h"
#include "math/mathTypes.h"

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeCheckBox, GuiInspectorField, "Inspector field type for CheckBox");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeS32, GuiInspectorField, "Inspector field type for S32");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeRectUV, GuiInspectorField, "Inspector field type for TypeRectUV.");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeEaseF, GuiInspectorField, "Inspector field type for TypeEaseF.");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeColor, GuiInspectorField, "Inspector field type for TypeColor");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeColorI, GuiInspectorTypeColor, "Inspector field type for ColorI");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeColorF, GuiInspectorTypeColor, "Inspector field type for ColorF");

namespace
{
/// The first rectangle of a button beside the text: at the field's right edge.
RectI firstButtonRect(const GuiControl& field)
{
    // For a field at (10, 40) of size 300 by 18 this gives (284, 42) with size 20 by 14.
    // layoutRects replaces it later.
    const Point2I at = field.getPosition();
    const Point2I extent = field.getExtent();
    return RectI(at.x + extent.x - 26, at.y + 2, 20, extent.y - 4);
}

/// Reads a decimal integer as "%d" would, held to the 64-bit range; false when none starts here.
bool readInteger(const char*& text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    // strtoll skips leading white space, accepts a sign and stops at the first character that does
    // not fit. From "12 34" it reads 12 and leaves text at " 34", ready for the next call.
    value = std::strtoll(text, &end, 10);
    // An unmoved end means no digits were found; text then stays where it was.
    if (end == text)
        return false;
    text = end;
    return true;
}
/// The stock colour a text names alone (colour fields print colours equal
/// to one by its name); false for any other text.
bool stockColour(const char* text, std::string& name)
{
    // Null is treated as empty text. Only spaces are skipped around the word, not tabs.
    const char* start = text ? text : "";
    while (*start == ' ')
        ++start;
    const char* end = start;
    while (*end && *end != ' ')
        ++end;
    const char* rest = end;
    while (*rest == ' ')
        ++rest;
    // Rejects text with no word or with more than one: " red " goes on to the name check, while
    // "255 0 0" stops here.
    if (start == end || *rest)
        return false;
    // name is overwritten even if the word turns out not to be a stock name, so callers may use it
    // only after a true result.
    name.assign(start, end);
    return StockColor::isStockName(name.c_str());
}
} // namespace

GuiTextEditCtrl* inspectorApplyEdit(GuiInspectorField& field, GuiTextEditCtrl* edit, GuiInspectorField* applyTo)
{
    // Takes over edit: the caller must use the returned pointer, because edit is deleted when
    // registration fails. The profile is set before registration.
    edit->setDataField(inspectorName("profile"), nullptr, "GuiInspectorTextEditProfile");
    field.registerEdit(edit);
    if (!edit->isProperlyAdded())
    {
        delete edit;
        return nullptr;
    }
    // The ids exist only after registration. With field 57 and edit 58 the command is
    // "57.apply(58.getText());", set as both AltCommand and Validate so that either one applies
    // the same text. A non-null applyTo puts another field's id in place of 57.
    char command[512];
    std::snprintf(command, sizeof command, "%d.apply(%d.getText());",
                  static_cast<int>((applyTo ? applyTo : &field)->getId()), static_cast<int>(edit->getId()));
    (void)edit->setFieldByName("AltCommand", command);
    (void)edit->setFieldByName("Validate", command);
    return edit;
}

bool inspectorLayoutBeside(GuiInspector* inspector, const Point2I& extent, RectI& labelRect, RectI& editRect,
                           GuiControl* edit, std::int32_t editTrim, GuiControl* button, RectI& buttonRect,
                           const RectI& wanted)
{
    // Without an inspector both stay 0 and the label takes the full width.
    std::int32_t dividerPos = 0;
    std::int32_t dividerMargin = 0;
    if (inspector)
        inspector->getDividerPixels(dividerPos, dividerMargin);
    // With extent.x = 300, divider 100, margin 4 and trim 29, the label is 196 wide and the edit
    // runs from 204 for 100 - 4 - 29 = 67 pixels, ending at 271. The trim is thus the edit's
    // distance from the right edge.
    labelRect = RectI(0, 0, extent.x - dividerPos - dividerMargin, extent.y);
    editRect = RectI(extent.x - dividerPos + dividerMargin, 1, dividerPos - dividerMargin - editTrim, extent.y);
    bool changed = false;
    if (edit)
        changed |= edit->resize(editRect.point, editRect.extent);
    // buttonRect keeps its earlier value when there is no button. The |= runs this resize even if
    // the edit has already reported a change.
    if (button)
    {
        buttonRect = wanted;
        changed |= button->resize(buttonRect.point, buttonRect.extent);
    }
    return changed;
}

// ---- Check box --------------------------------------------------------------

void GuiInspectorTypeCheckBox::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeBool, "GuiInspectorTypeCheckBox");
    setInspectorClassOfType(TypeFlag, "GuiInspectorTypeCheckBox");
}

bool GuiInspectorTypeCheckBox::isOnText(const char* text)
{
    // Null is off and "true" is on in any letter case. Other text is judged by its leading number:
    // "0.5" and "2abc" are on, while "0", "yes" and empty text read as 0 and are off.
    if (!text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    const double value = std::strtod(text, nullptr);
    return value != 0.0 || std::isnan(value);
}

GuiControl* GuiInspectorTypeCheckBox::buildEditControl()
{
    auto* box = new GuiCheckBoxCtrl();
    box->setDataField(inspectorName("profile"), nullptr, "InspectorTypeCheckboxProfile");
    box->setText("");
    box->setIndent(4);
    // The state is set before the box has its command, so loading the value cannot apply it back
    // to the object.
    box->setStateOn(isOnText(getData(0)));
    registerEdit(box);
    if (!box->isProperlyAdded())
    {
        delete box;
        return nullptr;
    }
    // Passes getValue() and not getText(): the box's text is empty.
    char command[512];
    std::snprintf(command, sizeof command, "%d.apply(%d.getValue());", static_cast<int>(getId()),
                  static_cast<int>(box->getId()));
    (void)box->setFieldByName("Command", command);
    return box;
}

void GuiInspectorTypeCheckBox::setValue(const char* text)
{
    // Without a control, or with one that is not a button, the call does nothing.
    if (auto* button = dynamic_cast<GuiButtonBaseCtrl*>(mEditControl))
        button->setStateOn(isOnText(text));
}

const char* GuiInspectorTypeCheckBox::getValue()
{
    auto* button = dynamic_cast<GuiButtonBaseCtrl*>(mEditControl);
    // Null means that there is no box, which differs from "0" for an unchecked one. The returned
    // pointer is used after this call, so the text that inspectorName gives must outlive it.
    return button ? inspectorName(button->getStateOn() ? "1" : "0").c_str() : nullptr;
}

// ---- 32-bit integer ----------------------------------------------------------

void GuiInspectorTypeS32::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeS32, "GuiInspectorTypeS32");
}

GuiControl* GuiInspectorTypeS32::buildEditControl()
{
    // The slider goes through the same helper as a plain text edit, so typed numbers reach apply
    // in the same way. The range set below spans the whole 32-bit type.
    GuiTextEditCtrl* slider = inspectorApplyEdit(*this, new GuiTextEditSliderCtrl());
    if (!slider)
        return nullptr;
    (void)slider->setFieldByName("increment", "1");
    (void)slider->setFieldByName("format", "%d");
    (void)slider->setFieldByName("range", "-2147483648 2147483647");
    return slider;
}

void GuiInspectorTypeS32::setValue(const char* text)
{
    auto* slider = dynamic_cast<GuiTextEditSliderCtrl*>(mEditControl);
    if (!slider)
        return;
    // The slider takes the value first; its text is then replaced below. In the other order the
    // slider's own setText would come last. For 16777217 the nearest float is 16777216, so text
    // made from the float would be off by one.
    slider->setText(text);
    // The slider holds a float, which cannot carry every 32-bit value; the
    // text shows the integer itself, so leaving the row writes it back whole.
    double value = text ? std::strtod(text, nullptr) : 0.0;
    // Must come before the clamp: fmax ignores a NaN operand, so NaN would otherwise turn into
    // -2147483648.
    if (std::isnan(value))
        value = 0.0;
    // Clamping comes before the integer conversion, which is undefined for a double out of range.
    // 3000000000 becomes 2147483647 and -2.7 becomes -2. A double holds every 32-bit integer
    // exactly.
    value = std::trunc(std::fmin(std::fmax(value, -2147483648.0), 2147483647.0));
    // The longest text, "-2147483648", needs 11 characters and the terminator.
    char exact[16];
    std::snprintf(exact, sizeof exact, "%d", static_cast<int>(static_cast<long long>(value)));
    // The qualified call sets only the edit's text and bypasses the slider's version, which was
    // already run above.
    slider->GuiTextEditCtrl::setText(exact);
    // Records the normalised integer and not the caller's text, so that it equals what the edit
    // shows.
    mShownText = exact;
    mHasShownText = true;
}

// ---- UV rectangle ------------------------------------------------------------

void GuiInspectorTypeRectUV::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeRectUV, "GuiInspectorTypeRectUV");
}

GuiControl* GuiInspectorTypeRectUV::buildEditControl()
{
    GuiTextEditCtrl* edit = inspectorApplyEdit(*this, new GuiTextEditCtrl());
    if (!edit)
        return nullptr;
    mButton = new GuiBitmapButtonCtrl();
    const RectI first = firstButtonRect(*this);
    // The dialog gets the first target's id, or 0 if there is none. For row 57, target 1200 and
    // edit 58 the command is uvEditor.showDialog("57.apply", 1200, 58.getText());
    SimObject* target = mInspector ? mInspector->getTarget(0) : nullptr;
    char command[512];
    std::snprintf(command, sizeof command, "uvEditor.showDialog(\"%d.apply\", %d, %d.getText());",
                  static_cast<int>(getId()), target ? static_cast<int>(target->getId()) : 0,
                  static_cast<int>(edit->getId()));
    (void)mButton->setFieldByName("Command", command);
    mButton->setBitmap("tools/gui/images/uv-editor-btn");
    (void)mButton->setFieldByName("Profile", "GuiButtonProfile");
    // mButton was set before registration, so it must be cleared along with the delete, or
    // layoutRects would use a dangling pointer. The row goes on with its text edit alone.
    if (!mButton->addToSim())
    {
        delete mButton;
        mButton = nullptr;
        return edit;
    }
    addObject(mButton);
    (void)mButton->resize(first.point, first.extent);
    return edit;
}

bool GuiInspectorTypeRectUV::layoutRects()
{
    // The edit ends 29 pixels from the right edge; the button starts at 20 and is 17 wide, leaving
    // 9 pixels between them.
    const Point2I extent = getExtent();
    return inspectorLayoutBeside(mInspector, extent, mLabelRect, mEditRect, mEditControl, 29, mButton,
                                 mButtonRect, RectI(extent.x - 20, 2, 17, extent.y - 1));
}

// ---- Easing curve ------------------------------------------------------------

void GuiInspectorTypeEaseF::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeEaseF, "GuiInspectorTypeEaseF");
}

GuiButtonCtrl* GuiInspectorTypeEaseF::getButton() const
{
    // Callers must expect null here; the layout then places only the label and the edit.
    return mButton.getPointer();
}

GuiControl* GuiInspectorTypeEaseF::buildEditControl()
{
    GuiTextEditCtrl* edit = inspectorApplyEdit(*this, new GuiTextEditCtrl());
    if (!edit)
        return nullptr;
    auto* button = new GuiButtonCtrl();
    mButton = button;
    const RectI first = firstButtonRect(*this);
    // With edit 58 and row 57 the command is GetEaseF(58.getText(), "57.apply", 57.getRoot()); so
    // the curve is taken from the edit's text at the time of the press.
    char command[512];
    std::snprintf(command, sizeof command, "GetEaseF(%d.getText(), \"%d.apply\", %d.getRoot());",
                  static_cast<int>(edit->getId()), static_cast<int>(getId()), static_cast<int>(getId()));
    (void)button->setFieldByName("Command", command);
    button->setText("E");
    (void)button->setFieldByName("Profile", "GuiInspectorButtonProfile");
    // If the button cannot be registered, the curve can still be typed, as the edit is returned
    // either way.
    if (!button->addToSim())
    {
        delete button;
        return edit;
    }
    addObject(button);
    (void)button->resize(first.point, first.extent);
    return edit;
}

bool GuiInspectorTypeEaseF::layoutRects()
{
    const Point2I extent = getExtent();
    return inspectorLayoutBeside(mInspector, extent, mLabelRect, mEditRect, mEditControl, 32, getButton(),
                                 mButtonRect, RectI(extent.x - 20, 2, 14, extent.y - 4));
}

bool GuiInspectorTypeEaseF::resize(const Point2I& position, const Point2I& extent)
{
    // Runs the layout twice and returns the second result, so true means that the control was
    // resized, an edit exists and both passes reported a change.
    if (GuiControl::resize(position, extent) && layoutRects() && mEditControl)
        return layoutRects();
    return false;
}

// ---- Colours -------------------------------------------------------------------

GuiControl* GuiInspectorTypeColor::buildEditControl()
{
    GuiTextEditCtrl* edit = inspectorApplyEdit(*this, new GuiTextEditCtrl());
    if (!edit)
        return nullptr;
    mSwatch = new GuiSwatchButtonCtrl();
    const RectI first = firstButtonRect(*this);
    (void)mSwatch->setFieldByName("Profile", "GuiInspectorSwatchButtonProfile");
    // The pointer is cleared on failure because layoutRects and the setValue overrides take a null
    // mSwatch to mean that there is no swatch.
    if (!mSwatch->addToSim())
    {
        delete mSwatch;
        mSwatch = nullptr;
        return edit;
    }
    addObject(mSwatch);

    // The swatch has its id only after addToSim, and the command below refers to its color field
    // by that id, so the picker starts from the swatch's colour when it is pressed.
    const int swatchId = static_cast<int>(mSwatch->getId());
    char colour[512];
    // If the class names a conversion function, the colour expression is wrapped in a call to it;
    // otherwise the field is passed as it is.
    if (const char* conversion = conversionFunction())
        std::snprintf(colour, sizeof colour, "%s( %d.color )", conversion, swatchId);
    else
        std::snprintf(colour, sizeof colour, "%d.color", swatchId);

    // Without a picker to call there is no command to build.
    if (!mPickerFunction.isNull() && *mPickerFunction.c_str())
    {
        const int field = static_cast<int>(getId());
        const int inspector = mInspector ? static_cast<int>(mInspector->getId()) : 0;
        // Room for every part; the command keeps at most 511 characters.
        char command[1024];
        // When the inspector has this method, it is told before the picker opens, and the picker's
        // callbacks write through applyWithoutUndo and report the end or the discarding of the
        // change. The last callback ends in %unused= so that a value added behind it becomes a
        // throwaway assignment; %% prints one percent sign. Otherwise the picker gets the plain
        // apply callback.
        if (mInspector && mInspector->isMethod("onInspectorPreFieldModification"))
            std::snprintf(command, sizeof command,
                          "%d.onInspectorPreFieldModification(\"%s\",\"%s\"); %s(%s, \"%d.onInspectorPostFieldModification(); "
                          "%d.applyWithoutUndo\", %d.getRoot(), \"%d.applyWithoutUndo\", "
                          "\"%d.onInspectorDiscardFieldModification(); %%unused=\");",
                          inspector, getBaseFieldName().c_str(), mArrayIndex.isNull() ? "(null)" : mArrayIndex.c_str(),
                          mPickerFunction.c_str(), colour, inspector, field, field, field, inspector);
        else
            std::snprintf(command, sizeof command, "%s(%s, \"%d.apply\", %d.getRoot());", mPickerFunction.c_str(),
                          colour, field, field);
        // Shortens only a longer command; a shorter one already ends before this position.
        command[511] = '\0';
        (void)mSwatch->setFieldByName("command", command);
    }
    (void)mSwatch->setFieldByName("useMouseEvents", "true");
    (void)mSwatch->resize(first.point, first.extent);
    return edit;
}

bool GuiInspectorTypeColor::layoutRects()
{
    const Point2I extent = getExtent();
    return inspectorLayoutBeside(mInspector, extent, mLabelRect, mEditRect, mEditControl, 29, mSwatch, mSwatchRect,
                                 RectI(extent.x - 20, 2, 14, extent.y - 4));
}

bool GuiInspectorTypeColor::resize(const Point2I& position, const Point2I& extent)
{
    // The layout runs only after a successful resize, and its result is dropped: the method
    // returns false in either case.
    if (GuiControl::resize(position, extent))
        (void)layoutRects();
    return false;
}

GuiInspectorTypeColorI::GuiInspectorTypeColorI()
{
    // buildEditControl writes this name into the swatch's command, so it has to be set before the
    // row is built. Changing it later does not alter an existing button.
    mPickerFunction = StringTable::get().insert("getColorI", true);
}

void GuiInspectorTypeColorI::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeColorI, "GuiInspectorTypeColorI");
}

void GuiInspectorTypeColorI::setValue(const char* text)
{
    // The base class handles the text; the rest only brings the swatch into line with it.
    GuiInspectorField::setValue(text);
    if (!mSwatch)
        return;
    std::string stock;
    // Names are tried first, since a word such as "red" holds no number for the loop below.
    if (stockColour(text, stock))
    {
        mSwatch->setSwatchColor(StockColor::findColorF(stock.c_str()));
        return;
    }
    // Up to four integers; each channel is the low byte of its number.
    float channels[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    // Channels without a number keep their defaults: "255 128" gives red 1.0 and green 128 / 255,
    // about 0.502, while blue and alpha stay 1. Text with no number at all shows opaque magenta.
    const char* at = text ? text : "";
    for (float& channel : channels)
    {
        long long value = 0;
        if (!readInteger(at, value))
            break;
        // The unsigned cast gives negative numbers a defined low byte: -1 becomes 255, 256 becomes
        // 0 and 300 becomes 44.
        channel = static_cast<float>(static_cast<unsigned long long>(value) & 0xFFu) / 255.0f;
    }
    mSwatch->setSwatchColor(ColorF(channels[0], channels[1], channels[2], channels[3]));
}

GuiInspectorTypeColorF::GuiInspectorTypeColorF()
{
    // Set in the constructor for the same reason as in the integer class: the name must be there
    // when the swatch's command is built.
    mPickerFunction = StringTable::get().insert("getColorF", true);
}

void GuiInspectorTypeColorF::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeColorF, "GuiInspectorTypeColorF");
}

void GuiInspectorTypeColorF::setValue(const char* text)
{
    GuiInspectorField::setValue(text);
    if (!mSwatch)
        return;
    std::string stock;
    if (stockColour(text, stock))
    {
        mSwatch->setSwatchColor(StockColor::findColorF(stock.c_str()));
        return;
    }
    // The defaults stand for channels that the text does not give: "0.5 0.25 1" sets the first
    // three and leaves alpha at 1.
    float channels[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    const char* at = text ? text : "";
    for (float& channel : channels)
    {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        // Stops at the first part that is not a number; the channels already read are kept.
        if (end == at)
            break;
        // The number is used as it stands, without the scaling by 255 or the wrapping of the
        // integer class, so a value above 1 is passed on unchanged.
        channel = value;
        at = end;
    }
    mSwatch->setSwatchColor(ColorF(channels[0], channels[1], channels[2], channels[3]));
}
