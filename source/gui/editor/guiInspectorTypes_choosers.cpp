/*
 * Builds inspector rows that pair an edit control with script-driven chooser buttons, and turns a
 * picked or typed file path into the stored value. Each consoleInit ties a console type to a row
 * class. buildEditControl then makes the edit through inspectorApplyEdit and gives the button a
 * command holding the row's id, so the row needs its id before it is built. The script answers by
 * calling apply on that id, which for file rows leads to applyPath and writeValue. layoutRects
 * later places edit and button, and copes with a missing button. In the command row the button
 * itself is the edit control.
 */
#include "gui/editor/guiInspectorTypes_choosers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/compiler/scriptLexer.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/strings/frameScratchBuffer.h"
#include "core/util/tVector.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorLayout.h"
#include "platform/platformPaths.h"

INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeMaterialName, GuiInspectorField, "Inspector field type for Material");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeTerrainMaterialIndex, GuiInspectorTypeMaterialName,
                               "Inspector field type for TerrainMaterialIndex");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeTerrainMaterialName, GuiInspectorTypeMaterialName,
                               "Inspector field type for TerrainMaterial");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeFileName, GuiInspectorField, "Inspector field type for FileName");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeImageFileName, GuiInspectorTypeFileName,
                               "Inspector field type for FileName");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypePrefabFilename, GuiInspectorTypeFileName,
                               "Inspector field type for PrefabFilename");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeShapeFilename, GuiInspectorTypeFileName,
                               "Inspector field type for Shapes");
INSPECTOR_FIELD_TYPE_IMPLEMENT(GuiInspectorTypeCommand, GuiInspectorField, "Inspector field type for Command");

namespace
{
/// The text a command format gives, cut at 511 characters as every button
/// command is. The formats are this file's own texts.
std::string chooserText(const char* format, ...)
{
    char text[512];
    std::va_list args;
    va_start(args, format);
    // The size limit leaves room for the terminator, so a longer command loses its tail but stays
    // a valid string. Returning the buffer copies it into the std::string before it goes out of
    // scope.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

int idOf(const SimObject* object)
{
    // The cast matches the %d that ids are printed with; chooserText is variadic, so the compiler
    // would not convert the argument itself.
    return static_cast<int>(object->getId());
}

/// The rectangle a chooser button has until the first layout.
RectI chooserFirstRect(const GuiControl& field)
{
    // Measured from the field's right edge: a field at (10, 40) of size 300 by 18 gives x = 10 +
    // 300 - 26 = 284, y = 42, width 20 and height 14.
    const Point2I at = field.getPosition();
    const Point2I extent = field.getExtent();
    return RectI(at.x + extent.x - 26, at.y + 2, 20, extent.y - 4);
}
} // namespace

// ---- Materials ----------------------------------------------------------------------------

void GuiInspectorTypeMaterialName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeMaterialName, "GuiInspectorTypeMaterialName");
}

void GuiInspectorTypeTerrainMaterialIndex::consoleInit()
{
    // Parent is the material name class here, so its TypeMaterialName registration is repeated
    // unchanged before this class adds its own type.
    Parent::consoleInit();
    setInspectorClassOfType(TypeTerrainMaterialIndex, "GuiInspectorTypeTerrainMaterialIndex");
}

void GuiInspectorTypeTerrainMaterialName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeTerrainMaterialName, "GuiInspectorTypeTerrainMaterialName");
}

