// The registered script face of the text, value, image, progress and input
// controls, read back from the class registry, the console's records and the
// engine export table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineFunctions.h"
#include "console/engine/engineTypeInfo.h"
#include "console/library/engineDoc.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// One class's expected registration. A null category together with a null description skips both
// checks, as for GuiTextListCtrl; with a category given, a null description means that the class
// must have none.
struct ClassRow
{
    const char* name;
    const char* base;        // null: not checked
    // Null leaves the category unchecked, which differs from the empty string: that one requires
    // an empty category.
    const char* category;    // "" for none
    const char* description; // null for none
    // Compared as a prefix, so a row can stop after the first sentence of a long text.
    const char* docStart;    // the documentation's first words after any "@brief "; null: any
    // Named without the class: scrollToTop in the GuiMLTextCtrl row becomes
    // fnGuiMLTextCtrl_scrollToTop.
    const char* probe;       // a method export without arguments, or null
};

// A row for each class of the two registrations; classes whose own issue
// registers them join the table with their rows.
const ClassRow kClasses[] = {
    {"GuiMaterialCtrl", nullptr, "Gui Editor", nullptr, nullptr, nullptr},
    {"GuiMLTextCtrl", nullptr, "Gui Text", "A control that displays multiple lines of text.", nullptr,
     "scrollToTop"},
    {"GuiMLTextEditCtrl", "GuiMLTextCtrl", "Gui Text",
     "A control that allows to edit multiple lines of text.", nullptr, nullptr},
    {"GuiSliderCtrl", nullptr, "Gui Values",
     "A control that implements a horizontal or vertical slider to\nselect/represent values in a certain "
     "range.",
     nullptr, "isThumbBeingDragged"},
    {"GuiTabPageCtrl", nullptr, "Gui Containers", "A page in a GuiTabBookCtrl.", nullptr, "select"},
    {"GuiTextCtrl", nullptr, "Gui Text", "A control that displays a single line of text.", nullptr, nullptr},
    {"GuiTextEditCtrl", nullptr, "Gui Text", "A control that allows to edit a single line of text. ", nullptr,
     "selectAllText"},
    {"GuiTextEditSliderBitmapCtrl", nullptr, "Gui Values",
     "A text control that display a numeric value and bitmapped up/down sliders.", nullptr, nullptr},
    {"GuiTextEditSliderCtrl", nullptr, "Gui Values",
     "A text that shows a numeric value and up/down arrows to\nincrease/decrease the value.", nullptr,
     nullptr},
    {"GuiTextListCtrl", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"GuiMessageVectorCtrl", "GuiControl", "Gui Game",
     "A chat HUD control that displays messages from a MessageVector.",
     "A chat HUD control that displays messages from a MessageVector.", "detach"},
    {"GuiProgressBitmapCtrl", "GuiTextCtrl", "Gui Values",
     "A control that shows a horizontal progress bar that is rendered\nby repeating a bitmap.",
     "A horizontal progress bar rendered from a repeating image.", nullptr},
    {"GuiProgressCtrl", "GuiTextCtrl", "Gui Values",
     "A control that display a horizontal progress bar.  The bar is\nrendered using as a filled rectangle "
     "(properties determined by profile).",
     "GUI Control which displays a horizontal bar which increases as the progress value of 0.0 - 1.0 "
     "increases.",
     nullptr},
    {"GuiTickCtrl", "GuiControl", "Gui Other", nullptr, "Brief Description.", nullptr},
    {"GuiBubbleTextCtrl", "GuiTextCtrl", "Gui Text",
     "A single-line text control that displays its text in a multi-line\npopup when clicked.",
     "A single-line text control that displays its text in a multi-line popup when clicked.", nullptr},
    {"GuiInputCtrl", "GuiMouseEventCtrl", "Gui Other Script",
     "A control that locks the mouse and reports all keyboard input events to script.",
     "A control that locks the mouse and reports all keyboard input events to script.", nullptr},
    {"GuiMouseEventCtrl", "GuiControl", "Gui Other Script",
     "A control that relays all mouse events to script.",
     "Used to overlaps a 'hot region' where you want to catch inputs with and have specific events occur "
     "based "
     "on individual callbacks.",
     nullptr},
    {"MessageVector", "SimObject", "", nullptr, "Store a list of chat messages.", "clear"},
    {"GuiChunkedBitmapCtrl", "GuiControl", "Gui Images", nullptr,
     "This is a control that will render a specified bitmap or a bitmap specified in a referenced variable.",
     nullptr},
    {"GuiFadeinBitmapCtrl", "GuiBitmapCtrl", "Gui Images",
     "A control that shows a bitmap.  It fades the bitmap in a set amount of time,\nthen waits a set amount "
     "of time, and finally fades the bitmap back out in\nanother set amount of time.",
     "A GUI control which renders a black square over a bitmap image. The black square will fade out, then "
     "fade back in after a determined time.",
     nullptr},
    {"GuiIdleCamFadeBitmapCtrl", "GuiBitmapCtrl", "Gui Images", nullptr,
     "GUI that will fade the current view in and out.", nullptr},
    {"GuiTheoraCtrl", "GuiControl", "Gui Images", "A control for playing Theora videos.",
     "A control to playing Theora videos.", "play"},
    {"GuiStackControl", "GuiControl", "Gui Containers",
     "A container that stacks its children horizontally or vertically.",
     "A container that stacks its children horizontally or vertically.", "updateStack"},
    {"GuiScrollCtrl", "GuiContainer", "Gui Containers",
     "A container that allows to view a larger GUI control inside its smaller area by providing horizontal "
     "and/or vertical scroll bars.",
     "A container that allows to view one or more possibly larger controls", nullptr},
    {"GuiBitmapCtrl", "GuiControl", "Gui Images",
     "A control that displays a single, static image from a file.\nThe bitmap can either be tiled or "
     "stretched inside the control.",
     "A gui control that is used to display an image.", nullptr},
    {"GuiConsole", "GuiArrayCtrl", "Gui Editor", "Control that displays the console log text.",
     "Control that displays the console log text.", nullptr},
    {"GuiConsoleEditCtrl", "GuiTextEditCtrl", "Gui Editor", nullptr, nullptr, nullptr},
    {"GuiConsoleTextCtrl", "GuiControl", "Gui Editor", nullptr, "Used by GUIConsole system internally.",
     nullptr},
};

