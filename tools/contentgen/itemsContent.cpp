// The items file: one record of every item kind the game knows, exactly as
// the item database reads it (record size, count, then the packed records).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sstream>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "qv/items/itemDatabaseQel.h"

namespace contentgen
{
// The column names are the keys by which itemRecord and checkItems ask a row for its cells, so a
// column renamed here must be renamed there too. The text limits come from the sizes of the
// record's own fields, so they follow when a field is resized.
std::vector<Column> itemColumns()
{
    return {
        int32Column("id", false),
        textColumn("icon", sizeof(InvItemInfo::iconName), false),
        // Type 15, rations, is known to the healing screen alone.
        rangeColumn("type", 0, ItemType::LastKnown + 1, false),
        textColumn("special", sizeof(InvItemInfo::specialAttackName)),
        int32Column("speed"),
        realColumn("weight"),
        textColumn("meshKind", 2),
        textColumn("mesh", sizeof(InvItemInfo::meshName)),
        int32Column("gender", true, "-1"),
        rangeColumn("undroppable", 0, 1),
        rangeColumn("loot", 0, 1, true, "1"),
        rangeColumn("spare", 0, 1),
        int16Column("class"),
        uint16Column("damageMin"),
        uint16Column("damageMax"),
        uint16Column("fastMin"),
        uint16Column("fastMax"),
        uint16Column("powerMin"),
        uint16Column("powerMax"),
        uint16Column("reload"),
        int16Column("range"),
        int32Column("magazine"),
        int32Column("thc"),
        textColumn("projectile", sizeof(InvItemInfo::projectileName)),
        rangeColumn("flags", 0, 255),
        rangeColumn("attacks", 0, 0xFFFFFFFFll),
        int16Column("reduction"),
        int16Column("armourAp"),
        int16Column("penalty"),
        int16Column("vsCritical"),
        int32Column("shieldVsRanged"),
        int32Column("hardness"),
        rangeColumn("alchemyKind", 0, 6),
        int16Column("ammoKind"),
        textColumn("alchemyText", sizeof(InvItemInfo::alchemyText)),
        // The script the item's menu runs for it (its interact entry).
        textColumn("script", sizeof(InvItemInfo::secondText)),
        // What the item is made of: material item ids with their shares in
        // per cent ("1400:70 1401:30"), at most four.
        textColumn("materials", 64),
        rangeColumn("decomposable", 0, 1),
        rangeColumn("schematic", 0, 1),
        rangeColumn("colours", 0, 1),
        // The techniques a bench may give it: a bit per item property.
        rangeColumn("techniques", 0, 0xFFFFFFFFll),
    };
}

// Reads the words in order and keeps that order. An empty text succeeds with no materials. On
// failure the list still holds the pairs before the bad word, so a caller that goes on must expect
// a partial list.
bool parseItemMaterials(const std::string& text, std::vector<ItemMaterial>& materials)
{
    materials.clear();
    std::istringstream words(text);
    std::int32_t total = 0;
    for (std::string word; words >> word;)
    {
        const std::size_t colon = word.find(':');
        // These tests come before the conversions because std::stol and std::stoi throw on text
        // without a number or on one too large. One colon with digits on both sides is required,
        // so a sign is refused too. At most nine digits before it keep the id within 32 bits, and
        // at most three after it keep the share within 16.
        if (colon == std::string::npos || colon == 0 || colon + 1 == word.size() ||
            word.find_first_not_of("0123456789:") != std::string::npos ||
            word.find(':', colon + 1) != std::string::npos || colon > 9 || word.size() - colon - 1 > 3)
            return false;
        ItemMaterial material{std::int32_t(std::stol(word.substr(0, colon))),
                              std::int16_t(std::stoi(word.substr(colon + 1)))};
        total += material.share;
        // The sum is tested after every pair: "1400:70 1401:40" fails at its second word with 110.
        // A sum below 100 is accepted. The count is tested before the pair is added, so a full
        // list refuses one more.
        if (material.share < 1 || total > 100 || materials.size() == std::size_t(InvItemInfo::MaterialSlots))
            return false;
        materials.push_back(material);
    }
    return true;
}

// Compares the cells as text. The first row with a key passes and every later one is reported at
// its own line, so a key used three times gives two reports.
void checkUniqueKey(const RecipeTable& table, const std::string& column, RecipeErrors& errors)
{
    std::set<std::string> seen;
    for (const RecipeRow& row : table.rows)
        if (!seen.insert(row.text(column)).second)
            errors.report(table.file, row.line, column + " " + row.text(column) + " is used twice");
}

// Besides checking, this fills recipes.itemIds, which checkItemLists looks items up in, so it has
// to run before that check.
void checkItems(Recipes& recipes, RecipeErrors& errors)
{
    checkUniqueKey(recipes.items, "id", errors);
    for (const RecipeRow& row : recipes.items.rows)
    {
        recipes.itemIds.insert(row.integer("id"));
        const std::string& icon = row.text("icon");
        // The slash test keeps the icon a bare file name without a folder.
        if (!isGameFileName(icon, ".png") || icon.find('/') != std::string::npos)
            errors.report(recipes.items.file, row.line, "icon \"" + icon + "\" is not a plain .png name");
    }
    // A second pass, because a material may name an item whose row comes later; all ids must be
    // collected first.
    for (const RecipeRow& row : recipes.items.rows)
    {
        std::vector<ItemMaterial> materials;
        if (!parseItemMaterials(row.text("materials"), materials))
            errors.report(recipes.items.file, row.line,
                          "materials \"" + row.text("materials") +
                              "\" are not up to four id:share pairs of shares 1 to 100 in all");
        // After a failed parse this still looks up the pairs read before the bad word, so one row
        // can give both kinds of report.
        for (const ItemMaterial& material : materials)
            if (!recipes.itemIds.count(material.id))
                errors.report(recipes.items.file, row.line,
                              "material " + std::to_string(material.id) + " is no item of the recipe");
    }
}

namespace
{
// Fills the whole field: a text too long is cut to size - 1 bytes, so the last byte stays zero,
// and a field of 8 takes 7 characters. The size must be at least 1, or size - 1 would wrap round.
void copyText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The casts narrow without checking, so the limits set in itemColumns are what must keep each
// value within its field.
InvItemInfo itemRecord(const RecipeRow& row)
{
    InvItemInfo info;
    // makeItems writes the struct's raw bytes, so every byte needs a defined value, including
    // those of members that no column sets.
    std::memset(&info, 0, sizeof(info));
    info.id = std::int32_t(row.integer("id"));
    copyText(info.iconName, sizeof(info.iconName), row.text("icon"));
    copyText(info.specialAttackName, sizeof(info.specialAttackName), row.text("special"));
    info.weaponSpeed = std::int32_t(row.integer("speed"));
    info.weight = row.real("weight");
    // Only the first character is stored; an empty cell gives 0.
    info.meshKind = row.text("meshKind").empty() ? 0 : row.text("meshKind")[0];
    copyText(info.meshName, sizeof(info.meshName), row.text("mesh"));
    info.type = std::int16_t(row.integer("type"));
    info.genderRestriction = std::int32_t(row.integer("gender"));
    info.cannotBeDropped = std::uint8_t(row.integer("undroppable"));
    info.listedInLoot = std::uint8_t(row.integer("loot"));
    info.allowsSpareSlots = std::uint8_t(row.integer("spare"));
    info.weaponClass = std::int16_t(row.integer("class"));
    // The numbered pairs do not follow the order of the columns: the plain damage goes to pair 2,
    // the fast to pair 1 and the power to pair 3.
    info.damageMin2 = std::uint16_t(row.integer("damageMin"));
    info.damageMax2 = std::uint16_t(row.integer("damageMax"));
    info.damageMin1 = std::uint16_t(row.integer("fastMin"));
    info.damageMax1 = std::uint16_t(row.integer("fastMax"));
    info.damageMin3 = std::uint16_t(row.integer("powerMin"));
    info.damageMax3 = std::uint16_t(row.integer("powerMax"));
    info.reloadApCost = std::uint16_t(row.integer("reload"));
    info.range = std::int16_t(row.integer("range"));
    info.magazineCapacity = std::int32_t(row.integer("magazine"));
    info.thcMod = std::int32_t(row.integer("thc"));
    copyText(info.projectileName, sizeof(info.projectileName), row.text("projectile"));
    info.flags = std::uint32_t(row.integer("flags"));
    info.allowedAttacks = std::uint64_t(row.integer("attacks"));
    info.damageReduction = std::int16_t(row.integer("reduction"));
    info.armourApModifier = std::int16_t(row.integer("armourAp"));
    info.armourPenalty = std::int16_t(row.integer("penalty"));
    info.vsCritical = std::int16_t(row.integer("vsCritical"));
    info.shieldVsRanged = std::int32_t(row.integer("shieldVsRanged"));
    info.armourHardness = std::int32_t(row.integer("hardness"));
    info.alchemyKind = std::int16_t(row.integer("alchemyKind"));
    info.ammoKind = std::int16_t(row.integer("ammoKind"));
    copyText(info.alchemyText, sizeof(info.alchemyText), row.text("alchemyText"));
    copyText(info.secondText, sizeof(info.secondText), row.text("script"));
    info.decomposable = std::uint8_t(row.integer("decomposable"));
    info.isSchematic = std::uint8_t(row.integer("schematic"));
    info.colourVariants = std::uint8_t(row.integer("colours"));
    // The mask uses all 32 bits, so it passes through the unsigned type to keep its pattern:
    // 4294967295 is stored as -1.
    info.techniques = std::int32_t(std::uint32_t(row.integer("techniques")));
    // The slots past the item's materials hold none (-1) at no share.
    std::vector<ItemMaterial> materials;
    (void)parseItemMaterials(row.text("materials"), materials);
    // Runs over all slots, not just the used ones: "1400:70 1401:30" gives the ids 1400, 1401, -1,
    // -1 and the shares 70, 30, 0, 0.
    for (std::int32_t slot = 0; slot < InvItemInfo::MaterialSlots; ++slot)
    {
        const bool used = std::size_t(slot) < materials.size();
        const std::int32_t id = used ? materials[std::size_t(slot)].id : -1;
        const std::int16_t share = used ? materials[std::size_t(slot)].share : std::int16_t(0);
        // Copying bytes to the slot's offset works at any alignment, which a pointer to the packed
        // record's array could not promise.
        std::memcpy(reinterpret_cast<char*>(&info) + offsetof(InvItemInfo, materials) +
                        slot * sizeof(std::int32_t),
                    &id, sizeof(id));
        std::memcpy(reinterpret_cast<char*>(&info) + offsetof(InvItemInfo, materialShares) +
                        slot * sizeof(std::int16_t),
                    &share, sizeof(share));
    }
    return info;
}
} // namespace

// Records follow the order of the recipe's rows. The file is added only when every write
// succeeded; otherwise the failure is reported and nothing is added.
void makeItems(const Recipes& recipes, ContentOutput& out)
{
    MemStream stream(ItemDatabaseQel::RecordSize * 16);
    // The header states the size of one record, so the bytes written per row below must match it
    // exactly.
    bool ok =
        stream.write(ItemDatabaseQel::RecordSize) && stream.write(std::uint32_t(recipes.items.rows.size()));
    for (const RecipeRow& row : recipes.items.rows)
    {
        const InvItemInfo info = itemRecord(row);
        // Once a write has failed, ok stays false and the remaining rows are no longer written.
        ok = ok && stream.write(std::uint32_t(sizeof(info)), &info);
    }
    if (!ok)
    {
        out.fail("cannot make the items file");
        return;
    }
    out.add(ItemDatabaseQel::MainFile, stream);
}
} // namespace contentgen
