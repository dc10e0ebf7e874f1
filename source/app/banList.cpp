// The ban list, its script functions and the engine module that owns it.
#include "app/banList.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineExports.h"
#include "console/runtime/consolePaths.h"
#include "core/module.h"
#include "core/stream/safeFileWrite.h"
#include "platform/platformTime.h"

// Null until create() runs and again after destroy(); the script functions below test it through
// get() on each call.
BanList* BanList::smInstance = nullptr;

void BanList::create()
{
    // A second create() keeps the existing list, so bans already entered survive it.
    if (!smInstance)
        smInstance = new BanList;
}

void BanList::destroy()
{
    delete smInstance;
    // Resetting the pointer turns later script calls into no-ops and lets create() start again
    // with an empty list.
    smInstance = nullptr;
}

std::int32_t BanList::now() const
{
    // A clock set by setClock() wins; otherwise the platform time is narrowed to the 32 bits that
    // bannedUntil holds.
    return mClock ? mClock() : static_cast<std::int32_t>(Platform::getTime());
}

void BanList::addAbsolute(std::int32_t uniqueId, const char* transportAddress, std::int32_t banTime)
{
    // This test precedes the lookup, so a past time neither shortens nor lifts a ban already
    // listed. With now() at 1000, 999 is ignored, 1000 is stored and 0 goes through as permanent.
    if (banTime != 0 && banTime < now())
        return;
    // Updating in place keeps one entry per id, which removeBan() and isBanned() rely on when they
    // stop at the first match. The new time replaces the old one even if it is earlier, so a
    // permanent ban can become a temporary one.
    for (BanInfo& entry : mList)
        if (entry.uniqueId == uniqueId)
        {
            entry.bannedUntil = banTime;
            return;
        }

    BanInfo entry;
    entry.uniqueId = uniqueId;
    entry.bannedUntil = banTime;
    const char* address = transportAddress ? transportAddress : "";
    // The bytes are copied into the entry, so the caller's text need not outlive the call. strncpy
    // writes no terminator when the address has 127 bytes or more, hence the explicit zero after
    // it.
    std::strncpy(entry.transportAddress, address, MaxAddressLength);
    entry.transportAddress[MaxAddressLength] = '\0';
    // "ip:host:port" bans every port of that host. A colon in the last
    // places of the field leaves no room for the "*": the text then ends
    // after the colon rather than past the field.
    if (strncasecmp(entry.transportAddress, "ip:", 3) == 0)
        if (char* port = std::strchr(entry.transportAddress + 3, ':'))
        {
            // Points at index 127, the field's final byte, which must stay zero. A colon at index
            // 125 still fits, with '*' at 126 and the zero at 127; a colon at 126 does not.
            char* const last = entry.transportAddress + MaxAddressLength;
            if (port + 1 < last)
            {
                // The search began after the "ip:" prefix, so port is the colon behind the host:
                // in "ip:host:28000" it is index 7, '*' goes to 8 and the zero to 9, giving
                // "ip:host:*". Text already in that form comes out unchanged.
                port[1] = '*';
                port[2] = '\0';
            }
            else
            {
                port[1] = '\0';
            }
        }
    mList.push_back(entry);
}

void BanList::add(std::int32_t uniqueId, const char* transportAddress, std::int32_t banLength)
{
    // Stays 0, the permanent mark, when banLength is -1.
    std::int32_t banTime = 0;
    if (banLength != -1)
    {
        // Added in 64 bits because the sum can pass the 32-bit range: 2000000000 + 500000000 is
        // clamped to 2147483647 instead of overflowing.
        const std::int64_t until = static_cast<std::int64_t>(now()) + banLength;
        banTime = static_cast<std::int32_t>(std::clamp<std::int64_t>(until, INT_MIN, INT_MAX));
    }
    addAbsolute(uniqueId, transportAddress, banTime);
}

void BanList::removeBan(std::int32_t uniqueId, const char*)
{
    // An id that is not listed leaves the list as it is.
    const auto found = std::find_if(mList.begin(), mList.end(),
                                    [&](const BanInfo& entry) { return entry.uniqueId == uniqueId; });
    if (found != mList.end())
        mList.erase(found);
}

bool BanList::isBanned(std::int32_t uniqueId, const char*)
{
    // Read once, so the whole pass judges entries against the same moment.
    const std::int32_t current = now();
    for (auto entry = mList.begin(); entry != mList.end();)
    {
        // Expiry is tested before the id, so a lapsed ban of the player asked about is removed and
        // not reported. The comparison is strict as in addAbsolute(): at 1000 an entry until 999
        // goes, one until 1000 still bans.
        if (entry->bannedUntil != 0 && entry->bannedUntil < current)
        {
            // erase() invalidates the iterator and returns the next entry, so the loop must not
            // advance again here.
            entry = mList.erase(entry);
            continue;
        }
        // Returning here leaves expired entries further back in the list until a later check
        // reaches them.
        if (entry->uniqueId == uniqueId)
            return true;
        ++entry;
    }
    return false;
}