GuiControl* GuiInspectorTypeMaterialName::buildEditControl()
{
    GuiTextEditCtrl* edit = inspectorApplyEdit(*this, new GuiTextEditCtrl());
    // On failure inspectorApplyEdit has already deleted the control, so there is nothing to free
    // here and no button is made.
    if (!edit)
        return nullptr;
    // chooserCommand() serves as the format and is given one argument, so an override must hold
    // exactly one %d. Row 57 gets materialSelector.showDialog("57.apply", "name");
    auto* button = new GuiBitmapButtonCtrl();
    const RectI first = chooserFirstRect(*this);
    (void)button->setFieldByName("Command", chooserText(chooserCommand(), idOf(this)).c_str());
    button->setBitmap(String(chooserBitmap()));
    (void)button->setFieldByName("Profile", "GuiButtonProfile");
    // A button that cannot be registered is dropped and the row keeps its text edit.
    // mChooserButton is set only after success, so layoutRects does not meet a deleted button.
    if (!button->addToSim())
    {
        delete button;
        return edit;
    }
    mChooserButton = button;
    addObject(button);
    (void)button->resize(first.point, first.extent);
    return edit;
}

bool GuiInspectorTypeMaterialName::layoutRects()
{
    // The edit ends 29 pixels from the right edge and the button spans 20 to 3 pixels from it,
    // which leaves a gap of 9.
    const Point2I extent = getExtent();
    return inspectorLayoutBeside(mInspector, extent, mLabelRect, mEditRect, mEditControl, 29, mChooserButton,
                                 mChooserRect, RectI(extent.x - 20, 2, 17, extent.y - 1));
}

// ---- File names ---------------------------------------------------------------------------

void GuiInspectorTypeFileName::consoleInit()
{
    // Both types share this row class. Subclasses get here through Parent::consoleInit, which
    // repeats the two registrations unchanged.
    Parent::consoleInit();
    setInspectorClassOfType(TypeFilename, "GuiInspectorTypeFileName");
    setInspectorClassOfType(TypeStringFilename, "GuiInspectorTypeFileName");
}

void GuiInspectorTypeImageFileName::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeImageFilename, "GuiInspectorTypeImageFileName");
}

void GuiInspectorTypePrefabFilename::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypePrefabFilename, "GuiInspectorTypePrefabFilename");
}

void GuiInspectorTypeShapeFilename::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeShapeFilename, "GuiInspectorTypeShapeFilename");
}

GuiButtonCtrl* GuiInspectorTypeFileName::getChooserButton() const
{
    return mChooserButton.getPointer();
}

void GuiInspectorTypeFileName::setChooserCommand(const char* command)
{
    // Replaces the command that the base buildEditControl installed, so subclasses call this after
    // the parent's build. Without a button it does nothing, so they need not check whether that
    // build succeeded.
    if (GuiButtonCtrl* button = mChooserButton.getPointer())
        (void)button->setFieldByName("Command", command);
}

GuiControl* GuiInspectorTypeFileName::buildEditControl()
{
    auto* edit = new GuiTextEditCtrl();
    // On success applied is edit itself. The profile that inspectorApplyEdit set before
    // registration is replaced just below.
    GuiTextEditCtrl* applied = inspectorApplyEdit(*this, edit);
    if (!applied)
        return nullptr;
    (void)applied->setFieldByName("profile", "GuiInspectorTextEditRightProfile");
    (void)applied->setFieldByName("tooltipprofile", "GuiToolTipProfile");
    (void)applied->setFieldByName("hovertime", "1000");

    auto* button = new GuiButtonCtrl();
    const RectI first = chooserFirstRect(*this);
    // Row 57 gets getLoadFilename("*.*|*.*", "57.apply", 57.getData()); so the current value is
    // read when the button is pressed, not when the row is built.
    const int field = idOf(this);
    (void)button->setFieldByName("Command",
                                 chooserText("getLoadFilename(\"*.*|*.*\", \"%d.apply\", %d.getData());", field, field)
                                     .c_str());
    (void)button->setFieldByName("text", "...");
    (void)button->setFieldByName("Profile", "GuiInspectorButtonProfile");
    if (!button->addToSim())
    {
        delete button;
        return applied;
    }
    mChooserButton = button;
    addObject(button);
    (void)button->resize(first.point, first.extent);
    return applied;
}