// Classes whose class description and engine type documentation are checked
// whole, examples included.
struct WholeDocRow
{
    const char* name;
    const char* description; // null: not checked
    const char* typeDoc;
};

// Texts are compared character by character, so line breaks count. GuiDirectoryFileListCtrl shows
// why there are two columns: its class description breaks the line before "directory" where its
// type documentation has a space. A leading @brief is also part of the text here and is not
// stripped.
const WholeDocRow kWholeDocs[] = {
    {"GuiStackControl", "A container that stacks its children horizontally or vertically.",
     "@brief A container that stacks its children horizontally or vertically.\n\nThis container maintains a "
     "horizontal or vertical stack of GUI controls. If one is added, deleted, or resized, then the stack is "
     "resized to fit. The order of the stack is determined by the internal order of the children (ie. the "
     "order of addition)."},
    {"GuiDirectoryFileListCtrl",
     "A control that displays a list of files from within a single\ndirectory in the game file system.",
     "A control that displays a list of files from within a single directory in the game file system.\n\n"
     "@tsexample\nnew GuiDirectoryFileListCtrl()\n{\n   filePath = \"art/shapes\";\n   fileFilter = "
     "\"*.dts\" "
     "TAB \"*.dae\";\n};\n@endtsexample\n\n@ingroup GuiControls"},
    {"GuiGameListMenuCtrl", "Base class for cross platform menu controls that are gamepad friendly.",
     "A base class for cross platform menu controls that are gamepad friendly.\n\nThis class is used to "
     "build "
     "row-based menu GUIs that can be easily navigated using the keyboard, mouse or gamepad. The desired row "
     "can be selected using the mouse, or by navigating using the Up and Down buttons.\n\n@tsexample\nnew "
     "GuiGameListMenuCtrl()\n{\n   debugRender = \"0\";\n   callbackOnA = \"applyOptions();\";\n   "
     "callbackOnB = \"Canvas.setContent(MainMenuGui);\";\n   callbackOnX = \"\";\n   callbackOnY = "
     "\"revertOptions();\";\n};\n@endtsexample"},
    {"GuiGameListMenuProfile",
     "A GuiControlProfile with additional fields specific to GuiGameListMenuCtrl.\n\n@tsexample\nnew "
     "GuiGameListMenuProfile()\n{\n   hitAreaUpperLeft = \"10 2\";\n   hitAreaLowerRight = \"190 18\";\n   "
     "iconOffset = \"10 2\";\n   rowSize = \"200 20\";\n};\n@endtsexample",
     "A GuiControlProfile with additional fields specific to GuiGameListMenuCtrl.\n\n@tsexample\nnew "
     "GuiGameListMenuProfile()\n{\n   hitAreaUpperLeft = \"10 2\";\n   hitAreaLowerRight = \"190 18\";\n   "
     "iconOffset = \"10 2\";\n   rowSize = \"200 20\";\n};\n@endtsexample"},
    {"GuiGameListOptionsProfile",
     "A GuiControlProfile with additional fields specific to GuiGameListOptionsCtrl.\n\n@tsexample\nnew "
     "GuiGameListOptionsProfile()\n{\n   columnSplit = \"100\";\n   rightPad = \"4\";\n};\n@endtsexample",
     "A GuiControlProfile with additional fields specific to GuiGameListOptionsCtrl.\n\n@tsexample\nnew "
     "GuiGameListOptionsProfile()\n{\n   columnSplit = \"100\";\n   rightPad = \"4\";\n};\n@endtsexample"},
};

// One script function's console record and whether the engine export table has a matching entry.
// Null and the empty string mean different things in the last two columns.
struct MethodRow
{
    const char* className; // null for a global function
    const char* name;
    // Counts include the function name and, for methods, the object. A method with one argument
    // therefore has 3 and 3, a global function with one argument 2 and 2, and setThreadSequence,
    // with one required and three optional arguments, 3 and 6. A pair of zeros turns the console's
    // count check off.
    std::int32_t minArgs, maxArgs;
    // False is an expectation too: no export of that name may exist.
    bool exported;
    // An empty string requires an empty usage text, while null skips the comparison.
    const char* usage;    // null: not checked
    // An empty string requires a header without defaults; null requires that the record has no
    // header at all.
    const char* defaults; // the header's default text; null: no header
};

