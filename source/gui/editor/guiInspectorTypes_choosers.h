// Field editors whose value is usually picked in a chooser: material names
// (a text edit and a button that opens the material selector), file names
// (a text edit with the whole value as its tooltip and a "..." button that
// opens a file dialog; images also preview as the tooltip, shapes add a
// button that opens the shape editor) and commands (a button that shows the
// command and opens a text dialog). The choosers are script code: each
// button's command hands it the callback "<field id>.apply", which it calls
// with the chosen value.
//
// Contract: main thread only. File paths are stored relative to the
// executable's folder, whether typed or chosen. Command texts are cut at
// 511 characters, except the command editor's, which holds any value.
#pragma once

#include "gui/editor/guiInspectorTypes.h"

class GuiInspectorTypeMaterialName : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeMaterialName)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    bool layoutRects() override;
    GuiBitmapButtonCtrl* getChooserButton() const { return mChooserButton; }

protected:
    /// The button's command, with "%d" for the field's id, and its bitmap.
    virtual const char* chooserCommand() const { return "materialSelector.showDialog(\"%d.apply\", \"name\");"; }
    virtual const char* chooserBitmap() const { return "tools/materialEditor/gui/change-material-btn"; }

    GuiBitmapButtonCtrl* mChooserButton = nullptr;
    RectI mChooserRect{0, 0, 0, 0};
};

class GuiInspectorTypeTerrainMaterialIndex : public GuiInspectorTypeMaterialName
{
    using Parent = GuiInspectorTypeMaterialName;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeTerrainMaterialIndex)
    static void consoleInit();

protected:
    const char* chooserCommand() const override
    {
        return "materialSelector.showTerrainDialog(\"%d.apply\", \"index\");";
    }
};

class GuiInspectorTypeTerrainMaterialName : public GuiInspectorTypeMaterialName
{
    using Parent = GuiInspectorTypeMaterialName;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeTerrainMaterialName)
    static void consoleInit();

protected:
    const char* chooserCommand() const override
    {
        return "materialSelector.showTerrainDialog(\"%d.apply\", \"name\");";
    }
    const char* chooserBitmap() const override { return "tools/gui/images/layers-btn"; }
};

class GuiInspectorTypeFileName : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeFileName)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    bool layoutRects() override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void showCurrentValue() override;
    /// The script method "apply": the path made relative to the executable's folder, then written.
    void applyPath(const char* text);
    GuiButtonCtrl* getChooserButton() const;

protected:
    /// Sets the chooser button's command, while the button lives.
    void setChooserCommand(const char* command);

    WeakRefPtr<GuiButtonCtrl> mChooserButton;
    RectI mChooserRect{0, 0, 0, 0};
};

class GuiInspectorTypeImageFileName : public GuiInspectorTypeFileName
{
    using Parent = GuiInspectorTypeFileName;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeImageFileName)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    /// Draws the image of the first object's value as the text edit's tooltip.
    bool renderTooltip(const Point2I& hoverPos, const Point2I& cursorPos, const char* tipText);
    /// "All Image Files|*.bmp;...;*.dds|bmp|*.bmp|...|dds|*.dds" from the registered image formats.
    static String imageFilter();
};

class GuiInspectorTypePrefabFilename : public GuiInspectorTypeFileName
{
    using Parent = GuiInspectorTypeFileName;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypePrefabFilename)
    static void consoleInit();

    GuiControl* buildEditControl() override;
};

class GuiInspectorTypeShapeFilename : public GuiInspectorTypeFileName
{
    using Parent = GuiInspectorTypeFileName;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeShapeFilename)
    static void consoleInit();

    GuiControl* buildEditControl() override;
    bool layoutRects() override;
    GuiBitmapButtonCtrl* getShapeEditorButton() const { return mShapeEditorButton; }

protected:
    GuiBitmapButtonCtrl* mShapeEditorButton = nullptr;
};

class GuiInspectorTypeCommand : public GuiInspectorField
{
    using Parent = GuiInspectorField;
    INSPECTOR_FIELD_TYPE(GuiInspectorTypeCommand)
    static void consoleInit();

    GuiInspectorTypeCommand();
    GuiControl* buildEditControl() override;
    void setValue(const char* text) override;
    /// Shows text on the button and makes pressing it open the dialog on that text.
    void setButtonValue(GuiButtonCtrl* button, const char* text);

protected:
    InternedString mDialogFunction;
};
