// AssetQuery: the class, its read-only "Count", persistence, script methods
// and engine exports.
#include "assets/assetQuery.h"

#include <cstdio>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "persistence/vrix/vrixCustomNodes.h"

namespace
{
// Holds a list of interned asset ids and offers it to scripts, to the object's saved form and to
// the engine's type system. Script calls arrive with a SimObject pointer, are cast to AssetQuery
// and end in member functions that work on one vector, mResults. The "Count" field and the
// getCount method both answer from that vector's size, so there is no second number to keep in
// step. Saving writes one child node for each id, and loading appends the ids it finds, in order.
std::int32_t gTypeAssetQueryRefId = -1;

/// "Count" has no storage: the getter answers from the list, the setter and
/// the write check refuse.
const char* getCountField(void* object, const char*)
{
    // The largest 32-bit count, 4294967295, takes 10 digits and a terminator, so 16 bytes hold
    // every value "%u" can print.
    char* text = Con::reserveReturnText(16);
    if (!text)
        return "";
    std::snprintf(text, 16, "%u", static_cast<AssetQuery*>(object)->getCount());
    return text;
}
bool refuseCountField(void*, const char*, const char*)
{
    return false;
}
// The number follows from the list that onVrixCustomWrite stores, so a saved copy of it would add
// nothing.
bool neverWriteCount(void*, InternedString)
{
    return false;
}
} // namespace

const EngineTypeInfo* AssetQuery::staticGetType()
{
    // Built on the first call rather than at program start. Asking SimObject for its type in the
    // initialiser makes the parent's type exist first.
    static EngineAPI::Lasting<EngineClassTypeInfo<AssetQuery, _Private::_ConcreteClassBase<AssetQuery>>>
        sType("AssetQuery", &EngineExportScope::root(), nullptr, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AssetQuery::getType() const
{
    return staticGetType();
}

void AssetQuery::registerFields()
{
    SimObject::registerFields();
    // The slot is never read or written: the guards answer for the field.
    addGuardedField("Count", TypeS32, 0, &refuseCountField, &getCountField, &neverWriteCount, 1,
                    "Gets the number of results in the asset query.");
}

const char* AssetQuery::getAsset(std::int32_t index) const
{
    // The sign is tested before the cast, because -1 as unsigned would be 4294967295. With three
    // results, 0 to 2 pass and 3 is refused; an empty list refuses every index.
    if (index < 0 || static_cast<std::uint32_t>(index) >= mResults.size())
    {
        Con::warnLine("AssetQuery::getAsset() - Result index '%d' is out of bounds.", index);
        return "";
    }
    return mResults[static_cast<std::uint32_t>(index)].c_str();
}

bool AssetQuery::set(std::int32_t queryId)
{
    // The cast gives null both when no object has the id and when the object is of another class,
    // so the one test below covers both. A query given its own id passes, and the assignment then
    // leaves its list as it was.
    auto* other = dynamic_cast<AssetQuery*>(Sim::lookupObjectById(static_cast<SimObjectId>(queryId)));
    if (!other)
    {
        Con::warnLine("AssetQuery::set() - Could not find asset query '%i'.", queryId);
        return false;
    }
    *this = *other;
    return true;
}

void AssetQuery::onVrixCustomWrite(VrixCustomNodes* customNodes)
{
    // The node is added even for an empty list. Ids follow in list order, duplicates included.
    VrixCustomNode* results = customNodes->addNode("Results");
    for (const InternedString id : mResults)
        if (VrixCustomNode* asset = results->addNode("Asset"))
            asset->addField("AssetId", id.c_str());
}

void AssetQuery::onVrixCustomRead(VrixCustomNodes* customNodes)
{
    SimObject::onVrixCustomRead(customNodes);
    const VrixCustomNode* results = customNodes->findNode("Results");
    if (!results)
        return;
    // Loaded ids go after whatever the list already holds, since nothing clears it here. A child
    // with another name is passed over silently, one without an AssetId is reported and skipped,
    // and the rest still load.
    for (const VrixCustomNode* child : results->getChildren())
    {
        if (strcasecmp(child->getNodeName().c_str(), "Asset") != 0)
            continue;
        const VrixCustomField* field = child->findField("AssetId");
        if (!field)
        {
            Con::warnLine("AssetQuery::onVrixCustomRead() - Could not find '%s' field.", "AssetId");
            continue;
        }
        mResults.push_back(StringTable::get().insert(field->getFieldValue()));
    }
}

// ---------------------------------------------------------------------------
// Script methods (no engine exports of their own) and the class exports

namespace
{
constexpr ConsoleFunctionHeader kClearHeader{"void", "()", ""};
constexpr ConsoleFunctionHeader kSetHeader{"bool", "(S32 queryId)", ""};
constexpr ConsoleFunctionHeader kGetCountHeader{"S32", "()", ""};
// The default "(-1)" repeats the fallback in the getAsset script method below, so the two must
// change together.
constexpr ConsoleFunctionHeader kGetAssetHeader{"const char*", "(S32 resultIndex)", "(-1)"};
} // namespace

ConsoleMethod(AssetQuery, clear, void, 0, 0,
              "Clears all asset Id results.Clears all asset Id results.\n@return () No return value.\n",
              false, &kClearHeader)
{
    static_cast<AssetQuery*>(object)->clear();
}

ConsoleMethod(AssetQuery, set, bool, 3, 3,
              "Sets the asset query to a copy of the specified asset query.\n@param assetQuery The asset "
              "query to copy.\n@return Whether the operation succeeded or not.\n",
              false, &kSetHeader)
{
    // argv[0] is the function name and argv[1] the object, so the limits of 3 and 3 mean exactly
    // one script argument, found in argv[2].
    return static_cast<AssetQuery*>(object)->set(consoleValueToInt(argv[2]));
}

ConsoleMethod(AssetQuery, getCount, std::int32_t, 0, 0,
              "Gets the count of asset Id results.\n@return (int)The count of asset Id results.\n", false,
              &kGetCountHeader)
{
    return static_cast<std::int32_t>(static_cast<AssetQuery*>(object)->getCount());
}

ConsoleMethod(AssetQuery, getAsset, const char*, 2, 3,
              "Gets the asset Id at the specified query result index.\n@param resultIndex The query result "
              "index to use.\n@return (assetId)The asset Id at the specified index or NULL if not valid.\n",
              false, &kGetAssetHeader)
{
    // A call without an index passes -1, which the member function's range check refuses with a
    // warning.
    const std::int32_t index = argc > 2 ? consoleValueToInt(argv[2]) : -1;
    return static_cast<AssetQuery*>(object)->getAsset(index);
}

ENGINE_EXPORT_CREATE(AssetQuery);
ENGINE_EXPORT_STATIC_GET_TYPE(AssetQuery);

// The reference type is registered just ahead of the class record, so its id
// precedes the class's.
namespace
{
// Statics in one file are initialised in the order of their definitions, so moving this below
// sClassRep would swap the two ids.
SimObjectRefConsoleBaseType<AssetQuery> gTypeAssetQueryRef(&gTypeAssetQueryRefId, "TypeAssetQueryRef");
}
ConcreteClassRep<AssetQuery> AssetQuery::sClassRep("AssetQuery", "TypeAssetQuery", &SimObject::sClassRep);