// Row order does not matter, because each row is looked up by class and name. When a script
// method's signature changes, its counts, its default text and its export flag may all need to
// follow.
const MethodRow kMethods[] = {
    {"GuiShapeEdPreview", "setThreadSequence", 3, 6, true,
     "Sets the sequence to play for the active thread.\n\n@param name name of the sequence to play\n@param "
     "duration transition duration (0 for no transition)\n@param pos position in the new sequence to "
     "transition "
     "to\n@param play if true, the new sequence will play during the transition\n",
     "( 0, 0, false )"},
    {"GuiShapeEdPreview", "unmountAll", 0, 0, true, "Unmount all shapes\n", ""},
    {"GuiInspectorTypeBitMask32", "applyBit", 2, 2, true, "", nullptr},
    {"GuiMaterialCtrl", "setMaterial", 3, 3, false,
     "( string materialName )Set the material to be displayed in the control.", ""},
    {"GuiMLTextCtrl", "isClickingLink", 0, 0, true, nullptr, ""},
    {"GuiMLTextCtrl", "setText", 3, 3, true, nullptr, ""},
    {"GuiMLTextCtrl", "getText", 0, 0, true, nullptr, ""},
    {"GuiMLTextCtrl", "addText", 4, 4, true, nullptr, ""},
    {"GuiMLTextCtrl", "setCursorPosition", 3, 3, true, nullptr, ""},
    {"GuiMLTextCtrl", "scrollToTag", 3, 3, true, nullptr, ""},
    {"GuiMLTextCtrl", "scrollToTop", 0, 0, true, nullptr, ""},
    {"GuiMLTextCtrl", "scrollToBottom", 0, 0, true, nullptr, ""},
    {"GuiMLTextCtrl", "forceReflow", 0, 0, true, nullptr, ""},
    {"GuiMLTextCtrl", "setAlpha", 3, 3, true, nullptr, ""},
    {"GuiMLTextCtrl", "getCursorPosition", 2, 2, false, "", nullptr},
    {"GuiMLTextCtrl", "setSelectionStart", 3, 3, false, "", nullptr},
    {"GuiMLTextCtrl", "setSelectionEnd", 3, 3, false, "", nullptr},
    {"GuiMLTextCtrl", "setSelectionActive", 3, 3, false, "", nullptr},
    {"GuiMLTextCtrl", "insertChars", 4, 4, false, "", nullptr},
    {"GuiMLTextCtrl", "deleteChars", 4, 4, false, "", nullptr},
    {"GuiMLTextCtrl", "getSelectionStart", 2, 2, false, "", nullptr},
    {"GuiMLTextCtrl", "getSelectionEnd", 2, 2, false, "", nullptr},
    {nullptr, "StripMLControlChars", 2, 2, true, nullptr, ""},
    {"GuiSliderCtrl", "getValue", 0, 0, true, nullptr, ""},
    {"GuiSliderCtrl", "setValue", 3, 4, true, nullptr, "( false )"},
    {"GuiSliderCtrl", "isThumbBeingDragged", 0, 0, true, nullptr, ""},
    {"GuiTabPageCtrl", "select", 0, 0, true, nullptr, ""},
    {"GuiTextCtrl", "setText", 3, 3, true, nullptr, ""},
    {"GuiTextCtrl", "setTextID", 3, 3, true, nullptr, ""},
    {"GuiTextEditCtrl", "getText", 0, 0, true, nullptr, ""},
    {"GuiTextEditCtrl", "setText", 3, 3, true, nullptr, ""},
    {"GuiTextEditCtrl", "getCursorPos", 0, 0, true, nullptr, ""},
    {"GuiTextEditCtrl", "setCursorPos", 3, 3, true, nullptr, ""},
    {"GuiTextEditCtrl", "isAllTextSelected", 0, 0, true, nullptr, ""},
    {"GuiTextEditCtrl", "selectAllText", 0, 0, true, nullptr, ""},
    {"GuiTextEditCtrl", "clearSelectedText", 0, 0, true, nullptr, ""},
    {"GuiTextEditCtrl", "forceValidateText", 0, 0, true, nullptr, ""},
    {"GuiTextEditSliderCtrl", "getValue", 2, 2, false, "", nullptr},
    {"GuiScrollCtrl", "setScrollPosition", 4, 4, true,
     "Set the position of the scrolled content.\n\n@param x Position on X axis.\n@param y Position on y axis.\n",
     nullptr},
    {"GuiScrollCtrl", "scrollToObject", 3, 3, true,
     "Scroll the control so that the given child @a control is visible.\n\n@param control A child control.",
     nullptr},
    {"GuiScrollCtrl", "getScrollPosition", 2, 2, true,
     "Get the current coordinates of the scrolled content.\n\n@return The current position of the scrolled "
     "content.",
     nullptr},
    {"GuiScrollCtrl", "getScrollPositionY", 2, 2, true,
     "Get the current Y coordinate of the scrolled content.@return The current Y coordinate of the scrolled "
     "content.",
     nullptr},
    {"GuiStackControl", "updateStack", 2, 2, true, "Restack the child controls.\n", nullptr},
    {"GuiStackControl", "isFrozen", 2, 2, true, "Return whether or not this control is frozen", nullptr},
    {"GuiMessageVectorCtrl", "attach", 3, 3, true,
     "Push a line onto the back of the list.\n\n@param item The MessageVector to show, by name or id.\n\n"
     "@return Value",
     ""},
    {"GuiMessageVectorCtrl", "detach", 0, 0, true, nullptr, ""},
    {"GuiProgressBitmapCtrl", "setBitmap", 3, 3, true, nullptr, ""},
    {"GuiTickCtrl", "setProcessTicks", 2, 3, false,
     "( [tick = true] ) - This will set this object to either be processing ticks or not", "(true)"},
    {"MessageVector", "clear", 0, 0, true, nullptr, ""},
    {"MessageVector", "pushBackLine", 4, 4, true, nullptr, ""},
    {"MessageVector", "popBackLine", 0, 0, true, nullptr, ""},
    {"MessageVector", "pushFrontLine", 4, 4, true, nullptr, ""},
    {"MessageVector", "popFrontLine", 0, 0, true, nullptr, ""},
    {"MessageVector", "insertLine", 5, 5, true, nullptr, ""},
    {"MessageVector", "deleteLine", 3, 3, true, nullptr, ""},
    {"MessageVector", "dump", 3, 4, false,
     "(string filename, string header=NULL)Dump the message vector to a file, optionally prefixing a "
     "header.@hide",
     "( \"\" )"},
    {"MessageVector", "getNumLines", 0, 0, true, nullptr, ""},
    {"MessageVector", "getLineTextByTag", 3, 3, true, nullptr, ""},
    {"MessageVector", "getLineIndexByTag", 3, 3, true, nullptr, ""},
    {"MessageVector", "getLineText", 3, 3, true, nullptr, ""},
    {"MessageVector", "getLineTag", 3, 3, true, nullptr, ""},
    {"GuiChunkedBitmapCtrl", "setBitmap", 3, 3, true, nullptr, ""},
    {"GuiIdleCamFadeBitmapCtrl", "fadeIn", 0, 0, false, "()@internal", nullptr},
    {"GuiIdleCamFadeBitmapCtrl", "fadeOut", 0, 0, false, "()@internal", nullptr},
    {"GuiTheoraCtrl", "setFile", 3, 3, true, nullptr, ""},
    {"GuiBitmapCtrl", "setBitmap", 3, 4, false,
     "( String filename | String filename, bool resize ) Assign an image to the control.\n\n@hide", nullptr},
    {"GuiBitmapCtrl", "setValue", 4, 4, true,
     "Set the offset of the bitmap within the control.\n@param x The x-axis offset of the image.\n@param y "
     "The "
     "y-axis offset of the image.\n",
     nullptr},
    {"GuiTheoraCtrl", "play", 0, 0, true, nullptr, ""},
    {"GuiTheoraCtrl", "pause", 0, 0, true, nullptr, ""},
    {"GuiTheoraCtrl", "stop", 0, 0, true, nullptr, ""},
    {"GuiTheoraCtrl", "getCurrentTime", 0, 0, true, nullptr, ""},
    {"GuiTheoraCtrl", "isPlaybackDone", 0, 0, true, nullptr, ""},
};

