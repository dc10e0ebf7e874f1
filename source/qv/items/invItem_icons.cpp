// Item icons: the path of an item's icon in the icon folders, by metal or
// colour variant, and the choice of an existing colour.
#include <memory>

#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"

namespace
{
/// Splits name at its last '.' into base and extension (with the dot);
/// false when there is none.
bool splitIconName(const String& name, String& base, String& extension)
{
    // With several dots only the last one counts: "a.b.png" gives "a.b" and ".png". The outputs
    // are not touched when false is returned.
    const char* text = name.c_str();
    const char* dot = CIO::findLastDot(text);
    if (!dot)
        return false;
    base = String(text, std::uint32_t(dot - text));
    extension = String(dot);
    return true;
}

String cutExtension(const String& path)
{
    const char* text = path.c_str();
    const char* dot = CIO::findLastDot(text);
    return dot ? String(text, std::uint32_t(dot - text)) : path;
}
} // namespace

String CInvItem::getImagePath(bool keepExtension) const
{
    const InvItemInfo* info = getInfo(false);
    const ItemDatabaseQel* database = ItemDatabaseQel::get();
    if (!info || !database)
        return String();
    const String name(info->iconName);
    // Two kinds of item have an icon per metal: those made of metal, and the metal material
    // itself, which is recognised by its id.
    const bool metalVariant =
        getMaterialType() == ItemDatabaseQel::MetalMaterialType ||
        (info->type == ItemType::Material &&
         std::int32_t(id) == database->getMaterialId(ItemDatabaseQel::MetalMaterialType));
    String base;
    String extension;
    const bool hasExtension = splitIconName(name, base, extension);
    // The metal name goes between base and extension, so a name without an extension cannot be
    // turned into a variant and no path is returned.
    if (metalVariant && !hasExtension)
    {
        CIO::warning("%s - extension not found.", "CInvItem::getImagePath");
        return String();
    }
    if (!hasExtension)
        base = name;

    const CConverter* converter = CConverter::get();
    String candidate;
    for (const String& folder : database->getIconFolders())
    {
        if (metalVariant)
        {
            const char* metal = converter ? converter->metalIDToMetalName(properties[PropMetal]) : "";
            candidate = String::format("%s/%s_%s%s", folder.c_str(), base.c_str(), metal ? metal : "",
                                       extension.c_str());
        }
        else if (info->colourVariants)
        {
            // Colour 0 is the plain icon without a suffix. Any other colour becomes a suffix: base
            // "cap", extension ".png" and option name "red" give "cap_red.png".
            if (properties[PropColour] == 0 || !converter)
                candidate = String::format("%s/%s%s", folder.c_str(), base.c_str(), extension.c_str());
            else
                candidate =
                    String::format("%s/%s_%s%s", folder.c_str(), base.c_str(),
                                   converter->getAppearanceOptionString(0, properties[PropColour]).c_str(),
                                   extension.c_str());
        }
        else
            candidate = String::format("%s/%s", folder.c_str(), name.c_str());

        // The file is looked up before the extension is cut, as the shortened path would name no
        // file. The first folder that holds the icon wins.
        const bool exists = Quenor::FS::getMountSystem().isFile(Quenor::Path(candidate));
        if (!keepExtension)
            candidate = cutExtension(candidate);
        if (exists)
            return candidate;
    }
    // When no folder has the icon, the path in the last folder tried is returned, so a result that
    // is not empty does not prove that the file exists.
    return candidate;
}

void CInvItem::useAnyExistingColor()
{
    for (std::int32_t option = 1; option < std::int32_t(PropertyCount); ++option)
    {
        // getImagePath reads the colour from the item itself, so each option is written into the
        // item before its path is built. The first one whose file opens stays set, and an earlier
        // colour is lost.
        properties[PropColour] = option;
        const String path = getImagePath(true);
        std::unique_ptr<FileStream> file(FileStream::createAndOpen(path, Quenor::FS::AccessMode::Read));
        if (file)
            return;
    }
    CIO::warning("%s - couldn't find an icon with appropriate color for %d.", "CInvItem::useAnyExistingColor",
                 std::int32_t(id));
    // Back to the plain icon, so the item does not keep the last option tried.
    properties[PropColour] = 0;
}