bool GuiInspectorTypeFileName::layoutRects()
{
    const Point2I extent = getExtent();
    // The button is looked up on each layout because it can be gone by then. Both arms of the
    // conditional below are RectI lvalues, so the helper writes straight into mChooserRect; with
    // no button it writes neither rectangle.
    GuiButtonCtrl* button = mChooserButton.getPointer();
    RectI unused;
    return inspectorLayoutBeside(mInspector, extent, mLabelRect, mEditRect, mEditControl, 32, button,
                                 button ? mChooserRect : unused, RectI(extent.x - 20, 2, 14, extent.y - 4));
}

bool GuiInspectorTypeFileName::resize(const Point2I& position, const Point2I& extent)
{
    // GuiControl's resize is called directly, past the parent row class, so the layout has to be
    // done here. layoutRects is virtual, which brings the shape row's extra button along.
    if (!GuiControl::resize(position, extent))
        return false;
    // The result is that of the second pass, so it is true only if an edit control exists and both
    // passes report a change.
    if (layoutRects() && mEditControl)
        return layoutRects();
    return false;
}

void GuiInspectorTypeFileName::showCurrentValue()
{
    if (!mField || !mInspector)
        return;
    // With several targets the text is shown only when they agree. Otherwise it is blank, so that
    // one object's path does not pass for the value of all.
    if (mInspector->getTargetCount() > 1)
    {
        chooseRowProfile();
        setValue(valuesAgree() ? getData(0) : "");
    }
    else
        setValue(getData(0));
    // The tooltip takes the first object's value, even when the text is blank because the values
    // differ.
    if (mEditControl)
    {
        const char* first = getData(0);
        (void)mEditControl->setFieldByName("tooltip", first ? first : "");
    }
}

void GuiInspectorTypeFileName::applyPath(const char* text)
{
    // Null and empty text skip the conversion and are written as an empty value.
    std::string value = text ? text : "";
    if (!value.empty())
    {
        const InternedString relative =
            Platform::makeRelativePath(value.c_str(), Platform::getExecutableDirectory().c_str());
        // A null result is written as empty text; there is no fallback to the path that was passed
        // in.
        value = relative.isNull() ? "" : relative.c_str();
    }
    writeValue(value.c_str(), true);
}

ConsoleMethod(GuiInspectorTypeFileName, apply, void, 3, 3, "")
{
    // Exactly three arguments are accepted and the path is the last. The edit's own commands and
    // the chooser's callback both name apply on the row's id, so typed and picked paths take the
    // same route.
    static_cast<GuiInspectorTypeFileName*>(object)->applyPath(argv[2].getText());
}

String GuiInspectorTypeImageFileName::imageFilter()
{
    // The literal is joined without a separator, so dds becomes a unit of its own only if the list
    // ends in a blank. The list "bmp png " gives the units bmp, png and dds.
    const String list = GBitmap::getExtensionList() + "dds";
    Vector<std::string> units;
    const char* start = list.c_str();
    while (true)
    {
        // The last unit has no blank after it: it is pushed and then ends the loop, so units holds
        // at least one entry.
        const char* blank = std::strchr(start, ' ');
        const std::size_t length = blank ? std::size_t(blank - start) : std::strlen(start);
        units.push_back(std::string(start, std::min<std::size_t>(length, 2047)));
        if (!blank)
            break;
        start = blank + 1;
    }
    // For bmp, png and dds the result is "All Image
    // Files|*.bmp;*.png;*.dds|bmp|*.bmp|png|*.png|dds|*.dds": one entry with all patterns, then a
    // name and pattern for each format.
    std::string filter = "All Image Files|";
    for (std::uint32_t i = 0; i < units.size(); ++i)
        filter += (i ? ";*." : "*.") + units[i];
    filter += "|";
    for (std::uint32_t i = 0; i < units.size(); ++i)
        filter += (i ? "|" : "") + units[i] + "|*." + units[i];
    return String(filter.c_str());
}