// One script callback, named by class and event. The names of its slot and its setter are both
// derived from these two strings.
struct CallbackRow
{
    const char* className;
    const char* name;
};

// Two tests read this table. The GuiMouseEventCtrl rows are also picked out by the test of
// argument descriptions, so a row added for that class must have the full mouse event
// documentation.
const CallbackRow kCallbacks[] = {
    {"GuiMLTextCtrl", "onURL"},
    {"GuiMLTextCtrl", "onResize"},
    {"GuiSliderCtrl", "onMouseDragged"},
    {"GuiTextEditCtrl", "onTabComplete"},
    {"GuiTextEditCtrl", "onReturn"},
    {"GuiTextEditCtrl", "onValidate"},
    {"GuiInputCtrl", "onInputEvent"},
    {"GuiMouseEventCtrl", "onMouseDown"},
    {"GuiMouseEventCtrl", "onMouseUp"},
    {"GuiMouseEventCtrl", "onMouseMove"},
    {"GuiMouseEventCtrl", "onMouseDragged"},
    {"GuiMouseEventCtrl", "onMouseEnter"},
    {"GuiMouseEventCtrl", "onMouseLeave"},
    {"GuiMouseEventCtrl", "onRightMouseDown"},
    {"GuiMouseEventCtrl", "onRightMouseUp"},
    {"GuiMouseEventCtrl", "onRightMouseDragged"},
    {"GuiFadeinBitmapCtrl", "click"},
    {"GuiFadeinBitmapCtrl", "onDone"},
};

// Walks the linked list of console records and returns the first one for a function or method of
// this name, or null. A null class name stands for a global function and matches records without a
// class, so a method of the same name is not mistaken for it.
const ConsoleConstructor* consoleRecord(const char* className, const char* name)
{
    for (const ConsoleConstructor* c = ConsoleConstructor::getFirst(); c; c = c->mNext)
    {
        // The same list also carries group markers, namespace usage texts and script callbacks.
        // They are passed over, as is a record without a function name, which strcmp could not
        // take.
        if (c->mGroup || c->mNamespaceUsage || c->mScriptCallback || !c->mFuncName)
            continue;
        // A record without a class is ruled out before strcmp reads the name, so a null pointer
        // does not reach the comparison.
        const bool sameClass = className ? c->mClassName && std::strcmp(c->mClassName, className) == 0
                                         : c->mClassName == nullptr;
        if (sameClass && std::strcmp(c->mFuncName, name) == 0)
            return c;
    }
    return nullptr;
}

// Looks for the text anywhere within a line and at any log level. The tests use it where just a
// part of the message is fixed.
bool anyLineHas(const test::LogCapture& capture, const std::string& text)
{
    for (const test::LoggedLine& line : capture.lines())
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Drops one leading "@brief " of seven characters, so that documentation with and without the tag
// compares alike. A tag further on stays, and null becomes an empty string, which then fails a
// prefix check without a crash.
std::string afterBrief(const char* doc)
{
    std::string text = doc ? doc : "";
    if (text.rfind("@brief ", 0) == 0)
        text.erase(0, 7);
    return text;
}

// Adds nothing of its own: setup and teardown come from test::GuiScreenTest, and the subclass
// gives these tests their suite name.
class GuiControlRegistrationTableTest : public test::GuiScreenTest
{
};

// The sweep reaches every class's exports by name, so it calls them through
// the common base types: fn<Class>_create returns a <Class>*, and a probe takes
// one, which in this platform's calling convention is the same pointer.
QUENOR_CALLS_THROUGH_OTHER_TYPE SimObject* createThroughBase(SimObject* (*create)())
{
    return create();
}
// The object must be of the class that the probe export belongs to, since the export takes it as
// its own class without a check here. The caller builds both from the same table row.
QUENOR_CALLS_THROUGH_OTHER_TYPE void probeThroughBase(void (*probe)(SimObject*), SimObject* object)
{
    probe(object);
}
} // namespace

