// The asset field types: console types whose values name assets ("TypeAssetId",
// asset pointer types) or files that belong to an asset
// ("TypeAssetLooseFilePath"). Each carries a value prefix that persistence
// writes before a non-empty value and strips again on reading, so that the
// asset manager can find references in any file without knowing its classes.
//
// Contract: the types check nothing about the form of a value; a set with
// other than one argument prints the type's warning and keeps the value.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/engine/dynamicTypes.h"
#include "core/strings/stringTable.h"

extern std::int32_t TypeAssetId;
extern std::int32_t TypeAssetLooseFilePath;

namespace AssetFieldTypes
{
/// "@asset=" and "@assetFile=", interned.
InternedString assetPrefix();
InternedString assetFilePrefix();
/// The prefixes without their "=", as the scans compare them.
InternedString assetReferenceName();
InternedString assetFileReferenceName();

enum class ReferenceKind
{
    None,
    Asset,
    LooseFile,
};

/// Whether a property value names an asset or a loose file: it must split at
/// "=" into exactly two parts whose first is "@asset" or "@assetFile"
/// (without case); target is then the second part, cut to 2,047 characters.
ReferenceKind classifyReference(const char* value, std::string_view& target);
} // namespace AssetFieldTypes

/// The value of an asset pointer field: which asset it points at. Holding
/// the asset itself is left to whoever acquires it through the manager.
class AssetPtrBase
{
public:
    AssetPtrBase() : mAssetId(StringTable::get().getEmptyName()) {}
    virtual ~AssetPtrBase() = default;
    virtual void setAssetId(const char* assetId)
    {
        mAssetId = StringTable::get().insert(assetId ? assetId : "");
    }
    virtual InternedString getAssetId() const { return mAssetId; }

private:
    InternedString mAssetId;
};

template <class T>
class AssetPtr : public AssetPtrBase
{
};

/// The console type of an asset pointer to class T.
template <class T>
class AssetPtrConsoleType : public ConsoleBaseType
{
public:
    AssetPtrConsoleType(std::int32_t* idVariable, const char* typeName, const char* className)
        : ConsoleBaseType(sizeof(AssetPtr<T>), idVariable, typeName, T::staticGetType()),
          mClassName(className)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override;
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const auto* pointer = dynamic_cast<const AssetPtr<T>*>(static_cast<const AssetPtrBase*>(src));
        return pointer ? pointer->getAssetId().c_str() : "";
    }
    const char* typeClassName() override { return mClassName; }
    void* newNativeValue() override { return static_cast<AssetPtrBase*>(new AssetPtr<T>); }
    void deleteNativeValue(void* value) override { delete static_cast<AssetPtrBase*>(value); }
    InternedString typePrefix() override { return AssetFieldTypes::assetPrefix(); }

private:
    const char* mClassName;
};

namespace AssetFieldTypes
{
void warnMultipleAssetPointerArgs();
}

template <class T>
void AssetPtrConsoleType<T>::setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*,
                                     std::uint32_t)
{
    if (argc != 1)
    {
        AssetFieldTypes::warnMultipleAssetPointerArgs();
        return;
    }
    if (auto* pointer = dynamic_cast<AssetPtr<T>*>(static_cast<AssetPtrBase*>(dest)))
        pointer->setAssetId(argv[0]);
}
