// AssetTagsManifest: the tag operations, persistence, script methods and
// engine exports.
#include "assets/assetTagsManifest.h"

#include <algorithm>
#include <strings.h>

#include "assets/assetManager.h"
#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "persistence/vrix/vrixCustomNodes.h"

namespace
{
// Keeps a two-way relation between tags and asset ids: each tag lists its assets, and an index
// keyed by asset id lists the tags. mTags owns the tags while the index holds plain pointers to
// them, so a tag's pairs must leave the index when the tag goes. Text from scripts or saved nodes
// is interned first, then lookupTag finds the tag, and addPair and removePair update the index.
// Loading replays the saved entries through createTag and tag, so it meets the same checks as
// script calls. A tag has to exist before an asset can be given it.
std::int32_t gTypeAssetTagsManifestRefId = -1;

void warnOutOfBounds(std::int32_t index, std::uint32_t count)
{
    Con::warnLine("AssetTagsManifest: Asset tag index '%d' is out of bounds.  Asset tag count is '%d'", index,
                  static_cast<std::int32_t>(count));
}

/// Whether the program's asset manager declares the id.
bool isDeclared(InternedString assetId)
{
    // The manager is looked up by object name on each call, so every id counts as undeclared until
    // an AssetManager is registered as AssetDatabase. Pairs tagged or loaded before that are
    // refused with a warning.
    auto* manager = dynamic_cast<AssetManager*>(Sim::lookupObject("AssetDatabase"));
    return manager && manager->lookupDefinition(assetId.c_str()) != nullptr;
}
} // namespace

const EngineTypeInfo* AssetTagsManifest::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<AssetTagsManifest, _Private::_ConcreteClassBase<AssetTagsManifest>>>
        sType("AssetTagsManifest", &EngineExportScope::root(), nullptr, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AssetTagsManifest::getType() const
{
    return staticGetType();
}

// A linear search over the tag's assets. Both tag and renameTag call it ahead of addPair, which
// does not look for duplicates itself.
bool AssetTagsManifest::AssetTag::containsAsset(InternedString assetId) const
{
    return std::find(mAssets.begin(), mAssets.end(), assetId) != mAssets.end();
}

// The true flag asks for a case-sensitive entry, so "Trees" and "trees" give two different names.
// Null is replaced before the table sees it.
InternedString AssetTagsManifest::tagName(const char* text)
{
    return StringTable::get().insert(text ? text : "", true);
}

// Leaves out the case flag, so two spellings of an id yield the same handle. The index is keyed by
// that handle's pointer, not by its characters, so a lookup in mAssetTags must use a handle made
// here.
InternedString AssetTagsManifest::assetName(const char* text)
{
    return StringTable::get().insert(text ? text : "");
}

// Walks the tags in creation order and compares interned names. A const method can hand out a
// changeable tag because the vector holds pointers, and its constness does not reach what they
// point to.
AssetTagsManifest::AssetTag* AssetTagsManifest::lookupTag(InternedString name) const
{
    for (const auto& tag : mTags)
        if (tag->mName == name)
            return tag.get();
    return nullptr;
}

// Records the pair on both sides. It does not test for an existing pair, so the caller must: a
// second call with the same pair would list the asset twice in the tag and the tag twice in the
// index.
void AssetTagsManifest::addPair(InternedString assetId, AssetTag* tag)
{
    // operator[] creates an empty list for an id it has not seen, so an empty list here means the
    // id is new to the index and needs a place in mAssetOrder. This relies on removePair leaving
    // no empty list behind.
    std::vector<AssetTag*>& tags = mAssetTags[assetId.c_str()];
    if (tags.empty())
        mAssetOrder.push_back(assetId);
    // Inserting in front keeps the newest tag first: tagging with A, then B, then C gives C, B, A.
    tags.insert(tags.begin(), tag);
    tag->mAssets.push_back(assetId);
}

// Clears only the index side and leaves the tag's own mAssets alone. untag erases the id from that
// list itself, and deleteTag discards the list along with the tag.
void AssetTagsManifest::removePair(InternedString assetId, const AssetTag* tag)
{
    const auto found = mAssetTags.find(assetId.c_str());
    if (found == mAssetTags.end())
        return;
    std::vector<AssetTag*>& tags = found->second;
    tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end());
    if (tags.empty())
    {
        // The id's last tag is gone, so it leaves the map and mAssetOrder together; an id left in
        // mAssetOrder alone would make at() throw in onVrixCustomWrite. The reference tags points
        // into the erased entry and must not be used after this.
        mAssetTags.erase(found);
        mAssetOrder.erase(std::remove(mAssetOrder.begin(), mAssetOrder.end(), assetId), mAssetOrder.end());
    }
}