// Follows a class through its registrations in turn: class record, console types, export records,
// engine type, and finally a live object made by its create export. Names in all of them are
// derived from the one class name in the row.
TEST_F(GuiControlRegistrationTableTest, EveryClassHasItsRecordsAndCreationExports)
{
    using Create = SimObject* (*)();
    using StaticGetType = const EngineTypeInfo* (*)();
    using Probe = void (*)(SimObject*);
    for (const ClassRow& row : kClasses)
    {
        SCOPED_TRACE(row.name);
        AbstractClassRep* rep = AbstractClassRep::lookupClass(row.name);
        ASSERT_NE(rep, nullptr);
        if (row.category)
        {
            EXPECT_STREQ(rep->getCategory(), row.category);
        }
        if (row.category || row.description)
        {
            // Null is replaced by "(none)" on both sides, so two missing descriptions compare
            // equal and a one-sided one prints readably.
            EXPECT_STREQ(rep->getDescription() ? rep->getDescription() : "(none)",
                         row.description ? row.description : "(none)");
        }
        // The parent is checked twice, here in the class registry and further down in the engine
        // type information, because the two hierarchies are recorded separately and could
        // disagree.
        if (row.base)
        {
            ASSERT_NE(rep->getParentClass(), nullptr);
            EXPECT_STREQ(rep->getParentClass()->getClassName().c_str(), row.base);
        }

        const std::string typeName = std::string("Type") + row.name;
        EXPECT_NE(ConsoleBaseType::getTypeByName(typeName.c_str()), nullptr) << typeName;
        ConsoleBaseType* refType = ConsoleBaseType::getTypeByName((typeName + "Ref").c_str());
        ASSERT_NE(refType, nullptr) << typeName << "Ref";
        EXPECT_STREQ(refType->typeClassName(), row.name);

        const std::string fn = std::string("fn") + row.name;
        // The real signatures are given because both pointers are called below. A wrong one would
        // still be found by name and then be called incorrectly.
        const auto getType = test::exportedFunction<StaticGetType>((fn + "_staticGetType").c_str());
        const auto create = test::exportedFunction<Create>((fn + "_create").c_str());
        ASSERT_TRUE(getType && create);
        // The export's record is a separate lookup from the callable symbol above; it supplies the
        // documentation text.
        const EngineFunctionInfo* createInfo = EngineFunctionInfo::findFunction((fn + "_create").c_str());
        ASSERT_NE(createInfo, nullptr);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. For GuiTextCtrl the text has to begin with "Create a new GuiTextCtrl instance."
        EXPECT_EQ(afterBrief(createInfo->getDocString())
                      .rfind(std::string("Create a new ") + row.name + " instance.", 0),
                  0u);
        const EngineTypeInfo* type = getType();
        ASSERT_NE(type, nullptr);
        if (row.docStart)
        {
            EXPECT_EQ(afterBrief(type->getDocString()).rfind(row.docStart, 0), 0u) << type->getDocString();
        }
        if (row.base)
        {
            // Asserted first because the next line reads through the pointer, and a root type
            // would have no super type.
            ASSERT_NE(type->getSuperType(), nullptr);
            EXPECT_STREQ(type->getSuperType()->getExportName(), row.base);
        }

        // The object comes back already registered, as the checks below confirm, so the test does
        // not add it itself.
        SimObject* object = createThroughBase(create);
        ASSERT_NE(object, nullptr);
        // One count for the caller, beside the one its group holds.
        EXPECT_EQ(object->getRefCount(), object->getGroup() ? 2u : 1u);
        EXPECT_TRUE(object->isProperlyAdded());
        EXPECT_STREQ(object->getClassName(), row.name);
        // The probe call is expected to be turned away: the export logs that the engine is not
        // initialized and names the method, as in GuiMLTextCtrl::scrollToTop. Methods without
        // arguments are used so that a single function signature serves all rows.
        if (row.probe)
        {
            const auto probe = test::exportedFunction<Probe>((fn + "_" + row.probe).c_str());
            ASSERT_NE(probe, nullptr) << row.probe;
            // Opened just before the call, so errors logged while the object was created stay out
            // of this check.
            test::LogCapture capture;
            probeThroughBase(probe, object);
            EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error,
                                         std::string("EngineAPI: Engine not initialized when calling ") +
                                             row.name + "::" + row.probe));
        }
        // Gives back the caller's count first. For an object in a group this takes it from 2 to 1,
        // and the group's count keeps it alive until deleteObject removes it.
        object->decRefCount();
        object->deleteObject();
    }
}

// Compares entire texts where the class sweep compares openings, so a lost example, paragraph or
// line break is noticed.
TEST_F(GuiControlRegistrationTableTest, DocumentationTextsAreWhole)
{
    using StaticGetType = const EngineTypeInfo* (*)();
    for (const WholeDocRow& row : kWholeDocs)
    {
        SCOPED_TRACE(row.name);
        AbstractClassRep* rep = AbstractClassRep::lookupClass(row.name);
        ASSERT_NE(rep, nullptr);
        if (row.description)
        {
            EXPECT_STREQ(rep->getDescription() ? rep->getDescription() : "(none)", row.description);
        }
        const auto getType =
            test::exportedFunction<StaticGetType>((std::string("fn") + row.name + "_staticGetType").c_str());
        // The export is called on the next line, and a null function pointer there would end the
        // whole test program rather than this test.
        ASSERT_TRUE(getType);
        const EngineTypeInfo* type = getType();
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->getDocString(), row.typeDoc);
    }
}

