// Script access to the network string table: tags are the marker byte
// followed by a string id, and scripts keep their own reference count.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "sim/netStringTable.h"

namespace
{
// Accepts a tag or a bare number: the marker byte followed by 42 and the plain text 42 both give
// 42. Null, or text that does not begin with a number, gives 0.
std::uint32_t taggedIdOf(const char* tag)
{
    if (!tag)
        return 0;
    if (*tag == NetStringTable::TagMarker)
        ++tag;
    // A sign or overflow gives an id beyond any table, which has no text.
    return static_cast<std::uint32_t>(std::strtoul(tag, nullptr, 10));
}

String scriptAddTaggedString(const char* text)
{
    NetStringTable& table = NetStringTable::get();
    const std::uint32_t id = table.addString(text);
    // The script's hold is taken before the reference from addString is given back, so the string
    // stays held throughout.
    table.holdScriptString(id);
    table.releaseString(id, false);
    // The marker, up to ten digits of a 32-bit id and the terminator take 12 bytes, so 16 are
    // enough.
    char tag[16];
    std::snprintf(tag, sizeof(tag), "%c%u", NetStringTable::TagMarker, id);
    return String(tag);
}

void scriptRemoveTaggedString(std::int32_t id)
{
    // Passing true gives back the script's count, the counterpart of holdScriptString in
    // scriptAddTaggedString.
    if (id != 0)
        NetStringTable::get().releaseString(static_cast<std::uint32_t>(id), true);
}

String scriptGetTaggedString(const char* tag)
{
    const char* text = NetStringTable::get().lookup(taggedIdOf(tag));
    return String(text ? text : "");
}

void scriptDumpNetStringTable() {}
} // namespace

ENGINE_SCRIPT_FUNCTION(
    addTaggedString, scriptAddTaggedString, "const char* addTaggedString( const char* str = \"\" )",
    "(string str)\n@brief Use the addTaggedString function to tag a new string and add it to "
    "the NetStringTable\n\n@param str The string to be tagged.\n@return The tag of the string "
    "(the marker byte followed by its id)\n@ingroup Networking",
    "");
ENGINE_SCRIPT_FUNCTION(
    removeTaggedString, scriptRemoveTaggedString, "void removeTaggedString( int tag = -1 )",
    "(int tag)\n@brief Removes a tagged string from the Net String Table\n\n@param tag The "
    "tag number of the string to remove.\n@ingroup Networking",
    -1);
ENGINE_SCRIPT_FUNCTION(
    getTaggedString, scriptGetTaggedString, "const char* getTaggedString( const char* tag = \"\" )",
    "(string tag)\n@brief Use the getTaggedString function to convert a tag to a string.\n\n"
    "@param tag A tag or a string id.\n@return The string the tag stands for, or the empty "
    "string\n@ingroup Networking",
    "");
ENGINE_SCRIPT_FUNCTION0(dumpNetStringTable, scriptDumpNetStringTable, "void dumpNetStringTable()",
                        "()\n@brief Dump the current contents of the networked string table to the "
                        "console\n@ingroup Networking");

ConsoleFunction(buildTaggedString, const char*, 2, 11,
                "(string format, ...)\n@brief Build a string using the specified tagged string format.\n\n"
                "%1 to %9 in the format's text are replaced by the arguments that follow it.\n@ingroup "
                "Networking")
{
    constexpr std::size_t MaxLength = 511;
    const char* text = NetStringTable::get().lookup(taggedIdOf(argv[1].getText()));
    if (!text)
        return "";
    // argv[0] is the function's name and argv[1] the tag, so the limit of 11 leaves at most nine
    // values, one for each of %1 to %9.
    const std::int32_t given = argc - 2;
    std::string result;
    for (const char* p = text; *p; ++p)
    {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9')
        {
            const std::int32_t index = p[1] - '1';
            // A placeholder without an argument ends the text there. With the format "Hi %1, %2!"
            // and the single argument Bob, the result is "Hi Bob, ".
            if (index >= given)
                break;
            const char* arg = argv[2 + index].getText();
            const std::size_t length = std::strlen(arg);
            // An argument goes in whole or not at all: with 510 characters built, a two-character
            // argument would make 512, so building stops at 510.
            if (result.size() + length > MaxLength)
                break;
            result.append(arg, length);
            // Steps onto the digit, and the loop's own increment then passes it. Inserted text is
            // not scanned again, so a %2 inside an argument stays as it is.
            ++p;
            continue;
        }
        if (result.size() + 1 > MaxLength)
            break;
        result.push_back(*p);
    }
    // The local string dies on return, so the script gets a pointer to a stored copy.
    return EngineAPI::storeScriptResult(String(result.c_str()));
}
