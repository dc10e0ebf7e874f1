// The visitors through which the asset manager reads declaration files and
// referencing files property by property, without making objects.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <strings.h>

#include "assets/assetBase.h"
#include "assets/assetDefinition.h"
#include "assets/assetFieldTypes.h"
#include "assets/assetIdTable.h"
#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "core/strings/stringFunctions.h"
#include "persistence/vrix/vrixParser.h"

/// Whether text has exactly two units at the separator: the form of asset
/// ids (":") and of asset references ("=").
inline bool hasTwoUnits(const char* text, const char* separator)
{
    return countUnits(text ? text : "", separator) == 2;
}

/// Collects the asset a declaration file declares, its dependencies (each
/// once, in order of first appearance) and its loose files (repeats kept).
class VrixAssetDeclaredVisitor : public VrixVisitor
{
public:
    bool needsPropertyChanges() override { return false; }
    bool visitsRootOnly() override { return false; }

    bool visitProperty(VrixParser& parser, VrixPropertyState& state) override
    {
        if (state.isRootProperty() && visitRootProperty(parser, state))
            return true;

        std::string_view target;
        switch (AssetFieldTypes::classifyReference(state.getPropertyValue(), target))
        {
        case AssetFieldTypes::ReferenceKind::Asset:
        {
            const InternedString id = StringTable::get().insertn(target.data(), target.size());
            if (std::find(mDependencies.begin(), mDependencies.end(), id) == mDependencies.end())
                mDependencies.push_back(id);
            break;
        }
        case AssetFieldTypes::ReferenceKind::LooseFile:
            addLooseFile(parser, target);
            break;
        case AssetFieldTypes::ReferenceKind::None:
            break;
        }
        return true;
    }

    void reset()
    {
        mDefinition.reset();
        mDependencies.clear();
        mLooseFiles.clear();
    }

    AssetDefinition mDefinition;
    Vector<InternedString> mDependencies;
    Vector<InternedString> mLooseFiles;

private:
    /// True when the property is one of the asset's own settings.
    bool visitRootProperty(VrixParser& parser, const VrixPropertyState& state)
    {
        const InternedString empty = StringTable::get().getEmptyName();
        if (mDefinition.mAssetType == empty)
        {
            mDefinition.mAssetType = state.getObjectName();
            mDefinition.mAssetFilePath = parser.getParseFilename();
        }
        const char* name = state.getPropertyName().c_str();
        const char* value = state.getPropertyValue();
        if (isName(name, "AssetName"))
            mDefinition.mAssetName = StringTable::get().insert(value);
        else if (isName(name, "AssetDescription"))
            mDefinition.mAssetDescription = StringTable::get().insert(value);
        else if (isName(name, "AssetCategory"))
            mDefinition.mAssetCategory = StringTable::get().insert(value);
        else if (isName(name, "AssetAutoUnload"))
            mDefinition.mAssetAutoUnload = AssetBase::readAssetFlag(value);
        else if (isName(name, "AssetInternal"))
            mDefinition.mAssetInternal = AssetBase::readAssetFlag(value);
        else
            return false;
        return true;
    }

    static bool isName(const char* name, const char* wanted) { return name && strcasecmp(name, wanted) == 0; }

    /// Relative to the declaration file's folder; a path that cannot be
    /// expanded within the path buffers is dropped.
    void addLooseFile(VrixParser& parser, std::string_view target)
    {
        const std::string file = parser.getParseFilename().c_str();
        const std::size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
        const std::string path(target);
        char expanded[1024];
        if (!expandPath(expanded, path.c_str(), folder.empty() ? nullptr : folder.c_str()) &&
            expanded[0] == '\0')
            return;
        mLooseFiles.push_back(StringTable::get().insert(expanded));
    }
};

/// Collects the asset ids a file refers to, each once, as a table of the
/// ids (walked in its hash order, not the order the file gives them).
class VrixAssetReferencedVisitor : public VrixVisitor
{
public:
    bool needsPropertyChanges() override { return false; }
    bool visitsRootOnly() override { return false; }