// Checks each table row against the console record, the source of counts and usage, and against
// the export table, which is maintained apart from it. Two short lists after the loop cover
// signatures that the rows do not hold.
TEST_F(GuiControlRegistrationTableTest, EveryMethodHasItsCountsUsageHeaderAndExport)
{
    for (const MethodRow& row : kMethods)
    {
        // A global function appears as ::StripMLControlChars in failure messages.
        const std::string where = std::string(row.className ? row.className : "") + "::" + row.name;
        SCOPED_TRACE(where);
        const ConsoleConstructor* record = consoleRecord(row.className, row.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mMinArgs, row.minArgs);
        EXPECT_EQ(record->mMaxArgs, row.maxArgs);
        if (row.usage)
        {
            EXPECT_STREQ(record->mUsage, row.usage);
        }
        if (row.defaults)
        {
            // Separates three states: a header with default text gives that text, a header without
            // it gives an empty string, and a missing header gives "(no header)", which no row
            // expects and which therefore fails with a clear message.
            const char* defaults = record->mHeader && record->mHeader->mDefaultArgs
                                       ? record->mHeader->mDefaultArgs
                                   : record->mHeader ? ""
                                                     : "(no header)";
            EXPECT_STREQ(defaults, row.defaults);
        }
        else
        {
            // Rows with null defaults describe functions registered without a header, so finding
            // one is a failure.
            EXPECT_EQ(record->mHeader, nullptr);
        }
        // Methods join class and name with an underscore, as in fnGuiTextCtrl_setText. Global
        // functions have just the prefix, as in fnStripMLControlChars.
        const std::string exportName =
            row.className ? std::string("fn") + row.className + "_" + row.name : std::string("fn") + row.name;
        // Compares presence with the flag in both directions, so an export that appears for a row
        // marked false fails just like one that is missing.
        EXPECT_EQ(EngineFunctionInfo::findFunction(exportName.c_str()) != nullptr, row.exported)
            << exportName;
    }
    // This method has no export and thus no prototype string to read. Its return type and
    // arguments are checked in the console header instead.
    const ConsoleConstructor* setMaterial = consoleRecord("GuiMaterialCtrl", "setMaterial");
    ASSERT_TRUE(setMaterial && setMaterial->mHeader);
    EXPECT_STREQ(setMaterial->mHeader->mReturnType, "bool");
    EXPECT_STREQ(setMaterial->mHeader->mArguments, "( const char * materialName )");

    struct Prototype
    {
        const char* exportName;
        const char* text;
    };
    // Prototypes are compared exactly, spacing included: some have blanks inside the parentheses
    // and others do not, depending on how the function was declared.
    for (const Prototype& p :
         {Prototype{"fnGuiSliderCtrl_setValue", "virtual void setValue( F32 pos, bool doCallback )"},
          Prototype{"fnStripMLControlChars", "const char* StripMLControlChars(const char* inString)"},
          Prototype{"fnGuiMLTextCtrl_isClickingLink", "virtual bool isClickingLink()"},
          Prototype{"fnGuiProgressBitmapCtrl_setBitmap", "virtual void setBitmap(const char* filename)"},
          Prototype{"fnGuiMessageVectorCtrl_attach", "virtual bool attach( MessageVector* item)"},
          Prototype{"fnGuiChunkedBitmapCtrl_setBitmap", "virtual void setBitmap(const char* filename)"},
          Prototype{"fnGuiTheoraCtrl_getCurrentTime", "virtual F32 getCurrentTime()"},
          Prototype{"fnMessageVector_insertLine",
                    "virtual bool insertLine( S32 insertPos, const char* msg, S32 tag )"}})
    {
        const EngineFunctionInfo* info = EngineFunctionInfo::findFunction(p.exportName);
        ASSERT_NE(info, nullptr) << p.exportName;
        EXPECT_STREQ(info->getPrototypeString(), p.text);
    }
    // The one registered default of an export.
    const EngineFunctionInfo* setValue = EngineFunctionInfo::findFunction("fnGuiSliderCtrl_setValue");
    // The pointer to the defaults is tested before its count is read. Of the two parameters, pos
    // and doCallback, the last has a default, which agrees with the 3 to 4 arguments and "( false
    // )" in the method table.
    ASSERT_TRUE(setValue && setValue->getDefaultArguments());
    EXPECT_EQ(setValue->getDefaultArguments()->mNumDefaultArgs, 1);
}

// A callback needs two symbols: the slot, such as cbGuiSliderCtrl_onMouseDragged, and its setter
// with set_ in front, through which a host can install a function.
TEST_F(GuiControlRegistrationTableTest, EveryCallbackHasItsSlotAndSetter)
{
    for (const CallbackRow& row : kCallbacks)
    {
        const std::string slot = std::string("cb") + row.className + "_" + row.name;
        SCOPED_TRACE(slot);
        const EngineFunctionInfo* info = EngineFunctionInfo::findFunction(slot.c_str());
        ASSERT_NE(info, nullptr);
        // Slots are listed among ordinary engine functions, and this flag tells them apart.
        EXPECT_TRUE(info->getFunctionFlags() & EngineFunctionInfo::CallbackFlag);
        // Looked up for presence alone; the pointers are not called, so the plain signature need
        // not match the callback's.
        EXPECT_NE(test::exportedFunction<void (*)()>(slot.c_str()), nullptr);
        EXPECT_NE(test::exportedFunction<void (*)()>(("set_" + slot).c_str()), nullptr);
    }
}

