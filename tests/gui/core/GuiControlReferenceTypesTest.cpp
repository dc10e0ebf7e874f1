// Every control class registers, beside its class type, a reference type
// that finds an object of that class by name or id when read.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "support/exportedFunction.h"

namespace
{
// Derives two console type names from each class name and looks both up: GuiCursor must give
// TypeGuiCursor and TypeGuiCursorRef. There is no fixture and nothing here starts the script
// engine, so the types have to be registered without it.
TEST(GuiControlReferenceTypes, EveryControlClassHasItsReferenceType)
{
    // Names are the class names as registered, without the Type prefix, and not all of them begin
    // with Gui. A class is covered once its name stands here; the order has no effect.
    for (const char* name : {"EditTSCtrl",
                             "GuiArrayCtrl",
                             "GuiCursor",
                             "GuiScriptNotifyCtrl",
                             "GridEditor",
                             "GuiAutoScrollCtrl",
                             "GuiBackgroundCtrl",
                             "GuiBitmapBorderCtrl",
                             "GuiBitmapButtonCtrl",
                             "GuiBitmapButtonTextCtrl",
                             "GuiBitmapCtrl",
                             "GuiBorderButtonCtrl",
                             "GuiButtonBaseCtrl",
                             "GuiButtonCtrl",
                             "GuiCheckBoxCtrl",
                             "GuiChunkedBitmapCtrl",
                             "GuiColorPickerCtrl",
                             "GuiConsole",
                             "GuiConsoleEditCtrl",
                             "GuiConsoleTextCtrl",
                             "GuiContainer",
                             "GuiControlArrayControl",
                             "GuiDecoyCtrl",
                             "GuiDirectoryFileListCtrl",
                             "GuiDragAndDropControl",
                             "GuiDynamicCtrlArrayControl",
                             "GuiFileTreeCtrl",
                             "GuiFadeinBitmapCtrl",
                             "GuiFilterCtrl",
                             "GuiFrameSetCtrl",
                             "GuiGameListMenuCtrl",
                             "GuiGameListOptionsCtrl",
                             "GuiGradientCtrl",
                             "GuiGradientSwatchCtrl",
                             "GuiGraphCtrl",
                             "GuiIconButtonCtrl",
                             "GuiIdleCamFadeBitmapCtrl",
                             "GuiInputCtrl",
                             "GuiListBoxCtrl",
                             "GuiMLTextCtrl",
                             "GuiMLTextEditCtrl",
                             "GuiMaterialCtrl",
                             "GuiMessageVectorCtrl",
                             "GuiMouseEventCtrl",
                             "GuiPaneControl",
                             "GuiPanCtrl",
                             "GuiPanel",
                             "GuiPopUpMenuCtrl",
                             "GuiPopUpMenuCtrlEx",
                             "GuiProgressBitmapCtrl",
                             "GuiProgressCtrl",
                             "GuiRTSTSCtrl",
                             "GuiRadioCtrl",
                             "GuiRolloutCtrl",
                             "GuiScrollCtrl",
                             "GuiSplitContainer",
                             "GuiStackControl",
                             "GuiSwatchButtonCtrl",
                             "GuiTabBookCtrl",
                             "GuiTabPageCtrl",
                             "GuiTextCtrl",
                             "GuiTextListCtrl",
                             "GuiTheoraCtrl",
                             "GuiTickCtrl",
                             "GuiToggleButtonCtrl",
                             "GuiToolboxButtonCtrl",
                             "GuiTreeViewCtrl",
                             "GuiWindowCollapseCtrl",
                             "GuiWindowCtrl",
                             "GuiXFadeBitmapCtrl",
                             "fbCmdLayerCtrl",
                             "fbHLMLTextCtrl",
                             "fbItemBitmapCtrl",
                             "fbMapButtonCtrl",
                             "fbMapScroller",
                             "fbSaveItemCtrl",
                             "fbScriptLayerCtrl",
                             "fbTextCtrl"})
    {
        // Adds the class name to a failure message. This matters because the assertions below end
        // the whole test at the first missing type, leaving later names unchecked.
        SCOPED_TRACE(name);
        const std::string typeName = std::string("Type") + name;
        ASSERT_NE(ConsoleBaseType::getTypeByName(typeName.c_str()), nullptr);
        // The reference type's name is the class type's name with Ref appended, so the two lookups
        // must return separate registrations rather than one type under two names.
        ConsoleBaseType* refType = ConsoleBaseType::getTypeByName((typeName + "Ref").c_str());
        ASSERT_NE(refType, nullptr);
        // The reference type reports the bare class name, with neither prefix nor suffix:
        // TypeGuiCursorRef gives GuiCursor. A reference type registered for a base class by
        // mistake would pass the lookup and fail here.
        EXPECT_STREQ(refType->typeClassName(), name) << "the reference finds objects of its own class";
    }
}

// The GUI core's classes a host creates and asks about by their exports.
TEST(GuiControlReferenceTypes, CoreClassesExportCreateAndTheirType)
{
    // Covers three core classes through their exported functions instead of the console's type
    // list. For GuiCursor these are fnGuiCursor_create and fnGuiCursor_staticGetType.
    for (const char* name : {"GuiArrayCtrl", "GuiCursor", "GuiScriptNotifyCtrl"})
    {
        SCOPED_TRACE(name);
        // The create export is looked up for its presence alone. The signature given here is a
        // placeholder and is not its real one, so the pointer must not be called through it.
        EXPECT_NE(test::exportedFunction<void (*)()>((std::string("fn") + name + "_create").c_str()),
                  nullptr);
        // This export is called, so its signature must be the real one: no arguments and a pointer
        // to the type information. The wrapper is tested first, since calling it needs a symbol
        // that was found.
        const test::FunctionExport<const EngineTypeInfo*()> type(
            (std::string("fn") + name + "_staticGetType").c_str());
        ASSERT_TRUE(type);
        ASSERT_NE(type(), nullptr);
        // Ties the export back to its class: a function exported under one class's name but
        // returning another's type information fails here.
        EXPECT_STREQ(type()->getExportName(), name);
    }
}
} // namespace
