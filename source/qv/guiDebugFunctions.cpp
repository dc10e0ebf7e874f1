// Script functions the game's screens and its designers use: window states,
// screens and the text box, cursors, GUI files picked by resolution, font
// export and inspection, tile dumps and per-character traces.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "gfx/gFont.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiDebugFunctions.h"
#include "qv/screens/windowManager.h"

std::int32_t getGuiFileResolution(const char* fileName)
{
    if (!fileName)
        return 0;
    const char* dot = std::strchr(fileName, '.');
    if (!dot || dot == fileName)
        return 0;
    const char* underscore = nullptr;
    for (const char* p = dot - 1; p >= fileName; --p)
        if (*p == '_')
        {
            underscore = p;
            break;
        }
    // A single character after the '_' is no resolution ("name_5.gui").
    if (!underscore || dot - underscore - 1 < 2)
        return 0;
    // strtol over the text between them only, then held in 32 bits as a
    // 32-bit long would be.
    const std::string digits(underscore + 1, dot);
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return std::int32_t(value);
}

namespace
{
/// The font of the control's profile; a warning with the function's name
/// when the control or its font is missing.
GFont* guiControlFont(const char* function, const char* controlName)
{
    auto* control = dynamic_cast<GuiControl*>(Sim::lookupObject(controlName));
    if (!control)
    {
        CIO::warning("%s - GUI control %s not found.", function, controlName);
        return nullptr;
    }
    GuiControlProfile* profile = control->getControlProfile();
    GFont* font = profile && !profile->mFont.isNull() ? profile->mFont.getPointer() : nullptr;
    if (!font)
        CIO::warning("%s - GUI control's %s font resource is not valid.", function, controlName);
    return font;
}
} // namespace

// getGuiFileResolution(fileName) The number after the last '_' before the first '.'.
ConsoleFunction(getGuiFileResolution, std::int32_t, 2, 2, "")
{
    return getGuiFileResolution(argv[1].getText());
}

// apmsSetWindowState(windowName, open, report = true)
ConsoleFunction(apmsSetWindowState, void, 3, 4, "")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    const bool report = argc < 4 || EngineAPI::textToBool(argv[3].getText());
    const std::int32_t id = windows->getWindowIdByName(argv[1].getText(), report);
    if (id >= 0 && id < WindowTable::WindowCount)
        windows->setWindowState(id, EngineAPI::textToBool(argv[2].getText()));
}

// apmsGetWindowState(windowName)
ConsoleFunction(apmsGetWindowState, bool, 2, 2, "")
{
    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return false;
    const std::int32_t id = windows->getWindowIdByName(argv[1].getText(), true);
    if (id < 0 || id >= WindowTable::WindowCount)
    {
        CIO::warning("CWindowManager::getWindowState() - wrong ID.");
        return false;
    }
    return windows->getWindowState(id);
}

// saveGuiControlFontStrip(controlName) Writes the control's font as a PNG strip.
ConsoleFunction(saveGuiControlFontStrip, void, 2, 2, "")
{
    const char* kName = "saveGuiControlFontSheets";
    GFont* font = guiControlFont(kName, argv[1].getText());
    if (!font)
        return;
    // The face name comes from script data: made a plain file name so the
    // strip stays in the user data folder.
    String face = font->getFontFaceName();
    CIO::makeValidFileName(face);
    const String file = String::format("%s%s %d%s", Con::getUserDataPath().c_str(), face.c_str(),
                                       int(font->getFontSize()), ".png");
    // A native folder goes through the native drive: the mount system's
    // own root may be the game folder.
    const Quenor::Path asGiven(file);
    const Quenor::Path absolute = asGiven.getRoot() == String("/")
                                      ? Quenor::Path(String("C:") + asGiven.getFullPath())
                                      : Quenor::FS::getMountSystem().makeAbsolute(asGiven);
    Quenor::FS::createPath(absolute);
    font->exportStrip(absolute.getFullPath().c_str(), 2, 2, true);
}

// dumpGuiControlFontInfo(controlName) Logs the control's font.
ConsoleFunction(dumpGuiControlFontInfo, void, 2, 2, "")
{
    GFont* font = guiControlFont("dumpGuiControlFontInfo", argv[1].getText());
    if (!font)
        return;
    CIO::test("dumpGuiControlFontInfo - before getting char info.");
    font->dumpInfo();
    constexpr char16_t kLetterA = 97;
    if (font->getRemap(kLetterA) == -1)
    {
        (void)font->ensureCharLoaded(kLetterA);
        Con::printLine(
            "GFont::getCharInfo - font %s %d, character %d is not in remap table, tried to load char "
            "info.",
            font->getFontFaceName().c_str(), int(font->getFontSize()), int(kLetterA));
    }
    else
        Con::printLine("GFont::getCharInfo - font %s %d, character %d is already in remap table.",
                       font->getFontFaceName().c_str(), int(font->getFontSize()), int(kLetterA));
    CIO::test("dumpGuiControlFontInfo - after getting char info.");
    font->dumpInfo();
}