TEST_F(GuiControlRegistrationTableTest, InputCallbacksDescribeTheirArguments)
{
    // Returns an empty string for an unknown function or one without documentation. The searches
    // below then fail with the missing phrase instead of reading through null.
    const auto docOf = [](const std::string& slot)
    {
        const EngineFunctionInfo* info = EngineFunctionInfo::findFunction(slot.c_str());
        return std::string(info && info->getDocString() ? info->getDocString() : "");
    };
    for (const CallbackRow& row : kCallbacks)
    {
        // Leaves the nine mouse events, which are expected to share one description of modifier
        // keys, mouse point and click count.
        if (std::strcmp(row.className, "GuiMouseEventCtrl") != 0)
            continue;
        const std::string doc = docOf(std::string("cb") + row.className + "_" + row.name);
        SCOPED_TRACE(row.name);
        // Phrases are matched literally, including spellings such as "occured", so correcting the
        // registered text means correcting it here too.
        for (const char* part :
             {"Key that was pressed during this callback. Values are:", "$EventModifier::RSHIFT",
              "$EventModifier::ALT", "X/Y location of the mouse point",
              "How many mouse clicks have occured for this event"})
        {
            EXPECT_NE(doc.find(part), std::string::npos) << part;
        }
    }
    const std::string input = docOf("cbGuiInputCtrl_onInputEvent");
    for (const char* part : {"The device type triggering the input, such as keyboard, mouse, etc",
                             "The actual event occuring, such as a key or button",
                             "True if the action is being pressed, false if it is being release"})
    {
        EXPECT_NE(input.find(part), std::string::npos) << part;
    }
    // An ordinary method export, read through the same helper; here the whole text has to match.
    EXPECT_EQ(docOf("fnGuiMessageVectorCtrl_detach"),
              "Stop listing messages from the MessageVector previously attached to, if any.");
}

// Finds both profiles by name, which also proves that they are registered, and expects the same
// word from each.
TEST_F(GuiControlRegistrationTableTest, TheMarkupTextureProfileMatchesTheCursorProfile)
{
    GFXTexProfile* markup = GFXTexProfile::find("GFXMLTextureProfile");
    GFXTexProfile* cursor = GFXTexProfile::find("GFXGuiCursorProfile");
    ASSERT_TRUE(markup && cursor);
    EXPECT_EQ(markup->getProfileWord(), 132u);
    EXPECT_EQ(cursor->getProfileWord(), 132u);
}

// Runs one script with good and bad calls and then inspects the log and the variables. Object and
// function name add 2 to the count: setValue(0.25, false, 7) counts 5 against a maximum of 4, and
// dump() counts 2 against a minimum of 3. Methods registered with 0 and 0 take extra arguments
// without complaint.
TEST_F(GuiControlRegistrationTableTest, ArgumentCountsAreCheckedOnlyWhereRegistered)
{
    test::LogCapture capture;
    // The slider's altCommand appends a 1 to $rtAlt whenever it runs, making that variable a
    // record of callbacks. $rtAltWithout takes its copy before the final setValue(0.75, true), so
    // it covers just the calls that did not ask for one.
    Con::evaluateText("$rtAlt = \"\"; new GuiSliderCtrl(rtSlider) { range = \"0 1\"; altCommand = \"$rtAlt = "
                      "$rtAlt @ 1;\"; };"
                      "new GuiTickCtrl(rtTick); new GuiMLTextCtrl(rtText); new MessageVector(rtVector);"
                      "rtSlider.setValue(0.5);"
                      "$rtExtra = rtSlider.isThumbBeingDragged(1, 2, 3);"
                      "rtText.scrollToTop(1, 2); rtVector.clear(9);"
                      "rtSlider.setValue(0.25, false, 7);"
                      "rtTick.setProcessTicks(true, 1);"
                      "rtText.getSelectionStart(1);"
                      "rtSlider.setValue(); rtVector.dump(); rtText.insertChars(\"x\");"
                      "$rtAltWithout = $rtAlt; rtSlider.setValue(0.75, true);");
    // The call ran in spite of three surplus arguments and returned false, which script reads as
    // "0".
    EXPECT_EQ(std::string(Con::getVariableText("$rtExtra")), "0") << "counts 0 and 0 are not checked";
    // These three are called with too many arguments: setProcessTicks(true, 1) counts 4 against 3,
    // and getSelectionStart(1) counts 3 against 2.
    for (const char* wrong : {"GuiSliderCtrl::setValue - wrong number of arguments",
                              "GuiTickCtrl::setProcessTicks - wrong number of arguments",
                              "GuiMLTextCtrl::getSelectionStart - wrong number of arguments"})
        EXPECT_TRUE(anyLineHas(capture, wrong)) << wrong;
    // Below the bounds as well.
    for (const char* wrong : {"MessageVector::dump - wrong number of arguments",
                              "GuiMLTextCtrl::insertChars - wrong number of arguments"})
        EXPECT_TRUE(anyLineHas(capture, wrong)) << wrong;
    EXPECT_EQ(std::string(Con::getVariableText("$rtAltWithout")), "") << "doCallback defaults to false";
    // A single 1 means that exactly one call ran altCommand, the last one, which passed true for
    // doCallback.
    EXPECT_EQ(std::string(Con::getVariableText("$rtAlt")), "1");
    EXPECT_FALSE(anyLineHas(capture, "scrollToTop - wrong number"));
    EXPECT_FALSE(anyLineHas(capture, "clear - wrong number"));
    // The complaint is followed by the usage text from the method's record, so the wording matches
    // its row in the method table.
    EXPECT_TRUE(anyLineHas(capture,
                           "usage: ( [tick = true] ) - This will set this object to either be processing "
                           "ticks or not"));
}