    bool visitProperty(VrixParser&, VrixPropertyState& state) override
    {
        std::string_view target;
        if (AssetFieldTypes::classifyReference(state.getPropertyValue(), target) ==
            AssetFieldTypes::ReferenceKind::Asset)
        {
            const InternedString id = StringTable::get().insertn(target.data(), target.size());
            (void)mAssetIds.emplace(id.c_str(), "");
        }
        return true;
    }

    /// Each id with the empty text.
    AssetIdTable<const char*, false> mAssetIds;
};

/// Renames the declared asset: replaces the root "AssetName" when it is the
/// old name, and ends the parse either way.
class VrixAssetDeclaredUpdateVisitor : public VrixVisitor
{
public:
    bool needsPropertyChanges() override { return true; }
    bool visitsRootOnly() override { return true; }

    void setAssetIdFrom(const char* assetId) { set(assetId, mAssetIdFrom, mAssetNameFrom, "setAssetIdFrom"); }
    void setAssetIdTo(const char* assetId) { set(assetId, mAssetIdTo, mAssetNameTo, "setAssetIdTo"); }

    bool visitProperty(VrixParser&, VrixPropertyState& state) override
    {
        if (strcasecmp(state.getPropertyName().c_str(), "AssetName") != 0)
            return true;
        if (strcasecmp(state.getPropertyValue(), mAssetNameFrom.c_str()) != 0)
            Con::warnLine(
                "Cannot rename asset Name '%s' to asset Name '%s' as the declared asset Name was %s",
                mAssetNameFrom.c_str(), mAssetNameTo.c_str(), state.getPropertyValue());
        else
            state.updatePropertyValue(mAssetNameTo.c_str());
        return false;
    }

private:
    static void set(const char* assetId, InternedString& id, InternedString& name, const char* setter)
    {
        const InternedString empty = StringTable::get().getEmptyName();
        id = empty;
        name = empty;
        if (!hasTwoUnits(assetId, ":"))
        {
            Con::warnLine("VrixAssetDeclaredUpdateVisitor::%s() - Cannot use asset Id '%s' as it is not the "
                          "correct format.",
                          setter, assetId ? assetId : "");
            return;
        }
        id = StringTable::get().insert(assetId);
        char part[2048];
        name = StringTable::get().insert(getUnit(assetId, 1, ":", part, sizeof(part)));
    }

    InternedString mAssetIdFrom = StringTable::get().getEmptyName();
    InternedString mAssetIdTo = StringTable::get().getEmptyName();
    InternedString mAssetNameFrom = StringTable::get().getEmptyName();
    InternedString mAssetNameTo = StringTable::get().getEmptyName();
};

/// Points every "@asset=" reference to the old id at the new one; an empty
/// new id empties the value.
class VrixAssetReferencedUpdateVisitor : public VrixVisitor
{
public:
    VrixAssetReferencedUpdateVisitor(const char* assetIdFrom, const char* assetIdTo)
        : mAssetIdFrom(StringTable::get().insert(assetIdFrom ? assetIdFrom : "")),
          mAssetIdTo(StringTable::get().insert(assetIdTo ? assetIdTo : ""))
    {
    }

    bool needsPropertyChanges() override { return true; }
    bool visitsRootOnly() override { return false; }

    bool visitProperty(VrixParser&, VrixPropertyState& state) override
    {
        const char* value = state.getPropertyValue();
        if (!hasTwoUnits(value, "="))
            return true;
        char head[2048];
        char tail[2048];
        getUnit(value, 0, "=", head, sizeof(head));
        getUnit(value, 1, "=", tail, sizeof(tail));
        if (strcasecmp(head, "@asset") != 0 || strcasecmp(tail, mAssetIdFrom.c_str()) != 0)
            return true;
        if (*mAssetIdTo.c_str() == '\0')
        {
            state.updatePropertyValue("");
            return true;
        }
        char updated[1024];
        std::snprintf(updated, sizeof(updated), "%s%s%s", "@asset", "=", mAssetIdTo.c_str());
        state.updatePropertyValue(updated);
        return true;
    }

private:
    InternedString mAssetIdFrom;
    InternedString mAssetIdTo;
};