// apmsDumpTile(x, y) Logs the map tile under a world position.
ConsoleFunction(apmsDumpTile, void, 3, 3, "")
{
    if (!gGameMap)
        return;
    const TilePoint tile = gGameMap->worldToTile(argv[1].getFloat(), argv[2].getFloat());
    // A tile off the map is skipped there without a message.
    gGameMap->dumpTile(tile.x, tile.y);
}

// ---- Screens, text box and cursors -------------------------------------------------

// addTextboxMessage(text) Adds a line to the active text box.
ConsoleFunction(addTextboxMessage, void, 2, 2, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->addTextboxMessage(String(argv[1].getText()));
}

// loadCursors() Takes the cursor objects named by $krnCursor[0..18].
ConsoleFunction(loadCursors, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
        controller->initCursors();
}

// apmsGuiEscape() Closes every screen while the player's input is free.
ConsoleFunction(apmsGuiEscape, void, 1, 1, "")
{
    const CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    if (controller && windows && controller->mInputState == 0)
        windows->closeAllScreens();
}

// apmsCloseContextMenu() Hides the play view's context menu.
ConsoleFunction(apmsCloseContextMenu, void, 1, 1, "")
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->closeGameContextMenu();
}

// apmsUpdatePanel() Refreshes the HUD for the controlled character.
ConsoleFunction(apmsUpdatePanel, void, 1, 1, "")
{
    const CGC* controller = CGC::get();
    CWindowManager* windows = CWindowManager::get();
    if (controller && windows && controller->getControlledChar())
        windows->updateInterface(true, true);
}

// ---- Per-character traces ----------------------------------------------------------

namespace
{
enum class CharacterTrace
{
    Anim,
    Cmds,
    Ai,
};

/// The first listed character of the id; a warning naming the function when
/// there is none, or when it is removed and removed ones are refused.
CCharacterCommon* tracedCharacter(const char* origin, const ScriptValueRef& id, bool acceptRemoved)
{
    const CGC* controller = CGC::get();
    CCharacterCommon* character =
        controller ? controller->getCharacter(std::int32_t(id.getInt()), CCharacterCommon::Removed) : nullptr;
    if (!character || (!acceptRemoved && character->isRemoved()))
    {
        CIO::warning("%s - character not found.", origin);
        return nullptr;
    }
    return character;
}

bool& traceFlag(CCharacterCommon& character, CharacterTrace trace)
{
    switch (trace)
    {
    case CharacterTrace::Anim:
        return character.mTraceAnim;
    case CharacterTrace::Cmds:
        return character.mTraceCmds;
    case CharacterTrace::Ai:
        break;
    }
    return character.mTraceAi;
}

void setTrace(const char* origin, CharacterTrace trace, bool on, const ScriptValueRef& id)
{
    if (CCharacterCommon* character = tracedCharacter(origin, id, trace != CharacterTrace::Anim))
        traceFlag(*character, trace) = on;
}

bool isTraced(const char* origin, CharacterTrace trace, const ScriptValueRef& id)
{
    CCharacterCommon* character = tracedCharacter(origin, id, true);
    return character && traceFlag(*character, trace);
}

} // namespace

// traceAnim(on, charID) Logs the animations the character's unit sets.
ConsoleFunction(traceAnim, void, 3, 3, "")
{
    setTrace("ctraceAnim", CharacterTrace::Anim, EngineAPI::textToBool(argv[1].getText()), argv[2]);
}

// isTracedAnim(charID)
ConsoleFunction(isTracedAnim, bool, 2, 2, "")
{
    return isTraced("cisTracedAnim", CharacterTrace::Anim, argv[1]);
}

// traceCmds(on, charID) Logs the character's unit commands.
ConsoleFunction(traceCmds, void, 3, 3, "")
{
    setTrace("ctraceCmds", CharacterTrace::Cmds, EngineAPI::textToBool(argv[1].getText()), argv[2]);
}

// isTracedCmds(charID)
ConsoleFunction(isTracedCmds, bool, 2, 2, "")
{
    return isTraced("cisTracedCmds", CharacterTrace::Cmds, argv[1]);
}

// traceAi(on, charID) Logs the AI signals the character receives.
ConsoleFunction(traceAi, void, 3, 3, "")
{
    setTrace("ctraceAi", CharacterTrace::Ai, EngineAPI::textToBool(argv[1].getText()), argv[2]);
}

// isTracedAi(charID)
ConsoleFunction(isTracedAi, bool, 2, 2, "")
{
    return isTraced("cisTracedAi", CharacterTrace::Ai, argv[1]);
}
