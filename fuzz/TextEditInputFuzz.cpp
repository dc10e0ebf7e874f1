// Reads arbitrary bytes as what a user types into text edits: runs of text
// arrive as typed characters (UTF-8 turned into UTF-16 units, as the
// window's text input delivers them), bytes below 0x20 are keys (moves,
// selection, deletion, undo, history, Return) or start a paste that runs to
// the next line break. The input goes to a plain edit, a numbers-only edit
// with a small maxLength, a password edit with a history and a numeric edit;
// every one must stay within its limits without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/strings/unicode.h"
#include "fuzzReach.h"
#include "gfx/gFont.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/controls/guiTextEditSliderCtrl.h"
#include "gui/core/guiTestFont.h"

namespace
{
struct FuzzKey
{
    std::uint32_t keyCode;
    std::uint8_t modifier;
};

// Bytes 1 .. 31 pick these; the paste byte starts a paste instead.
constexpr FuzzKey kFuzzKeys[] = {
    {1, 0},  {21, 0}, {15, 0}, {17, 0}, {15, 1}, {17, 1}, {15, 5}, {17, 5}, {15, 4}, {17, 4},
    {13, 0}, {14, 0}, {13, 1}, {14, 1}, {33, 4}, {58, 4}, {21, 4}, {3, 0},  {3, 1},  {16, 0},
    {18, 0}, {20, 0}, {2, 0},  {2, 1},  {9, 0},  {87, 0}, {86, 0}, {56, 4}, {35, 4}, {0, 0},
};
constexpr char kPasteByte = 0x1F;

GuiControl* startEdits()
{
    Con::initScriptEngine();
    Sim::init();
    Con::setVariable("$pref::GUI::disableFontCache", "1");
    GFont::refreshPreferences();
    (void)PlatformFont::setFactory(&test::GuiTestFont::make);
    Con::evaluateText(
        "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 14; canKeyFocus = "
        "true; };"
        "new GuiControlProfile(GuiTooltipProfile);"
        "new GuiControlProfile(FuzzNumbers : GuiDefaultProfile) { numbersOnly = true; };"
        "new GuiControl(fuzzEditRoot) { extent = \"400 200\";"
        "  new GuiTextEditCtrl(fuzzPlain) { extent = \"200 20\"; historySize = 3; };"
        "  new GuiTextEditCtrl(fuzzDigits) { profile = FuzzNumbers; maxLength = 12; position = \"0 30\"; "
        "    extent = \"200 20\"; };"
        "  new GuiTextEditCtrl(fuzzSecret) { password = true; historySize = 2; maxLength = 40; "
        "    position = \"0 60\"; extent = \"3 20\"; };"
        "  new GuiTextEditSliderCtrl(fuzzNumber) { range = \"-100 100\"; format = \"%5.3g\"; "
        "    position = \"0 90\"; extent = \"60 20\"; };"
        "};");
    // The edits and their profiles let their fonts go before the resource
    // manager ends with the process.
    std::atexit(
        []
        {
            for (const char* name : {"fuzzEditRoot", "FuzzNumbers", "GuiTooltipProfile", "GuiDefaultProfile"})
                if (SimObject* object = Sim::lookupObject(name))
                    object->deleteObject();
        });
    auto* root = dynamic_cast<GuiControl*>(Sim::lookupObject("fuzzEditRoot"));
    if (root)
        root->awaken();
    return root;
}

void typeRun(GuiTextEditCtrl& edit, const std::string& run)
{
    if (run.empty())
        return;
    const WideTextBuffer units(run.c_str());
    for (std::uint32_t i = 0; i < units.length(); ++i)
        edit.insertChar(units.getChar(i));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1u << 14)
        return 0;
    static GuiControl* root = startEdits();
    if (!root || root->size() < 4)
        return 0;
    auto* edit = dynamic_cast<GuiTextEditCtrl*>(root->at(data[0] % 4));
    if (!edit || !edit->isAwake())
        return 0;
    edit->setText("");
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t count = size - 1;
    std::string run;
    for (std::size_t i = 0; i < count; ++i)
    {
        const char byte = bytes[i];
        if (static_cast<unsigned char>(byte) >= 0x20 || byte == 0)
        {
            if (byte)
                run += byte;
            continue;
        }
        typeRun(*edit, run);
        run.clear();
        if (byte == kPasteByte)
        {
            std::string paste;
            while (++i < count && bytes[i] != '\n')
                paste += bytes[i];
            edit->pasteText(paste.c_str());
            continue;
        }
        const FuzzKey& key = kFuzzKeys[(static_cast<unsigned char>(byte) - 1) % std::size(kFuzzKeys)];
        GuiInputEvent event;
        event.keyCode = key.keyCode;
        event.modifier = key.modifier;
        (void)edit->onKeyDown(event);
        edit->beforeRender();
        (void)edit->indexAtPoint(Point2I(static_cast<std::int32_t>(i % 250), 5));
    }
    typeRun(*edit, run);
    if (edit->getEditLength() > edit->getMaxLength() && edit != root->at(3))
        __builtin_trap();
    if (edit->getCursorPos() < 0 || edit->getCursorPos() > edit->getEditLength())
        __builtin_trap();
    char text[GuiTextCtrl::MaxTextBytes + 1];
    edit->getText(text);
    fuzz::reachedReader();
    return 0;
}