void BanList::exportToFile(const char* fileName) const
{
    if (!fileName || !*fileName)
        return;
    char expanded[Con::PathBufferSize];
    // Falls back to the name as given when it cannot be expanded.
    const char* path =
        Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), fileName) ? expanded : fileName;
    std::string text;
    for (const BanInfo& entry : mList)
    {
        // The address came from a peer: quoted, it stays one text when the
        // file is executed.
        const String quoted = Con::quoteScriptString(entry.transportAddress);
        // The time written is absolute, so running the file later does not prolong a ban. Lines
        // whose time has passed by then are ignored by addAbsolute(), and 0 stays permanent.
        text += "BanList::addAbsolute(" + std::to_string(entry.uniqueId) + ", " + quoted.c_str() + ", " +
                std::to_string(entry.bannedUntil) + ");\r\n";
    }
    // Whole or not at all: a list cut short would lift the bans after the cut.
    // The export answers nothing, so a failure is said here or not at all.
    SafeFileWrite::Failure failure = SafeFileWrite::Failure::None;
    if (!SafeFileWrite::writeFile(String(path), text.data(), static_cast<std::uint32_t>(text.size()),
                                  SafeFileWrite::Folders::Create, &failure))
        Con::errorLine(
            "BanList::export - the bans were not written to %s (%s); the file there is kept as it was",
            SafeFileWrite::shownPath(String(path)).c_str(), SafeFileWrite::describe(failure));
}

// ---------------------------------------------------------------------------
// Script interface and module

namespace
{
// Texts arrive as String, so the exported forms take them as UTF-16.
void scriptAddAbsolute(std::int32_t uniqueId, String transportAddress, std::int32_t banTime)
{
    if (BanList* list = BanList::get())
        list->addAbsolute(uniqueId, transportAddress.c_str(), banTime);
}

void scriptAdd(std::int32_t uniqueId, String transportAddress, std::int32_t banLength)
{
    if (BanList* list = BanList::get())
        list->add(uniqueId, transportAddress.c_str(), banLength);
}

void scriptRemoveBan(std::int32_t uniqueId, String transportAddress)
{
    if (BanList* list = BanList::get())
        list->removeBan(uniqueId, transportAddress.c_str());
}

bool scriptIsBanned(std::int32_t uniqueId, String transportAddress)
{
    // Without a list nobody counts as banned.
    BanList* list = BanList::get();
    return list && list->isBanned(uniqueId, transportAddress.c_str());
}

void scriptExport(String fileName)
{
    if (const BanList* list = BanList::get())
        list->exportToFile(fileName.c_str());
}
} // namespace

static ConsoleConstructor gBanListUsage("BanList", "Functions for maintaing a list of banned users.");

// The scope and function name registered here must match the text exportToFile() writes, or an
// exported list could not be executed.
ENGINE_SCRIPT_STATIC_FUNCTION(BanList, addAbsolute, EngineScopes::banList(), scriptAddAbsolute,
                              "void addAbsolute( S32 uniqueId, const char* transportAddress, S32 banTime )",
                              "(int uniqueId, string transportAddress, int banTime)\n"
                              "Ban a user until a given time.\n\n"
                              "@param uniqueId Unique ID of the player.\n"
                              "@param transportAddress Address from which the player connected.\n"
                              "@param banTime Time at which they will be allowed back in.");
ENGINE_SCRIPT_STATIC_FUNCTION(BanList, add, EngineScopes::banList(), scriptAdd,
                              "void add( S32 uniqueId, const char* transportAddress, S32 banLength )",
                              "(int uniqueId, string transportAddress, int banLength)\n"
                              "Ban a user for banLength seconds.\n\n"
                              "@param uniqueId Unique ID of the player.\n"
                              "@param transportAddress Address from which the player connected.\n"
                              "@param banLength Time period over which to ban the player, -1 for ever.");
ENGINE_SCRIPT_STATIC_FUNCTION(BanList, removeBan, EngineScopes::banList(), scriptRemoveBan,
                              "void removeBan( S32 uniqueId, const char* transportAddress )",
                              "(int uniqueId, string transportAddress)\n"
                              "Unban someone.\n\n"
                              "@param uniqueId Unique ID of the player.\n"
                              "@param transportAddress Address from which the player connected.");
ENGINE_SCRIPT_STATIC_FUNCTION(BanList, isBanned, EngineScopes::banList(), scriptIsBanned,
                              "bool isBanned( S32 uniqueId, const char* transportAddress )",
                              "(int uniqueId, string transportAddress)\n"
                              "Is someone banned?\n\n"
                              "@param uniqueId Unique ID of the player.\n"
                              "@param transportAddress Address from which the player connected.");
ENGINE_SCRIPT_STATIC_FUNCTION(BanList, export, EngineScopes::banList(), scriptExport,
                              "void export( const char* filename )",
                              "(string filename)\n"
                              "Dump the banlist to a file.\n\n"
                              "@param filename Path of the file to write the list to.");

namespace _BanList
{
// Ties the list's life to the engine module: bans not exported before shutdown() are lost.
struct _ModuleInst final : Module
{
    const char* getName() const override { return "BanList"; }
    void initialize() override { BanList::create(); }
    void shutdown() override { BanList::destroy(); }
} gModuleInst;
} // namespace _BanList