// Asking for a name that exists is no error: the existing tag comes back with its assets untouched
// and no warning, so a load may meet the same name twice.
const AssetTagsManifest::AssetTag* AssetTagsManifest::createTag(const char* name)
{
    const InternedString interned = tagName(name);
    if (AssetTag* existing = lookupTag(interned))
        return existing;
    // Each tag has its own allocation, so the pointers stored in mAssetTags stay valid when mTags
    // grows or loses another element.
    auto tag = std::make_unique<AssetTag>();
    tag->mName = interned;
    mTags.push_back(std::move(tag));
    return mTags.back().get();
}

const AssetTagsManifest::AssetTag* AssetTagsManifest::findTag(const char* name) const
{
    return lookupTag(tagName(name));
}

// Renames by giving the assets a tag of the new name and deleting the old one. If the new name
// already exists the two merge: with the old tag on a and b and the new one on b and c, the new
// one ends with b, c, a. A newly made tag goes last in creation order rather than taking the old
// tag's place.
bool AssetTagsManifest::renameTag(const char* oldTagName, const char* newTagName)
{
    AssetTag* from = lookupTag(tagName(oldTagName));
    if (!from)
    {
        Con::warnLine("AssetTagsManifest: Cannot rename tag '%s' as it does not exist.", oldTagName);
        return false;
    }
    const InternedString to = tagName(newTagName);
    // Names that differ just in case are different handles, so changing "trees" to "Trees" is a
    // real rename and passes this test.
    if (to == from->mName)
    {
        Con::warnLine("AssetTagsManifest: Cannot rename tag '%s' to tag '%s' as they are the same.",
                      oldTagName, newTagName);
        return false;
    }
    auto* target = const_cast<AssetTag*>(createTag(to.c_str()));
    // createTag may have grown the tag list: find the old tag again.
    from = lookupTag(tagName(oldTagName));
    // Assets gain the new tag before the old one goes, so none drops to zero tags and loses its
    // place in mAssetOrder. The names differ, so addPair never grows the list being walked.
    for (const InternedString assetId : from->mAssets)
        if (!target->containsAsset(assetId))
            addPair(assetId, target);
    // The old tag was found above, so this succeeds; it also takes the old pairs out of the index.
    return deleteTag(oldTagName);
}

bool AssetTagsManifest::deleteTag(const char* name)
{
    const InternedString interned = tagName(name);
    const auto found =
        std::find_if(mTags.begin(), mTags.end(),
                     [&](const std::unique_ptr<AssetTag>& tag) { return tag->mName == interned; });
    if (found == mTags.end())
    {
        Con::warnLine("AssetTagsManifest: Cannot delete tag '%s' as it does not exist.", name);
        return false;
    }
    // The tag is moved out of the vector before the erase, because its asset list is still needed
    // and removePair searches the index by its address. It is freed when the function returns.
    std::unique_ptr<AssetTag> owned = std::move(*found);
    mTags.erase(found);
    for (const InternedString assetId : owned->mAssets)
        removePair(assetId, owned.get());
    return true;
}

const char* AssetTagsManifest::getTag(std::int32_t tagIndex) const
{
    // Compared unsigned: a negative index is out of range.
    if (static_cast<std::uint32_t>(tagIndex) >= getTagCount())
    {
        warnOutOfBounds(tagIndex, getTagCount());
        return "";
    }
    return mTags[static_cast<std::size_t>(tagIndex)]->mName.c_str();
}

std::uint32_t AssetTagsManifest::getAssetTagCount(const char* assetId) const
{
    // Uses find, so that asking about an id does not create an entry for it. An id without tags
    // counts as 0, with no warning.
    const auto found = mAssetTags.find(assetName(assetId).c_str());
    return found == mAssetTags.end() ? 0u : static_cast<std::uint32_t>(found->second.size());
}

const char* AssetTagsManifest::getAssetTag(const char* assetId, std::int32_t tagIndex) const
{
    const std::uint32_t count = getAssetTagCount(assetId);
    // The cast turns -1 into 4294967295, which fails like any index past the end. An id with two
    // tags accepts 0 and 1.
    if (static_cast<std::uint32_t>(tagIndex) >= count)
    {
        warnOutOfBounds(tagIndex, count);
        return "";
    }
    // An index below the count proves that the id has an entry, so at() cannot throw. Index 0 is
    // the tag added last.
    return mAssetTags.at(assetName(assetId).c_str())[static_cast<std::size_t>(tagIndex)]->mName.c_str();
}