namespace
{
// One documented field, found by class and field name. The text has to match in full, including
// spellings such as "Heigth".
struct FieldDocRow
{
    const char* className;
    const char* field;
    const char* docs;
};

// One field a class documents, as the inspector and the documentation dump show it.
const FieldDocRow kFieldDocs[] = {
    {"GuiScrollCtrl", "childMargin", "Padding region to put around child contents."},
    {"GuiStackControl", "padding", "Distance (in pixels) between stacked child controls."},
    {"GuiDynamicCtrlArrayControl", "autoCellSize",
     "When true, the cell size is set to the widest/tallest child control."},
    {"GuiDynamicCtrlArrayControl", "padding",
     "Padding around the top, bottom, left, and right of this control. This reduces the area available for "
     "child controls."},
    {"GuiControlArrayControl", "rowSize", "Heigth of a row in the array."},
};
} // namespace

// Reads the documentation from the class's field list, the same list a field is registered in, so
// no object has to be created.
TEST_F(GuiControlRegistrationTableTest, FieldsCarryTheirDocumentation)
{
    for (const FieldDocRow& row : kFieldDocs)
    {
        SCOPED_TRACE(std::string(row.className) + "." + row.field);
        AbstractClassRep* rep = AbstractClassRep::lookupClass(row.className);
        ASSERT_NE(rep, nullptr);
        const AbstractClassRep::Field* found = nullptr;
        // The loop does not stop at a match, so if a name were listed twice the last entry would
        // be the one checked.
        for (const AbstractClassRep::Field& field : rep->getFieldList())
            if (std::strcmp(field.name.c_str(), row.field) == 0)
                found = &field;
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->docs ? found->docs : "(none)", row.docs);
    }
}

// A method that can be called in several ways has one console record, so its further forms are
// kept as separate documentation fragments. This test finds each by class and definition and looks
// for a telling sentence in its text.
TEST_F(GuiControlRegistrationTableTest, TheReferenceDocumentationCarriesTheMethodsOtherForms)
{
    // The definition must match exactly, down to blanks and the closing semicolon, which the
    // setProcessTicks entry lacks. The last member may be any part of the fragment's text.
    struct Fragment
    {
        const char* className;
        const char* definition;
        const char* says;
    };
    for (const Fragment& f :
         {Fragment{"GuiTickCtrl", "void setProcessTicks( bool tick )",
                   "@param tick (optional) True or nothing to enable ticking, false otherwise."},
          Fragment{"MessageVector", "void dump( string filename);",
                   "Dump the message vector to a file without a header."},
          Fragment{"MessageVector", "void dump( string filename, string header);",
                   "Dump the message vector to a file with a header."},
          Fragment{"GuiBitmapCtrl", "void setBitmap( String filename, bool resize );",
                   "@param resize Optional parameter. If true, the GUI will resize to fit the image."},
          Fragment{"GuiBitmapCtrl", "void setBitmap( String filename );", "Assign an image to the control."},
          Fragment{"GuiControl", "void setExtent( Point2I p );", "Set the width and height of the control."},
          Fragment{"GuiControl", "void setExtent( S32 width, S32 height );",
                   "@param height The new height of the control."}})
    {
        SCOPED_TRACE(f.definition);
        const ConsoleDocFragment* found = nullptr;
        // Fragments can lack a class or a definition; both are tested before strcmp, which must
        // not be given null.
        for (const ConsoleDocFragment* walk = ConsoleDocFragment::getFirst(); walk; walk = walk->mNext)
            if (walk->mClass && walk->mDefinition && std::strcmp(walk->mClass, f.className) == 0 &&
                std::strcmp(walk->mDefinition, f.definition) == 0)
                found = walk;
        ASSERT_NE(found, nullptr);
        EXPECT_NE(std::strstr(found->mText, f.says), nullptr) << found->mText;
    }
}

TEST_F(GuiControlRegistrationTableTest, TheConsoleControlsDocumentTheirSetupAndTheirInternalUse)
{
    // The return type is spelled out because both branches of the conditional yield a character
    // pointer, and callers need a string they can search. A missing export or text gives an empty
    // string.
    const auto docOf = [](const char* name) -> std::string
    {
        using StaticGetType = const EngineTypeInfo* (*)();
        const auto getType =
            test::exportedFunction<StaticGetType>((std::string("fn") + name + "_staticGetType").c_str());
        return getType && getType()->getDocString() ? getType()->getDocString() : "";
    };
    const std::string edit = docOf("GuiConsoleEditCtrl");
    // Each setting is searched on its own, so the example may reorder its lines or gain new ones,
    // but it cannot lose or alter any of these.
    for (const char* setting :
         {"new GuiConsoleEditCtrl(ConsoleEntry)", "profile = \"ConsoleTextEditProfile\";",
          "altCommand = \"ConsoleEntry::eval();\";", "maxLength = \"255\";", "historySize = \"40\";",
          "sinkAllKeyEvents = \"1\";", "useSiblingScroller = \"1\";"})
    {
        EXPECT_NE(edit.find(setting), std::string::npos) << setting << " in " << edit;
    }
    EXPECT_NE(docOf("GuiConsoleTextCtrl").find("@internal"), std::string::npos);

    const EngineFunctionInfo* setValue = EngineFunctionInfo::findFunction("fnGuiBitmapCtrl_setValue");
    ASSERT_NE(setValue, nullptr);
    // The export carries the same text as the usage column of this method's row, so the two have
    // to be changed together.
    EXPECT_STREQ(setValue->getDocString(),
                 "Set the offset of the bitmap within the control.\n@param x The x-axis "
                 "offset of the image.\n@param y The y-axis offset of the image.\n");
}
