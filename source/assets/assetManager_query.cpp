// AssetManager: the find operations that fill asset queries, the property
// lookups of the script interface and the catalogue dump.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "assets/assetBase.h"
#include "assets/assetManager.h"
#include "assets/assetQuery.h"
#include "assets/internedText.h"
#include "assets/vrixAssetVisitors.h"
#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "module/moduleDefinition.h"

namespace
{
bool contains(const Vector<InternedString>& list, InternedString id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}
} // namespace

// Shared by most of the find methods, in two modes. As a source, the query's present results are
// filtered in place and the number kept is returned: A, B, C with a test that only B passes leaves
// B and returns 1. Otherwise matches are appended and only the new ones counted: two old results
// and three matches give five, and 3 is returned. The query must not be null.
template <class Test>
std::int32_t AssetManager::findMatching(AssetQuery* query, bool asSource, Test test, bool dropRepeats) const
{
    Vector<InternedString>& results = query->results();
    if (asSource)
    {
        // Built apart from results, which is still being walked. Ids that are no longer declared
        // drop out here, whatever the test.
        Vector<InternedString> kept;
        for (const InternedString id : results)
            if (const AssetDefinition* definition = lookupDefinition(id.c_str()))
                if (test(*definition) && !(dropRepeats && contains(kept, definition->mAssetId)))
                    kept.push_back(definition->mAssetId);
        results = kept;
        return static_cast<std::int32_t>(kept.size());
    }
    // Existing results are neither cleared nor compared, so running the same search twice on one
    // query lists its matches twice. dropRepeats has no effect in this mode.
    std::int32_t added = 0;
    for (const InternedString id : declaredAssetIds())
    {
        const AssetDefinition* definition = lookupDefinition(id.c_str());
        if (definition && test(*definition))
        {
            results.push_back(definition->mAssetId);
            ++added;
        }
    }
    return added;
}

std::int32_t AssetManager::findAllAssets(AssetQuery* query, bool ignoreInternal, bool ignorePrivate) const
{
    // Each flag only takes assets away; with both false, all declared assets are added.
    return findMatching(query, false,
                        [&](const AssetDefinition& definition) {
                            return !(ignoreInternal && definition.mAssetInternal) &&
                                   !(ignorePrivate && definition.mAssetPrivate);
                        });
}

std::int32_t AssetManager::findAssetName(AssetQuery* query, const char* assetName, bool partialName) const
{
    // A null name is treated as empty text. In a partial search that has length 0 and so matches
    // all declared assets.
    const char* name = assetName ? assetName : "";
    if (!partialName)
    {
        const InternedString interned = internText(name);
        return findMatching(query, false,
                            [&](const AssetDefinition& definition)
                            { return definition.mAssetName == interned; });
    }
    const std::size_t length = std::strlen(name);
    // Partial means a prefix, with letter case ignored: "pla" finds "Player" but not "Display".
    return findMatching(query, false,
                        [&](const AssetDefinition& definition)
                        {
                            const char* candidate = definition.mAssetName.c_str();
                            return std::strlen(candidate) >= length &&
                                   strncasecmp(candidate, name, length) == 0;
                        });
}

std::int32_t AssetManager::findAssetCategory(AssetQuery* query, const char* category, bool asSource) const
{
    const InternedString interned = internText(category);
    return findMatching(query, asSource,
                        [&](const AssetDefinition& definition)
                        { return definition.mAssetCategory == interned; });
}

std::int32_t AssetManager::findAssetAutoUnload(AssetQuery* query, bool autoUnload, bool asSource) const
{
    return findMatching(query, asSource,
                        [&](const AssetDefinition& definition)
                        { return definition.mAssetAutoUnload == autoUnload; });
}

std::int32_t AssetManager::findAssetInternal(AssetQuery* query, bool internal, bool asSource) const
{
    return findMatching(query, asSource,
                        [&](const AssetDefinition& definition)
                        { return definition.mAssetInternal == internal; });
}

std::int32_t AssetManager::findAssetPrivate(AssetQuery* query, bool internal, bool asSource) const
{
    return findAssetInternal(query, internal, asSource);
}

