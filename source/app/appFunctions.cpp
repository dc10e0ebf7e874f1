/*
 * Gives scripts the build's version data, a cleaned player name, the mouse lock, journals, the
 * network port and the clocks. The script functions are thin: they read their arguments, leave the
 * work to a plain function or an engine service and pass the result on. Name cleaning and the lock
 * decision are plain functions that take what they need as arguments, so C++ code can call them
 * too. The two numbers given to a ConsoleFunction bound its argument count, which includes the
 * function's own name, so argv[1] is the first real argument.
 */
#include "app/appFunctions.h"

#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "console/sim/simEvents.h"
#include "core/util/journal/journal.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "platform/input/input.h"
#include "platform/platformNet.h"
#include "platform/platformTime.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"

namespace AppVersion
{
std::int32_t getVersionNumber()
{
    // Nothing ties this number to the text "3.6.3" below, so a version change has to be made in
    // both.
    return 3630;
}
std::int32_t getAppVersionNumber()
{
    return 2016;
}
const char* getVersionString()
{
    return "3.6.3";
}
const char* getAppVersionString()
{
    return "2016";
}
const char* getEngineName()
{
    return "Quenor 3D ZOZ";
}
const char* getCompileTimeString()
{
    // A fixed text, not __DATE__ and __TIME__: building again does not change it.
    return "Sep 28 2021 at 19:33:30";
}
const char* getBuildString()
{
    return "Release";
}
} // namespace AppVersion

namespace
{
bool isSeparator(char c)
{
    return c == ' ' || c == '_';
}

// Takes an unsigned char because a signed one would make UTF-8 bytes from 0x80 up negative, and "c
// < 32" would then drop them.
bool isDroppedFromName(unsigned char c)
{
    return c < 32 || c == '\'' || c == ',' || c == '.' || c == '`';
}

/// Drops a UTF-8 sequence that the length limit left incomplete at the end.
void trimPartialSequence(std::string& name)
{
    std::size_t start = name.size();
    while (start > 0 && (static_cast<unsigned char>(name[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return;
    const auto lead = static_cast<unsigned char>(name[start - 1]);
    if (lead < 0xC0)
        return;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // With 16 bytes ending in a lone 0xC3, the lead is at index 15 and only 1 of its 2 bytes is
    // there, so the name shrinks to 15. A complete pair at the end stays.
    if (name.size() - (start - 1) < length)
        name.resize(start - 1);
}
} // namespace

namespace PlayerName
{
// Markup is stripped last because dropping a character can join the pieces of a tag, as "<.b>"
// becomes "<b>".
String filter(const char* text)
{
    if (!text)
        return String();
    while (isSeparator(*text))
        ++text;
    std::string name;
    bool cut = false;
    for (; *text; ++text)
    {
        const auto c = static_cast<unsigned char>(*text);
        if (isDroppedFromName(c))
            continue;
        // Compares with the last byte kept, not the last one read, so "a . b" gives "a b".
        if (isSeparator(*text) && !name.empty() && isSeparator(name.back()))
            continue;
        // Tested only once a further byte would be kept: a text with exactly 16 usable bytes does
        // not count as cut.
        if (name.size() == MaxBytes)
        {
            cut = true;
            break;
        }
        name.push_back(*text);
    }
    if (cut)
        trimPartialSequence(name);
    // A name is shown in markup text controls: it must carry no markup.
    return String(GuiMLTextCtrl::stripControlChars(name.c_str()).c_str());
}
} // namespace PlayerName

ConsoleFunction(strToPlayerName, const char*, 2, 2, "(string name)")
{
    // The filtered String is a temporary that ends with this statement, so its text has to move to
    // the console's return storage.
    return Con::copyStringToReturnText(PlayerName::filter(argv[1].getText()));
}

namespace
{
PlatformWindow* firstWindow()
{
    PlatformWindowManager* windows = PlatformWindowManager::find();
    return windows ? windows->getFirstWindow() : nullptr;
}
} // namespace

namespace AppInput
{
bool mouseLockFor(bool requested, std::int32_t forcedLock)
{
    if (forcedLock == 1)
        return true;
    return forcedLock == 0 && requested;
}
} // namespace AppInput

ConsoleFunction(deactivateDirectInput, void, 1, 1, "()")
{
    if (Input::isActive())
        Input::deactivate();
}

ConsoleFunction(activateDirectInput, void, 1, 1, "()")
{
    if (!Input::isActive())
        Input::activate();
}

ConsoleFunction(lockMouse, void, 2, 2, "(bool isLocked)")
{
    const bool lock =
        AppInput::mouseLockFor(argv[1].getBool(), Con::getVariableInt("$pref::Input::ForcedMouseLock"));
    if (PlatformWindow* window = firstWindow())
        window->lockMouse(lock);
}

ConsoleFunction(isMouseLocked, bool, 1, 1, "()")
{
    const PlatformWindow* window = firstWindow();
    // Without a window manager or a window the answer is false.
    return window && window->isMouseLocked();
}

ConsoleFunction(saveJournal, void, 2, 2, "(string filename)")
{
    Journal::Record(argv[1].getText());
}

ConsoleFunction(playJournal, void, 2, 2, "(string filename)")
{
    Journal::Play(argv[1].getText());
}

ConsoleFunction(setNetPort, bool, 2, 3, "(int port, bool bind=true)")
{
    const std::int32_t port = argv[1].getInt();
    if (port < 0 || port > 65535)
    {
        Con::errorLine("setNetPort - the port %d is outside 0-65535", port);
        return false;
    }
    // Binding is the default: only a second argument that reads as false turns it off.
    return Net::openPort(port, argc < 3 || argv[2].getBool());
}

ConsoleFunction(closeNetPort, void, 1, 1, "()")
{
    Net::closePort();
}

ConsoleFunction(getSimTime, std::int32_t, 1, 1, "()")
{
    return static_cast<std::int32_t>(Sim::getCurrentTime());
}

ConsoleFunction(getRealTime, std::int32_t, 1, 1, "()")
{
    // The result is a signed 32-bit number, which holds about 24.8 days of milliseconds.
    return static_cast<std::int32_t>(Platform::getRealMilliseconds());
}

ConsoleFunction(getVersionNumber, std::int32_t, 1, 1, "()")
{
    return AppVersion::getVersionNumber();
}
ConsoleFunction(getAppVersionNumber, std::int32_t, 1, 1, "()")
{
    return AppVersion::getAppVersionNumber();
}
ConsoleFunction(getVersionString, const char*, 1, 1, "()")
{
    return AppVersion::getVersionString();
}
ConsoleFunction(getAppVersionString, const char*, 1, 1, "()")
{
    return AppVersion::getAppVersionString();
}
ConsoleFunction(getEngineName, const char*, 1, 1, "()")
{
    return AppVersion::getEngineName();
}
ConsoleFunction(getCompileTimeString, const char*, 1, 1, "()")
{
    return AppVersion::getCompileTimeString();
}
ConsoleFunction(getBuildString, const char*, 1, 1, "()")
{
    return AppVersion::getBuildString();
}