GuiControl* GuiInspectorTypeImageFileName::buildEditControl()
{
    GuiControl* edit = Parent::buildEditControl();
    // The delegate is bound to this row and not to the edit, because the preview needs the row's
    // getData.
    if (edit)
        edit->mRenderTooltipDelegate =
            GuiControl::RenderTooltipDelegate::fromMethod<&GuiInspectorTypeImageFileName::renderTooltip>(this);
    const int field = idOf(this);
    // Takes the place of the parent's all-files command. The filter text counts towards
    // chooserText's 511 characters.
    setChooserCommand(chooserText("getLoadFilename(\"%s\", \"%d.apply\", %d.getData());", imageFilter().c_str(),
                                  field, field)
                          .c_str());
    return edit;
}

bool GuiInspectorTypeImageFileName::renderTooltip(const Point2I& hoverPos, const Point2I&, const char*)
{
    GuiCanvas* canvas = getRoot();
    if (!isAwake() || !canvas)
        return false;
    const char* path = getData(0);
    if (!path || !*path)
        return false;
    GFXTexHandle texture;
    if (!texture.setFromFile(String(path), &GFXDefaultStaticDiffuseProfile, String("inspector image preview")))
        return false;
    // The width test also protects the division below from a zero divisor.
    GFXTextureObject* object = texture.getPointer();
    if (!object || object->getWidth() <= 0)
        return false;

    // The preview is 150 pixels wide and keeps the aspect ratio: an image of 512 by 256 gives 256
    // / 512 * 150 = 75.
    const std::int32_t height =
        static_cast<std::int32_t>(static_cast<float>(object->getHeight()) / static_cast<float>(object->getWidth()) *
                                  150.0f);
    const Point2I screen = canvas->getWindowClientExtent();
    // Keeps the preview on screen. On a 1024 by 768 canvas with the pointer at (900, 700) and
    // height 75, 900 + 155 exceeds 1024, so left is 869, and 700 + 25 + 75 exceeds 768, so top
    // moves above the pointer to 620.
    const std::int32_t left = screen.x < hoverPos.x + 155 ? screen.x - 155 : hoverPos.x;
    const std::int32_t top = screen.y < hoverPos.y + 25 + height ? hoverPos.y - height - 5 : hoverPos.y + 20;
    const RectI preview(left, top, 150, height);

    GFXDevice* device = GFXDevice::get();
    // The clip rectangle is device state shared with other drawing, so it is saved here and put
    // back before returning.
    const RectI savedClip = device->getClipRect();
    device->setClipRect(preview);
    GFXDrawHelper* draw = device->getDrawHelper();
    draw->clearBitmapModulation();
    draw->drawBitmapStretchRegion(object, preview, RectI(0, 0, object->mBitmapSize.x, object->mBitmapSize.y));
    device->setClipRect(savedClip);
    return true;
}

GuiControl* GuiInspectorTypePrefabFilename::buildEditControl()
{
    // The parent's build comes first because it creates the button whose command is replaced here.
    GuiControl* edit = Parent::buildEditControl();
    const int field = idOf(this);
    setChooserCommand(chooserText("getLoadFilename(\"%s\", \"%d.apply\", %d.getData());",
                                  "Prefab Files (*.prefab)|*.prefab|All Files (*.*)|*.*|", field, field)
                          .c_str());
    return edit;
}