std::int32_t AssetManager::findAssetType(AssetQuery* query, const char* assetType, bool asSource) const
{
    const InternedString interned = internText(assetType);
    return findMatching(query, asSource,
                        [&](const AssetDefinition& definition) { return definition.mAssetType == interned; });
}

std::int32_t AssetManager::findAssetDependsOn(AssetQuery* query, const char* assetId) const
{
    std::int32_t added = 0;
    // Ids are added as they are recorded, without checking that they are declared or already in
    // the results.
    for (const InternedString dependency : dependenciesOf(assetId ? assetId : ""))
    {
        query->results().push_back(dependency);
        ++added;
    }
    return added;
}

std::int32_t AssetManager::findAssetIsDependedOn(AssetQuery* query, const char* assetId) const
{
    std::int32_t added = 0;
    // The reverse of findAssetDependsOn: the key is the asset depended on and the value is the
    // dependant. Only direct dependants are added, not those further up the chain.
    const auto [first, last] = mAssetIsDependedOn.equal_range(internText(assetId).c_str());
    for (auto walk = first; walk != last; ++walk)
    {
        query->results().push_back(walk->second);
        ++added;
    }
    return added;
}

std::int32_t AssetManager::findInvalidAssetReferences(AssetQuery* query) const
{
    std::int32_t added = 0;
    // Adds one result for each entry whose id is not declared, with no check for repeats, so the
    // count is of entries rather than of distinct ids.
    for (const auto& [id, file] : mReferencedAssets)
        if (!lookupDefinition(id))
        {
            query->results().push_back(internText(id));
            ++added;
        }
    return added;
}

std::int32_t AssetManager::findTaggedAssets(AssetQuery* query, const char* tagNames, bool asSource) const
{
    const AssetTagsManifest* manifest = getAssetTags();
    if (!manifest)
    {
        Con::warnLine("Asset Manager: Cannot find tagged assets as no asset tag manifest is present.");
        return 0;
    }
    const char* names = tagNames ? tagNames : "";
    const char* separators = " ,\t\n";
    // These point into the loaded manifest, so they are good only while it stays loaded and its
    // tags are not changed; they are not kept beyond this call.
    std::vector<const AssetTagsManifest::AssetTag*> tags;
    const std::uint32_t count = countUnits(names, separators);
    for (std::uint32_t index = 0; index < count; ++index)
    {
        char unit[2048];
        getUnit(names, index, separators, unit, sizeof(unit));
        // An unknown tag is skipped with a warning and the search continues with the rest. Only
        // when none is left does the method give up, returning 0 with the query untouched.
        if (const AssetTagsManifest::AssetTag* tag = manifest->findTag(unit))
            tags.push_back(tag);
        else
            Con::warnLine(
                "AssetTagsManifest: Asset Manager: Cannot find tagged assets of '%s' as it does not "
                "exist.  Ignoring tag.",
                unit);
    }
    if (tags.empty())
    {
        Con::warnLine("AssetTagsManifest: Asset Manager: No specified tagged assets found in '%s'.", names);
        return 0;
    }
    // An asset needs only one of the tags to stay. Repeats are dropped in this mode too, so both
    // modes avoid adding an id twice.
    if (asSource)
        return findMatching(
            query, true,
            [&](const AssetDefinition& definition)
            {
                return std::any_of(tags.begin(), tags.end(),
                                   [&](const AssetTagsManifest::AssetTag* tag)
                                   { return tag->containsAsset(definition.mAssetId); });
            },
            true);
    std::int32_t added = 0;
    for (const AssetTagsManifest::AssetTag* tag : tags)
        for (const InternedString id : tag->mAssets)
            if (!contains(query->results(), id))
            {
                // Compared with everything already in the query, not just with this search. For
                // tags holding A, B and B, C, an empty query gains A, B, C and returns 3; one that
                // already held A gains B, C and returns 2. The ids come straight from the tags,
                // without a check that they are declared.
                query->results().push_back(id);
                ++added;
            }
    return added;
}