bool AssetTagsManifest::tag(const char* assetId, const char* name)
{
    AssetTag* tag = lookupTag(tagName(name));
    if (!tag)
    {
        Con::warnLine(
            "AssetTagsManifest: Cannot tag asset Id '%s' with tag name '%s' as tag name does not exist.",
            assetId, name);
        return false;
    }
    const InternedString id = assetName(assetId);
    // This check runs for loads too, so a saved pair whose asset is no longer declared is dropped
    // with a warning.
    if (!isDeclared(id))
    {
        Con::warnLine(
            "AssetTagsManifest::onVrixCustomRead() - Ignoring asset Id '%s' mapped to tag name '%s' "
            "as it is not a declared asset Id.",
            assetId, name);
        return false;
    }
    // Tagging twice is a success that changes nothing; the tag does not move to the front of the
    // asset's list either.
    if (!tag->containsAsset(id))
        addPair(id, tag);
    return true;
}

bool AssetTagsManifest::untag(const char* assetId, const char* name)
{
    AssetTag* tag = lookupTag(tagName(name));
    if (!tag)
    {
        Con::warnLine(
            "AssetTagsManifest: Cannot untag asset Id '%s' from tag name '%s' as tag name does not exist.",
            assetId, name);
        return false;
    }
    // There is no isDeclared check here, unlike in tag, so an asset whose declaration has gone can
    // still be untagged.
    const InternedString id = assetName(assetId);
    const auto found = std::find(tag->mAssets.begin(), tag->mAssets.end(), id);
    if (found == tag->mAssets.end())
    {
        Con::warnLine("AssetTagsManifest: Cannot untag asset Id '%s' from tag name '%s' as the asset is not "
                      "tagged with the tag name.",
                      assetId, name);
        return false;
    }
    // Both steps are needed: this one takes the id out of the tag's list, and removePair takes the
    // tag out of the index. The erase is given a position rather than an iterator, hence the
    // subtraction.
    tag->mAssets.erase(static_cast<std::uint32_t>(found - tag->mAssets.begin()));
    removePair(id, tag);
    return true;
}

// An unknown tag is reported, unlike in isTag. An asset without the tag, declared or not, gives
// false with no warning.
bool AssetTagsManifest::hasTag(const char* assetId, const char* name) const
{
    const AssetTag* tag = lookupTag(tagName(name));
    if (!tag)
    {
        Con::warnLine(
            "AssetTagsManifest: Cannot check if asset Id '%s' has tag name '%s' as tag name does not "
            "exist.",
            assetId, name);
        return false;
    }
    return tag->containsAsset(assetName(assetId));
}

void AssetTagsManifest::renameAssetId(const char* assetIdFrom, const char* assetIdTo)
{
    const InternedString from = assetName(assetIdFrom);
    const InternedString to = assetName(assetIdTo);
    while (getAssetTagCount(from.c_str()) > 0)
    {
        // untag removes the pair, so the loop ends even when tagging the new id fails.
        const InternedString name = mAssetTags.at(from.c_str()).front()->mName;
        untag(from.c_str(), name.c_str());
        tag(to.c_str(), name.c_str());
    }
}

// ---------------------------------------------------------------------------
// Persistence

void AssetTagsManifest::onVrixCustomWrite(VrixCustomNodes* customNodes)
{
    // Without tags there can be no pairs, so neither node is written, and onVrixCustomRead returns
    // early when it finds no Tags node.
    if (mTags.empty())
        return;
    VrixCustomNode* tags = customNodes->addNode("Tags");
    // Every tag is written here, even one with no assets, which the pairs under Assets could not
    // bring back.
    for (const auto& tag : mTags)
        if (VrixCustomNode* child = tags->addNode("Tag"))
            child->addField("Name", tag->mName.c_str());
    VrixCustomNode* assets = customNodes->addNode("Assets");
    // Writes one entry for each pair. Walking mAssetOrder instead of the unordered map makes the
    // output order predictable, and each id in it has a map entry for at() to find.
    for (const InternedString assetId : mAssetOrder)
        for (const AssetTag* tag : mAssetTags.at(assetId.c_str()))
            if (VrixCustomNode* child = assets->addNode("Tag"))
            {
                child->addField("AssetId", assetId.c_str());
                child->addField("Name", tag->mName.c_str());
            }
}

