// Script functions of the platform layer: message boxes, the single-instance
// guard and the self-restart.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/process.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformClipboard.h"
#include "platform/platformInstance.h"
#include "platform/platformLibrary.h"
#include "shim/win32/winConsole.h"
#include "windowmanager/splashWindow.h"

namespace
{
// The names are what scripts may write for the buttons argument; enumValue searches them in this
// order.
constexpr EnumTable::Value kButtonValues[] = {
    {MBOk, "Ok", nullptr},
    {MBOkCancel, "OkCancel", nullptr},
    {MBRetryCancel, "RetryCancel", nullptr},
    {MBSaveDontSave, "SaveDontSave", nullptr},
    {MBSaveDontSaveCancel, "SaveDontSaveCancel", nullptr},
};
// The count is kept by hand and must equal the number of rows above. A smaller one hides the last
// names from enumValue, and a larger one makes it read past the array.
constexpr EnumTable kButtonTable{5, kButtonValues};
constexpr EnumTable::Value kIconValues[] = {
    {MIInformation, "Information", nullptr},
    {MIWarning, "Warning", nullptr},
    {MIStop, "Stop", nullptr},
    {MIQuestion, "Question", nullptr},
};
constexpr EnumTable kIconTable{4, kIconValues};
// Serves only the description of MBReturnVal. messageBox returns the plain number, so scripts do
// not receive these names from it.
constexpr EnumTable::Value kReturnValues[] = {
    {MROk, "OK", nullptr},
    {MRCancel, "Cancelled", nullptr},
    {MRRetry, "Retry", nullptr},
    {MRDontSave, "DontSave", nullptr},
};
constexpr EnumTable kReturnTable{4, kReturnValues};
} // namespace