std::int32_t AssetManager::findAssetLooseFile(AssetQuery* query, const char* looseFile, bool asSource) const
{
    char expanded[1024];
    if (!expandPath(expanded, looseFile ? looseFile : ""))
        expanded[0] = '\0';
    // The path is expanded first and then compared whole with the entries of mLooseFiles, so part
    // of a path or a bare file name does not match a longer entry.
    const InternedString path = internText(expanded);
    return findMatching(query, asSource,
                        [&](const AssetDefinition& definition)
                        { return contains(definition.mLooseFiles, path); });
}

bool AssetManager::isReferencedAsset(const char* assetId) const
{
    const InternedString id = internText(assetId);
    if (!hasTwoUnits(id.c_str(), ":"))
    {
        Con::warnLine(
            "Asset Manager: Cannot check if asset Id '%s' is referenced as it is not the correct format.",
            id.c_str());
        return false;
    }
    // Looks only at recorded references, so the result can be true for an id that is not declared;
    // findInvalidAssetReferences collects those.
    return mReferencedAssets.count(id.c_str()) != 0;
}

String AssetManager::getAssetPath(const char* assetId) const
{
    const AssetDefinition* definition = lookupDefinition(assetId);
    if (!definition)
    {
        Con::warnLine("Asset Manager: Cannot find asset Id '%s'.", assetId ? assetId : "");
        return String();
    }
    // Built in a String so that a folder of any length comes back whole.
    const char* path = definition->mAssetFilePath.c_str();
    // Everything before the last slash is the folder, returned without a trailing slash:
    // "art/ship/hull.png" gives "art/ship". A path with no slash gives an empty String, the same
    // as an undeclared asset but without the warning.
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return String();
    return String(internText(std::string(path, static_cast<std::size_t>(slash - path)).c_str()).c_str());
}

String AssetManager::getAssetModule(const char* assetId) const
{
    const AssetDefinition* definition = lookupDefinition(assetId);
    if (!definition)
    {
        Con::warnLine("Asset Manager: Cannot find asset Id '%s'.", assetId ? assetId : "");
        return String();
    }
    // No module is reported for a private asset, even if one is set. The empty result comes
    // without a warning, unlike that for an undeclared id.
    if (definition->mAssetPrivate || !definition->mModuleDefinition)
        return String();
    return String(definition->mModuleDefinition->getIdString());
}

void AssetManager::dumpDeclaredAssets() const
{
    std::vector<const AssetDefinition*> definitions;
    for (const auto& [id, definition] : mDeclaredAssets)
        definitions.push_back(definition);
    // The most often loaded assets come first. Being stable, the sort keeps assets with equal
    // counts in the order in which the map delivered them.
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const AssetDefinition* a, const AssetDefinition* b)
                     { return a->mLoadedCount > b->mLoadedCount; });
    printSeparator();
    Con::printLine("Asset Manager: %d declared asset(s) dump as follows:",
                   static_cast<std::int32_t>(definitions.size()));
    Con::printLine("%s", "");
    for (const AssetDefinition* definition : definitions)
    {
        const ModuleDefinition* module = definition->mModuleDefinition;
        // The casts matter because %d takes an int from a variable argument list, where a wider
        // type would be misread. An unloaded asset has no object to ask and shows a RefCount of 0;
        // one without a module shows an empty name and version 0.
        Con::printLine("AssetId:'%s', RefCount:%d, LoadCount:%d, UnloadCount:%d, AutoUnload:%d, Loaded:%d, "
                       "Internal:%d, Private: %d, Type:'%s', Module/Version:'%s'/'%d', File:'%s'",
                       definition->mAssetId.c_str(),
                       static_cast<std::int32_t>(
                           definition->mAssetObject ? definition->mAssetObject->getAcquireCount() : 0),
                       static_cast<std::int32_t>(definition->mLoadedCount),
                       static_cast<std::int32_t>(definition->mUnloadedCount),
                       definition->mAssetAutoUnload ? 1 : 0, definition->mAssetObject ? 1 : 0,
                       definition->mAssetInternal ? 1 : 0, definition->mAssetPrivate ? 1 : 0,
                       definition->mAssetType.c_str(), module ? module->getModuleId().c_str() : "",
                       static_cast<std::int32_t>(module ? module->getVersionId() : 0),
                       definition->mAssetFilePath.c_str());
    }
    printSeparator();
    Con::printLine("%s", "");
}
