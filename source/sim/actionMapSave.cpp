// ActionMap: writing a map out as the script that recreates it, to a file or
// as a listing on the console.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptEvalState.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "sim/actionMap.h"

namespace
{
// Names as the script reads them back: identifiers, joined by "::" for
// namespaced functions.
bool isSavedName(const char* text)
{
    // Null must be caught before the std::string is built from it, and an empty text names nothing
    // a script could refer to.
    if (!text || !*text)
        return false;
    const std::string whole(text);
    std::size_t start = 0;
    for (;;)
    {
        // For "A::b" the separator is found at 1, "A" is checked and start moves to 3; no further
        // separator is found, so "b" is the last part and decides the result. A text ending in
        // "::" leaves start at the length, where substr still works and yields an empty part to
        // check.
        const std::size_t separator = whole.find("::", start);
        const std::string part =
            whole.substr(start, separator == std::string::npos ? std::string::npos : separator - start);
        if (!Con::isScriptName(part.c_str()))
            return false;
        if (separator == std::string::npos)
            return true;
        start = separator + 2;
    }
}

std::string formatSavedFloat(float value)
{
    // "%g" writes up to six significant digits and drops trailing zeros: 1.0f becomes "1" and 0.1f
    // becomes "0.1", not the longer digits of the widened double. The longest results, with sign
    // and exponent, fit well within 32 characters.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// In a file every text is a script literal; the console listing is only read
// by people and shows texts as they are.
std::string savedText(const std::string& text, bool quoted)
{
    return quoted ? std::string(Con::quoteScriptString(text.c_str()).c_str()) : "\"" + text + "\"";
}

bool writeSavedText(FileStream& stream, const std::string& text)
{
    return stream.write(static_cast<std::uint32_t>(text.size()), text.data());
}
} // namespace

// Fails only for the map's own name, and does so before adding a line. A device or binding that
// cannot be expressed is skipped and the result is still true, so one odd entry does not cost the
// rest of the map.
bool ActionMap::buildBindingLines(bool forFile, std::vector<std::string>& lines) const
{
    // A map without a name becomes the empty text, which isSavedName refuses, so past this check
    // the name can stand unquoted in the script.
    const char* mapName = getName().isNull() ? "" : getName().c_str();
    if (!isSavedName(mapName))
    {
        Con::errorLine("ActionMap::save - the map's name '%s' cannot be written as a script name", mapName);
        return false;
    }
    for (const DeviceBindings& device : mDevices)
    {
        char deviceText[DeviceNameCapacity];
        if (!getDeviceName(device.deviceType, device.deviceIndex, deviceText))
            continue;
        // An identifier can stand bare as an argument. Any other device name is made a script
        // literal, in the console listing too, since forFile is not consulted here.
        const std::string deviceArgument =
            Con::isScriptName(deviceText) ? std::string(deviceText) : savedText(deviceText, true);
        for (const Binding& binding : device.bindings)
        {
            char keyText[64];
            if (!getKeyString(binding.eventCode, keyText, sizeof(keyText)))
                continue;
            const bool commandPair = (binding.flags & FlagCommandPair) != 0;
            const std::string function = binding.functionName.value_or("");
            // A command pair carries no function, so the check applies to plain binds alone. An
            // absent function name has become empty text and is refused like a malformed one.
            if (!commandPair && !isSavedName(function.c_str()))
            {
                Con::errorLine("ActionMap::save - the function name '%s' of %s %s%s cannot be written as a "
                               "script name",
                               function.c_str(), deviceText, getModifierText(binding.modifiers), keyText);
                continue;
            }

            std::string line = std::string(mapName) + (commandPair ? ".bindCmd(" : ".bind(") +
                               deviceArgument + ", " +
                               savedText(std::string(getModifierText(binding.modifiers)) + keyText, forFile);
            // With none of these flags the argument is left out altogether, giving the
            // three-argument form that processBind recognises by its count. A scaled and inverted
            // binding gets the letters SI.
            if (binding.flags & (FlagRanged | FlagScaled | FlagDeadZone | FlagInverted))
            {
                line += ", ";
                if (binding.flags & FlagScaled)
                    line += 'S';
                if (binding.flags & FlagRanged)
                    line += 'R';
                if (binding.flags & FlagDeadZone)
                    line += 'D';
                if (binding.flags & FlagInverted)
                    line += 'I';
            }
            // The dead zone has to precede the scale, because processBind takes them in that order
            // whatever the letters say. Both limits go into one text such as "-0.1 0.1", as they
            // are read back from a single argument.
            if (binding.flags & FlagDeadZone)
                line += ", " + savedText(formatSavedFloat(binding.deadZoneLow) + " " +
                                             formatSavedFloat(binding.deadZoneHigh),
                                         forFile);
            if (binding.flags & FlagScaled)
                line += ", " + formatSavedFloat(binding.scale);
            if (commandPair)
            {
                // Both texts are written even when empty, so a bindCmd line has the same four
                // arguments each time.
                line += ", " + savedText(binding.makeText.value_or(""), forFile);
                line += ", " + savedText(binding.breakText.value_or(""), forFile);
            }
            else if (function.find("::") != std::string::npos)
                line += ", " + savedText(function, true); // a bare a::b does not parse as an argument
            else
                line += ", " + function;
            line += forFile ? ");\n" : ");";
            lines.push_back(std::move(line));
        }
    }
    return true;
}

void ActionMap::save(const char* fileName, bool append, bool deleteOld) const
{
    std::vector<std::string> lines;
    // Null asks for the listing; an empty name does not, and ends in the error at the open step
    // below.
    if (!fileName)
    {
        if (buildBindingLines(false, lines))
            for (const std::string& line : lines)
                Con::printLine("%s", line.c_str());
        return;
    }

    char expanded[Con::PathBufferSize];
    // When expansion fails the name is used as given. The path points into either the local buffer
    // or the caller's text and owns neither.
    const char* path = *fileName && Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), fileName)
                           ? expanded
                           : fileName;
    // The lines are built before any file is touched, so a map that cannot be written leaves an
    // existing file as it was.
    if (!buildBindingLines(true, lines))
        return;

    const char* name = getName().c_str();
    std::string text;
    if (!append)
        text += "// Quenor Input Map File\n";
    // For a map m, deleting gives a script that removes m if it exists and creates it anew.
    // Otherwise m is created only when missing, and the binds that follow are added to whatever it
    // already holds.
    if (deleteOld)
        text +=
            std::string("if (isObject(") + name + ")) " + name + ".delete();\nnew ActionMap(" + name + ");\n";
    else
        text += std::string("if (!isObject(") + name + ")) new ActionMap(" + name + ");\n";
    for (const std::string& line : lines)
        text += line;

    // A fresh file is written beside the old one and replaces it only once
    // complete, so a failed save never leaves half a map behind; appending
    // writes the old text and the new one that way too.
    if (append && *path)
    {
        void* old = nullptr;
        std::uint32_t oldSize = 0;
        const Quenor::Path existing{String(path)};
        // A file that does not exist yet is no error: old stays null, oldSize stays 0 and the new
        // text stands alone. One that exists but cannot be read must stop the save, or the commit
        // would replace its content with the new text only.
        if (Quenor::FS::isFile(existing) && !Quenor::FS::readFile(existing, old, oldSize))
        {
            Con::errorLine("Unable to open file '%s' for writing.", path);
            return;
        }
        text = std::string(static_cast<const char*>(old ? old : ""), oldSize) + text;
        delete[] static_cast<char*>(old);
    }
    SafeFileWrite file{String(path)};
    // The empty path is tested first, so open is not attempted for it.
    if (!*path || !file.open())
    {
        Con::errorLine("Unable to open file '%s' for writing.", path);
        return;
    }
    if (!writeSavedText(file.stream(), text) || !file.commit())
        Con::errorLine("ActionMap::save - could not write '%s'", path);
}

namespace
{
// One header serves both save and save_noDelete, whose script signatures are the same.
const ConsoleExportHeader<void(const char*, bool)> kActionMapSave{
    "void", "( const char* fileName, bool append )", ""};
} // namespace

ConsoleMethod(ActionMap, save, void, 2, 4,
              "([fileName, [append]])Writes the map as a script that deletes and recreates it; without a "
              "file name the bindings are listed on the console.",
              Exported, &kActionMapSave)
{
    // The first two entries of argv are not script arguments, so the file name is argv[2]. Called
    // without one, save gets null and lists the bindings.
    static_cast<ActionMap*>(object)->save(argc > 2 ? argv[2].getText() : nullptr,
                                          argc > 3 && EngineAPI::textToBool(argv[3].getText()), true);
}

ConsoleMethod(ActionMap, save_noDelete, void, 2, 4,
              "([fileName, [append]])As save, but the script keeps an existing map of the name.", Exported,
              &kActionMapSave)
{
    static_cast<ActionMap*>(object)->save(argc > 2 ? argv[2].getText() : nullptr,
                                          argc > 3 && EngineAPI::textToBool(argv[3].getText()), false);
}