GuiControl* GuiInspectorTypeShapeFilename::buildEditControl()
{
    GuiControl* edit = Parent::buildEditControl();
    const int field = idOf(this);
    setChooserCommand(chooserText("getLoadFormatFilename(\"%d.apply\", %d.getData());", field, field).c_str());
    // This button reads the edit's text when pressed, so it opens the path shown at that moment.
    // Without an edit the command carries id 0.
    auto* button = new GuiBitmapButtonCtrl();
    (void)button->setFieldByName("Command",
                                 chooserText("ShapeEditorPlugin.open(%d.getText());", edit ? idOf(edit) : 0).c_str());
    button->setBitmap(String("tools/worldEditor/images/toolbar/shape-editor"));
    (void)button->setFieldByName("Profile", "GuiButtonProfile");
    (void)button->setFieldByName("tooltipprofile", "GuiToolTipProfile");
    (void)button->setFieldByName("hovertime", "1000");
    (void)button->setFieldByName("tooltip", "Open this file in the Shape Editor");
    if (!button->addToSim())
    {
        delete button;
        return edit;
    }
    // Unlike the chooser button, this one gets no first rectangle; layoutRects gives it its place.
    mShapeEditorButton = button;
    addObject(button);
    return edit;
}

bool GuiInspectorTypeShapeFilename::layoutRects()
{
    const Point2I extent = getExtent();
    GuiButtonCtrl* chooser = mChooserButton.getPointer();
    RectI unused;
    // Two buttons share the right edge: the chooser spans 32 to 18 pixels from it and the shape
    // editor button 16 to 2. The edit ends at 34, so 2 pixels separate each neighbour.
    bool changed = inspectorLayoutBeside(mInspector, extent, mLabelRect, mEditRect, mEditControl, 34, chooser,
                                         chooser ? mChooserRect : unused, RectI(extent.x - 32, 2, 14, extent.y - 4));
    if (mShapeEditorButton)
        changed |= mShapeEditorButton->resize(Point2I(extent.x - 16, 2), Point2I(14, extent.y - 4));
    return changed;
}

// ---- Commands -----------------------------------------------------------------------------

void GuiInspectorTypeCommand::consoleInit()
{
    Parent::consoleInit();
    setInspectorClassOfType(TypeCommand, "GuiInspectorTypeCommand");
}

GuiInspectorTypeCommand::GuiInspectorTypeCommand()
{
    // Names the script function that setButtonValue puts at the head of the button's command.
    mDialogFunction = StringTable::get().insert("TextPad");
}

GuiControl* GuiInspectorTypeCommand::buildEditControl()
{
    auto* button = new GuiButtonCtrl();
    (void)button->setFieldByName("profile", "GuiInspectorTextEditProfile");
    registerEdit(button);
    if (!button->isProperlyAdded())
    {
        delete button;
        return nullptr;
    }
    // The value goes in only after registration.
    setButtonValue(button, getData(0));
    return button;
}

void GuiInspectorTypeCommand::setValue(const char* text)
{
    if (auto* button = dynamic_cast<GuiButtonCtrl*>(mEditControl))
        setButtonValue(button, text);
}

void GuiInspectorTypeCommand::setButtonValue(GuiButtonCtrl* button, const char* text)
{
    if (!button)
        return;
    const char* value = text ? text : "";
    (void)button->setFieldByName("text", value);

    // Escaping makes one character at most four; the fixed parts take the rest.
    const std::size_t length = std::strlen(value);
    const char* function = mDialogFunction.c_str();
    // For "TextPad" and a value of 11 characters this is 7 + 44 + 64 = 115 bytes. The fixed text
    // takes 27 characters, two ids at most 11 each and the terminator one, 50 in all, which fits
    // in the 64.
    const std::size_t bytes = std::strlen(function) + length * 4 + 64;
    FrameScratchTemp<char> command(static_cast<std::uint32_t>(bytes));
    char* out = command.get();
    int used = std::snprintf(out, bytes, "%s(\"", function);
    // Without escaping, a quote in the value would end the script string early. The escaped length
    // is measured afterwards so that the tail is appended right behind it.
    expandEscapes(out + used, value);
    used += static_cast<int>(std::strlen(out + used));
    std::snprintf(out + used, bytes - std::size_t(used), "\", \"%d.apply\", %d.getRoot());", idOf(this), idOf(this));
    (void)button->setFieldByName("Command", out);
}
