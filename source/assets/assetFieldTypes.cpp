// The two text asset field types and the recognition of prefixed values.
#include "assets/assetFieldTypes.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/engineTypeInfo.h"

// Stores asset ids and loose file paths as interned text, and tells from a raw property value
// whether it refers to either. One class serves both console types, which differ only in their
// names, prefix and warning. Values are stored as given, with no prefix added or removed here;
// typePrefix merely reports it. classifyReference works apart from the types, on the whole
// prefixed text.
std::int32_t TypeAssetId = -1;
std::int32_t TypeAssetLooseFilePath = -1;

namespace
{
/// An interned text value whose persisted form carries a prefix.
class PrefixedTextType : public ConsoleBaseType
{
public:
    PrefixedTextType(std::int32_t* idVariable, const char* typeName, const char* className,
                     const char* prefix, const char* message)
        : ConsoleBaseType(sizeof(InternedString), idVariable, typeName, &EngineTypes::stringType()),
          mClassName(className), mPrefix(prefix), mMessage(message)
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc != 1)
        {
            Con::warnLine("%s", mMessage);
            return;
        }
        *static_cast<InternedString*>(dest) = StringTable::get().insert(argv[0] ? argv[0] : "");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const InternedString text = *static_cast<const InternedString*>(src);
        return text.isNull() ? "" : text.c_str();
    }
    const char* typeClassName() override { return mClassName; }
    // Starts as the interned empty name, so getData gives "" for a fresh value. deleteNativeValue
    // is the matching release.
    void* newNativeValue() override { return new InternedString(StringTable::get().getEmptyName()); }
    void deleteNativeValue(void* value) override { delete static_cast<InternedString*>(value); }
    InternedString typePrefix() override { return StringTable::get().insert(mPrefix); }

private:
    // These are bare pointers, so the texts must outlive the type object; the string literals
    // passed below do.
    const char* mClassName;
    const char* mPrefix;
    const char* mMessage;
};

// The prefix spelled here must agree with assetPrefix and with the name classifyReference matches,
// or written values would no longer be recognised.
PrefixedTextType gTypeAssetId(&TypeAssetId, "TypeAssetId", "assetIdString",
                              "@asset=", "(TypeAssetId) - Cannot set multiple args to a single asset.");
PrefixedTextType
    gTypeAssetLooseFilePath(&TypeAssetLooseFilePath, "TypeAssetLooseFilePath", "assetLooseFilePath",
                            "@assetFile=",
                            "(TypeAssetLooseFilePath) - Cannot set multiple args to a single asset "
                            "loose-file.");
} // namespace

namespace AssetFieldTypes
{
InternedString assetPrefix()
{
    return StringTable::get().insert("@asset=");
}

InternedString assetFilePrefix()
{
    return StringTable::get().insert("@assetFile=");
}

InternedString assetReferenceName()
{
    return StringTable::get().insert("@asset");
}

InternedString assetFileReferenceName()
{
    return StringTable::get().insert("@assetFile");
}

void warnMultipleAssetPointerArgs()
{
    Con::warnLine("(TypeTextureAssetPtr) - Cannot set multiple args to a single asset.");
}

// target views into value, so it is valid only as long as that text. It can be set even when the
// result is None: "colour=red" leaves "red" in it.
ReferenceKind classifyReference(const char* value, std::string_view& target)
{
    constexpr std::size_t MaxPartLength = 2047;
    if (!value)
        return ReferenceKind::None;
    const std::string_view text(value);
    // Units at "=": the separators, plus one unless the text ends in one.
    std::size_t units = 0;
    // "@asset=M:A" has 1 separator and a tail, so 2 units. "@asset=" gives 1 and "a=b=c" gives 3,
    // and both are refused. "@asset=M:A=" gives 2 and passes with target "M:A".
    for (const char c : text)
        units += c == '=' ? 1 : 0;
    if (!text.empty() && text.back() != '=')
        ++units;
    if (units != 2)
        return ReferenceKind::None;
    const std::size_t equals = text.find('=');
    const std::string_view head = text.substr(0, std::min(equals, MaxPartLength));
    std::string_view rest = text.substr(equals + 1);
    rest = rest.substr(0, std::min(rest.find('='), MaxPartLength));
    // "@asset==" reaches this point with 2 units but an empty second part.
    if (rest.empty())
        return ReferenceKind::None;
    target = rest;
    // The lengths must be equal because strncasecmp over the head's length alone would also accept
    // "@as" or an empty head.
    const auto matches = [head](const char* name)
    { return head.size() == std::strlen(name) && strncasecmp(head.data(), name, head.size()) == 0; };
    if (matches("@asset"))
        return ReferenceKind::Asset;
    if (matches("@assetFile"))
        return ReferenceKind::LooseFile;
    return ReferenceKind::None;
}
} // namespace AssetFieldTypes