void AssetTagsManifest::onVrixCustomRead(VrixCustomNodes* customNodes)
{
    SimObject::onVrixCustomRead(customNodes);
    const VrixCustomNode* tags = customNodes->findNode("Tags");
    if (!tags)
        return;
    const auto missing = [](const char* field)
    { Con::warnLine("AssetTagsManifest::onVrixCustomRead() - Could not find '%s' field.", field); };

    // Tags are restored before the pairs, because tag() refuses a name that does not exist yet.
    // Nothing is cleared first, so loaded tags join those already held.
    for (const VrixCustomNode* child : tags->getChildren())
    {
        if (strcasecmp(child->getNodeName().c_str(), "Tag") != 0)
            continue;
        const VrixCustomField* name = child->findField("Name");
        if (!name)
        {
            missing("Name");
            continue;
        }
        createTag(name->getFieldValue());
    }

    const VrixCustomNode* assets = customNodes->findNode("Assets");
    if (!assets)
        return;
    for (const VrixCustomNode* child : assets->getChildren())
    {
        // Entries under Assets are also named Tag but carry two fields. AssetId is looked for
        // first, so an entry lacking both gives one warning, not two.
        if (strcasecmp(child->getNodeName().c_str(), "Tag") != 0)
            continue;
        const VrixCustomField* assetId = child->findField("AssetId");
        if (!assetId)
        {
            missing("AssetId");
            continue;
        }
        const VrixCustomField* name = child->findField("Name");
        if (!name)
        {
            missing("Name");
            continue;
        }
        // The result is ignored: tag() has already reported a refused pair, and the later entries
        // still load.
        tag(assetId->getFieldValue(), name->getFieldValue());
    }
}

// ---------------------------------------------------------------------------
// Script methods, each also the export fnAssetTagsManifest_<method>

namespace
{
// The cast is unchecked, so the object passed in must really be an AssetTagsManifest.
AssetTagsManifest* asManifest(SimObject* object)
{
    return static_cast<AssetTagsManifest*>(object);
}

// In each of these headers the template signature and the text describe the same parameters, so a
// change to one needs the other. The default in kCreateTag goes with the optional argument of the
// createTag script method.
const ConsoleExportHeader<void(const char*)> kCreateTag{"void", "(const char* tagName)", "(\"\")"};
const ConsoleExportHeader<bool(const char*, const char*)> kRenameTag{
    "bool", "(const char* oldTagName, const char* newTagName)", ""};
const ConsoleExportHeader<bool(const char*)> kDeleteTag{"bool", "(const char* tagName)", ""};
const ConsoleExportHeader<bool(const char*)> kIsTag{"bool", "(const char* tagName)", ""};
const ConsoleExportHeader<std::int32_t()> kGetTagCount{"S32", "()", ""};
const ConsoleExportHeader<const char*(std::int32_t)> kGetTag{"const char*", "(S32 tagIndex)", ""};
const ConsoleExportHeader<std::int32_t(const char*)> kGetAssetTagCount{"S32", "(const char* assetId)", ""};
const ConsoleExportHeader<const char*(const char*, std::int32_t)> kGetAssetTag{
    "const char*", "(const char* assetId, S32 tagIndex)", ""};
const ConsoleExportHeader<bool(const char*, const char*)> kTag{
    "bool", "(const char* assetId, const char* tagName)", ""};
const ConsoleExportHeader<bool(const char*, const char*)> kUntag{
    "bool", "(const char* assetId, const char* tagName)", ""};
const ConsoleExportHeader<bool(const char*, const char*)> kHasTag{
    "bool", "(const char* assetId, const char* tagName)", ""};
} // namespace

ConsoleMethod(AssetTagsManifest, createTag, void, 2, 3,
              "Creates an asset tag.\n@param tagName The tag name to create.\n@return No return value.\n",
              Exported, &kCreateTag)
{
    // The name is optional: with argc at 2 there is no argv[2] to read, so a fallback text is
    // passed instead.
    asManifest(object)->createTag(argc > 2 ? argv[2].getText() : "");
}

ConsoleMethod(AssetTagsManifest, renameTag, bool, 4, 4,
              "Renames an existing asset tag.\n@param tagName The tag name to rename.\n@param newTagName The "
              "new tag name to assign.\n@return Whether the asset tag was renamed or not.\n",
              Exported, &kRenameTag)
{
    // argv[0] and argv[1] hold the function name and the object, so a count of 4 means two script
    // arguments, the old name and then the new.
    return asManifest(object)->renameTag(argv[2].getText(), argv[3].getText());
}

ConsoleMethod(AssetTagsManifest, deleteTag, bool, 3, 3,
              "Deletes an asset tag.\n@param tagName The tag name to delete.\n@return Whether the asset tag "
              "was deleted or not.\n",
              Exported, &kDeleteTag)
{
    return asManifest(object)->deleteTag(argv[2].getText());
}

