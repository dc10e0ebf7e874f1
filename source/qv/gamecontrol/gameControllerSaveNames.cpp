// Save file names: slots of one game carry its player's name and playthrough
// number, so two games never rotate over each other's quick saves.
#include <strings.h>

#include <cstring>
#include <string>

#include "console/runtime/consolePaths.h"
#include "core/util/path.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
/// A save's file name without ".sav", as the folder listing finds it: the
/// characters a file name cannot hold replaced, and leading dots made
/// underscores, as the listing passes over names that begin with a dot (the
/// system's hidden files). A player named ".x" or "../x" would otherwise
/// write saves that nothing lists or loads.
String listedName(const String& name)
{
    String valid = name;
    CIO::makeValidFileName(valid);
    std::string text = valid.c_str();
    for (std::size_t i = 0; i < text.size() && text[i] == '.'; ++i)
        text[i] = '_';
    return String(text.c_str());
}
} // namespace

bool CGC::isReservedSlotName(const String& name)
{
    static const char* const kWords[] = {"quick", "auto", "auto_combat"};
    for (const char* word : kWords)
    {
        const std::size_t length = std::strlen(word);
        if (name.length() < length || strncasecmp(name.c_str(), word, length) != 0)
            continue;
        if (name.length() == length)
            return true;
        std::int32_t number = -1;
        const String rest = String::splitTrailingNumber(name, number);
        if (rest.length() != name.length() && strcasecmp(rest.c_str(), word) == 0)
            return true;
    }
    return false;
}

String CGC::makeSavePrefix() const
{
    const CCharacterCommon* pc = GetPC(false);
    if (!pc || mPlaythroughId == 0)
        return String();
    return String::format("%s%u_", pc->getName(), mPlaythroughId);
}

String CGC::makeSaveFileName(const String& slotName, bool isSlot) const
{
    String slot = slotName;
    if (!isSlot && isReservedSlotName(slot))
        slot = slot + "_custom";
    const String prefix = makeSavePrefix();
    if (Con::getUserDataPath().length() + prefix.length() >= 255)
    {
        CIO::warning("%s - the path to save file is too long!", "CGC::makeSaveFileName");
        return String();
    }
    return listedName(prefix + slot) + ".sav";
}

String CGC::getSaveSlotName(const SavefileInfo& info)
{
    // The suffix and the prefix each come off once, at their own end: a
    // player named "x.sav" or "Ann.sav.quick" writes them inside the name,
    // where they belong to the prefix. The prefix is taken as the file name
    // carries it, or as the game wrote it before names were made listable.
    std::string slot = info.fileName.c_str();
    if (slot.size() >= 4 && strcasecmp(slot.c_str() + slot.size() - 4, ".sav") == 0)
        slot.resize(slot.size() - 4);
    const String prefix = String::format("%s%d_", info.pcName.c_str(), info.gameId);
    for (const String& form : {listedName(prefix), prefix})
        if (slot.compare(0, form.length(), form.c_str()) == 0)
        {
            slot.erase(0, form.length());
            break;
        }
    return String(slot.c_str());
}

String CGC::userDataFile(const String& name)
{
    // A native absolute folder (the player's documents) lies on the native
    // drive, which the mount system knows as "C:".
    const String path = Con::getUserDataPath() + name;
    return Quenor::Path(path).getRoot() == String("/") ? String("C:") + path : path;
}