// The parameter has no name because only its type matters: it selects this overload among the
// three, and the value passed is ignored.
const EngineTypeInfo& engineEnumType(MBButtons)
{
    // Created on the first call, which can come while the program's statics are still being
    // constructed. The button table is constexpr, so it is ready by then, and its address stays
    // valid for the whole run.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<MBButtons>> sType(
        "MBButtons", &EngineExportScope::root(), "Which buttons to display on a message box.",
        EngineTypeKindEnum, &kButtonTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(MBIcons)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<MBIcons>> sType("MBIcons", &EngineExportScope::root(),
                                                                   "What icon to show on a message box.",
                                                                   EngineTypeKindEnum, &kIconTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(MBReturnVal)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<MBReturnVal>> sType(
        "MBReturnVal", &EngineExportScope::root(),
        "Return value for messageBox() indicating which button was pressed by the user.", EngineTypeKindEnum,
        &kReturnTable);
    return *sType;
}

// These three stand outside the unnamed namespace, so other files can refer to them by name.
std::int32_t TypeMBButtons = -1;
std::int32_t TypeMBIcons = -1;
std::int32_t TypeMBReturnVal = -1;

namespace
{
// MBOk is passed only to pick the MBButtons overload; another enumerator of that type would give
// the same type info.
EnumConsoleBaseType gTypeMBButtons(&TypeMBButtons, "TypeMBButtons", "MBButtons", &engineEnumType(MBOk));
EnumConsoleBaseType gTypeMBIcons(&TypeMBIcons, "TypeMBIcons", "MBIcons", &engineEnumType(MIWarning));
EnumConsoleBaseType gTypeMBReturnVal(&TypeMBReturnVal, "TypeMBReturnVal", "MBReturnVal",
                                     &engineEnumType(MROk));

// A script name of the type's table, else the number the text spells
// (unknown numbers reach the box, which then shows its plain form).
std::int32_t enumValue(const char* text, const EnumTable& table)
{
    // Case is ignored, so "okcancel" finds OkCancel. Names are tried before numbers.
    for (std::uint32_t i = 0; i < table.getNumValues(); ++i)
        if (strcasecmp(text, table[i].getName()) == 0)
            return table[i].getInt();
    // Text that is neither a name nor a number ends up as 0, while "7" gives 7 even if no row has
    // that value.
    return static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
}

// The defaults in this text repeat the fallbacks coded in messageBox below, so both places have to
// change together.
const ConsoleExportHeader<std::int32_t(const char*, const char*, MBButtons, MBIcons)> kMessageBox{
    "S32", "( const char* title, const char* message, MBButtons buttons, MBIcons icons )",
    "( MBOkCancel, MIInformation )"};
const ConsoleFunctionHeader kRestart{"void", "()", ""};
} // namespace

ConsoleFunction(messageBox, std::int32_t, 3, 5,
                "Display a modal message box using the platform's native message box implementation.\n"
                "@param title The title to display on the message box.\n"
                "@param message The text message to display in the box.\n"
                "@param buttons Which buttons to put on the message box.\n"
                "@param icons Which icon to show next to the message.\n"
                "@return One of $MROK, $MRCancel, $MRRetry, and $MRDontSave identifying the button that the "
                "user pressed.\n@ingroup Platform",
                Exported, &kMessageBox)
{
    // messageBox("Quit", "Save first?", "savedontsave") has argc 4: the buttons come from the
    // table as MBSaveDontSave, and the icon falls back to MIInformation.
    const std::int32_t buttons = argc > 3 ? enumValue(argv[3].getText(), kButtonTable) : MBOkCancel;
    const std::int32_t icons = argc > 4 ? enumValue(argv[4].getText(), kIconTable) : MIInformation;
    return Platform::messageBox(argv[1].getText(), argv[2].getText(), buttons, icons);
}

ConsoleFunction(restartInstance, void, 1, 1, "", false, &kRestart)
{
    // Set before the shutdown is requested, so the flag already stands when the request goes out.
    Platform::setRestartRequested(true);
    Process::requestShutdown(0);
}

namespace
{
const ConsoleFunctionHeader kGetClipboard{"const char*", "()", ""};
const ConsoleFunctionHeader kSetClipboard{"bool", "( const char* text )", ""};
const ConsoleExportHeader<bool(const char*)> kSplash{"bool", "(const char* path)",
                                                     "( \"art/gui/splash.bmp\" )"};
const ConsoleExportHeader<void()> kCloseSplash{"void", "()", ""};
} // namespace

ConsoleFunction(getClipboard, const char*, 0, 0, "()@brief Get text from the clipboard.\n\n@internal", false,
                &kGetClipboard)
{
    const std::string text = Platform::getClipboard();
    // The local string dies on return, so the text is copied into a buffer reserved for return
    // values. The extra byte holds the terminating zero: "abc" reserves and copies 4 bytes.
    char* result = Con::reserveReturnText(std::uint32_t(text.size() + 1));
    std::memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

ConsoleFunction(setClipboard, bool, 2, 2, "(string text)@brief Set the system clipboard.\n\n@internal", false,
                &kSetClipboard)
{
    return Platform::setClipboard(argv[1].getText());
}

ConsoleFunction(
    displaySplashWindow, bool, 1, 2,
    "( path ) Shows the bitmap centred on the primary monitor while the game starts.\n@ingroup Platform",
    Exported, &kSplash)
{
    // The fallback path is also written in kSplash as the declared default; keep the two alike.
    return displaySplashWindow(argc > 1 ? argv[1].getText() : "art/gui/splash.bmp");
}

ConsoleFunction(closeSplashWindow, void, 0, 0, "() Closes the splash window.\n@ingroup Platform", Exported,
                &kCloseSplash)
{
    closeSplashWindow();
}

ConsoleFunction(enableWinConsole, void, 2, 2, "enableWinConsole(bool);", false, &kRestart)
{
    // get() is used straight away, so create() has to run first. Platform::init() also calls
    // create(), so this may be a repeated call.
    WinConsole::create();
    WinConsole::get()->enable(argv[1].getBool());
}

namespace
{
const ConsoleFunctionHeader kShellExecute{
    "bool", "( const char* executable, const char* args, const char* directory )", "( \"\", \"\" )"};
} // namespace

ConsoleFunction(
    shellExecute, bool, 2, 4,
    "(string executable, string args, string directory)@brief Launches an outside executable or batch "
    "file\n\n@param executable Name of the executable or batch file\n@param args Optional list of "
    "arguments, in string format, to pass to the executable\n@param directory Optional string "
    "containing path to output or shell\n@return true if executed\n@ingroup Platform",
    false, &kShellExecute)
{
    // Arguments left out become empty text, not null. True means only that the program was
    // started; its end is reported later through the script function onExecuteDone.
    return Platform::shellExecute(argv[1].getText(), argc > 2 ? argv[2].getText() : "",
                                  argc > 3 ? argv[3].getText() : "");
}