ConsoleMethod(AssetTagsManifest, isTag, bool, 3, 3,
              "Checks whether the specified asset tag exists or not.\n@param tagName The tag name to "
              "check.\n@return Whether the specified asset tag exists or not.\n",
              Exported, &kIsTag)
{
    // Goes through findTag, which gives no warning, so a script can test for a name quietly before
    // using it.
    return asManifest(object)->isTag(argv[2].getText());
}

ConsoleMethod(AssetTagsManifest, getTagCount, std::int32_t, 0, 0,
              "Gets the total asset tag count.\n@return The total asset tag count.\n", Exported,
              &kGetTagCount)
{
    // The count is unsigned inside the class and becomes signed here to match the S32 in the
    // header.
    return static_cast<std::int32_t>(asManifest(object)->getTagCount());
}

ConsoleMethod(AssetTagsManifest, getTag, const char*, 3, 3,
              "Gets the asset tag at the specified index.\n@param tagIndex The asset tag index.This must be "
              "0 to the asset tag count less one.\n@return The asset tag at the specified index or NULL if "
              "invalid.\n",
              Exported, &kGetTag)
{
    // A negative index arrives in getTag unchanged and is refused there by the unsigned
    // comparison.
    return asManifest(object)->getTag(consoleValueToInt(argv[2]));
}

ConsoleMethod(
    AssetTagsManifest, getAssetTagCount, std::int32_t, 3, 3,
    "Gets the asset tag count on the specified asset Id.\n@param assetId The asset Id to count tags "
    "on.\n@return The asset tag count on the specified asset Id.\n",
    Exported, &kGetAssetTagCount)
{
    return static_cast<std::int32_t>(asManifest(object)->getAssetTagCount(argv[2].getText()));
}

ConsoleMethod(
    AssetTagsManifest, getAssetTag, const char*, 4, 4,
    "Gets the asset tag on the specified asset Id at the specified index.\n@param assetId The asset "
    "Id to count tags on.\n@param tagIndex The asset tag index.This must be 0 to the asset tag "
    "count less one.\n@return The asset tag on the specified asset Id at the specified index or "
    "NULL if invalid.\n",
    Exported, &kGetAssetTag)
{
    return asManifest(object)->getAssetTag(argv[2].getText(), consoleValueToInt(argv[3]));
}

ConsoleMethod(AssetTagsManifest, tag, bool, 4, 4,
              "Tags the asset Id with the specified asset tag.\n@param assetId The asset Id to tag.\n@param "
              "tagName The tag name to assign.\n@return Whether the tag operation was successful or not.\n",
              Exported, &kTag)
{
    // False covers both an unknown tag and an undeclared asset, and the warning tells them apart.
    // An asset that already has the tag gives true.
    return asManifest(object)->tag(argv[2].getText(), argv[3].getText());
}

ConsoleMethod(AssetTagsManifest, untag, bool, 4, 4,
              "Un-tags the asset Id from the specified asset tag.\n@param assetId The asset Id to un - "
              "tag.\n@param tagName The tag name to un - assign.\n@return Whether the un - tag operation "
              "was successful or not.\n",
              Exported, &kUntag)
{
    return asManifest(object)->untag(argv[2].getText(), argv[3].getText());
}

ConsoleMethod(AssetTagsManifest, hasTag, bool, 4, 4,
              "Checks whether the asset Id is tagged with the specified asset tag.\n@param assetId The asset "
              "Id to check.\n@param tagName The tag name to check.\n@return Whether the asset Id is tagged "
              "with the specified asset tag or not.\n",
              Exported, &kHasTag)
{
    return asManifest(object)->hasTag(argv[2].getText(), argv[3].getText());
}

ENGINE_EXPORT_CREATE(AssetTagsManifest);
ENGINE_EXPORT_STATIC_GET_TYPE(AssetTagsManifest);

// The reference type is registered just ahead of the class record, so its id
// precedes the class's.
namespace
{
// The order of these two definitions is the order in which they are constructed, so the reference
// type must stay above the class record.
SimObjectRefConsoleBaseType<AssetTagsManifest> gTypeAssetTagsManifestRef(&gTypeAssetTagsManifestRefId,
                                                                         "TypeAssetTagsManifestRef");
}
ConcreteClassRep<AssetTagsManifest> AssetTagsManifest::sClassRep("AssetTagsManifest", "TypeAssetTagsManifest",
                                                                 &SimObject::sClassRep);

