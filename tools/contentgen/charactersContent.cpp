// The character database: the game's pre-made characters, each written by
// the character's own record writer behind a header and an index of ids and
// record offsets.
#include <memory>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "qv/character/character.h"

namespace contentgen
{
namespace
{
// The order matters: a name's position is the index makeCharacters passes to getStatEntry, and the
// name itself is the recipe column read for it.
const char* const kStatNames[CCharacter::StatCount] = {"str", "dex", "con", "per", "int", "cha"};
// The appearance block's words the recipe names, by index.
const char* const kBodyNames[] = {"gender",     "skin",  "face",        "hair",
                                  "hairColour", "beard", "beardColour", "decor"};
// Bounds the slot before makeCharacters uses it as an index into the equipment; the error text in
// parseItemWords spells the range out as 0..9 by itself.
constexpr std::int32_t kEquipmentSlots = 10;

// One parsed word of either list. For equipment slotOrCount holds the slot, for the inventory it
// holds the count.
struct ItemWord
{
    std::int64_t slotOrCount = 0;
    std::int64_t id = 0;
};

/// "slot:id" (equipment) or "id*count" (inventory) words; false with the
/// reason.
bool parseItemWords(const std::string& cell, char separator, bool slotFirst, std::vector<ItemWord>& out,
                    std::string& reason)
{
    for (const std::string& word : splitWords(cell))
    {
        const std::size_t at = word.find(separator);
        ItemWord item;
        std::int64_t first = 0;
        // Stays 1 when an inventory word has no separator, so "1200" means one piece of item 1200.
        std::int64_t second = 1;
        bool good = false;
        if (at == std::string::npos)
            good = !slotFirst && parseInteger(word, 0, INT32_MAX, first);
        else
            good = parseInteger(word.substr(0, at), 0, INT32_MAX, first) &&
                   parseInteger(word.substr(at + 1), 0, INT32_MAX, second);
        // A word can parse and still be refused: "10:1200" names a slot past the last one, and
        // "1200*0" asks for no items at all.
        if (!good || (slotFirst && first >= kEquipmentSlots) || (!slotFirst && second < 1))
        {
            reason = "\"" + word + "\" is not " +
                     (slotFirst ? "slot:item with a slot 0..9" : "item or item*count");
            // Stops at the first bad word; the words before it are already in out, so a caller
            // must not use the list after false.
            return false;
        }
        // The two forms put the id on opposite sides: "3:1200" becomes id 1200 in slot 3, "1200*5"
        // becomes id 1200 with count 5.
        item.id = slotFirst ? second : first;
        item.slotOrCount = slotFirst ? first : second;
        out.push_back(item);
    }
    return true;
}

// Shared by the check and the maker, so both read the cells alike. A bad equipment cell ends it
// before the inventory is parsed, so one call gives one reason.
bool characterItems(const RecipeRow& row, std::vector<ItemWord>& equipment, std::vector<ItemWord>& inventory,
                    std::string& reason)
{
    return parseItemWords(row.text("equipment"), ':', true, equipment, reason) &&
           parseItemWords(row.text("inventory"), '*', false, inventory, reason);
}
} // namespace

std::vector<Column> characterColumns()
{
    std::vector<Column> columns = {
        int32Column("id", false),
        textColumn("name", CCharacterCommon::NameSize, false),
        textColumn("portrait", CCharacterCommon::NameSize),
        int32Column("creature"),
        int32Column("hp", true, "10"),
        int32Column("hpMod"),
        int32Column("hpRegen"),
        int32Column("ap", true, "10"),
        int32Column("apMod"),
        int32Column("sp"),
        Column{"skills", Column::Text, 0, 200, true, ""},
        Column{"equipment", Column::Text, 0, 400, true, ""},
        Column{"inventory", Column::Text, 0, 400, true, ""},
    };
    // These columns come from the same arrays makeCharacters reads the row by, so a name added to
    // one of them gets its column here too.
    for (const char* name : kBodyNames)
        columns.push_back(int32Column(name));
    for (const char* name : kStatNames)
        columns.push_back(int32Column(name, true, "5"));
    return columns;
}

// Looks items up in recipes.itemIds, so readRecipes has to deal with the items recipe first.
// Errors are collected rather than ending the check, so one run can show several.
void checkCharacters(const Recipes& recipes, RecipeErrors& errors)
{
    const RecipeTable& table = recipes.characters;
    checkUniqueKey(table, "id", errors);
    for (const RecipeRow& row : table.rows)
    {
        const std::vector<std::string> skills = splitWords(row.text("skills"));
        std::int64_t value = 0;
        // An empty cell is allowed and leaves the skills as a new CCharacter has them.
        if (!skills.empty() && skills.size() != std::size_t(CCharacter::SkillCount))
            errors.report(table.file, row.line, "skills: 13 numbers or none");
        // The 32-bit range matters later: makeCharacters gives these words to std::stoi, which
        // throws on a number that does not fit an int.
        for (const std::string& skill : skills)
            if (!parseInteger(skill, INT32_MIN, INT32_MAX, value))
                errors.report(table.file, row.line, "skills: \"" + skill + "\" is not a whole number");
        std::vector<ItemWord> equipment;
        std::vector<ItemWord> inventory;
        std::string reason;
        if (!characterItems(row, equipment, inventory, reason))
        {
            // The lists may be only partly filled here, so the item and slot checks below are
            // skipped for this row.
            errors.report(table.file, row.line, reason);
            continue;
        }
        for (const auto* list : {&equipment, &inventory})
            for (const ItemWord& item : *list)
                if (!recipes.itemIds.count(item.id))
                    errors.report(table.file, row.line, "unknown item " + std::to_string(item.id));
        // Compares each entry with those before it, so a slot named three times is reported three
        // times: once for the second entry, twice for the third.
        for (std::size_t i = 0; i < equipment.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (equipment[i].slotOrCount == equipment[j].slotOrCount)
                    errors.report(table.file, row.line,
                                  "equipment slot " + std::to_string(equipment[i].slotOrCount) +
                                      " filled twice");
    }
}

// Works in two passes: the records are made first, because the index stands before them in the
// file and needs their sizes for its offsets.
void makeCharacters(const Recipes& recipes, ContentOutput& out)
{
    const std::vector<RecipeRow>& rows = recipes.characters.rows;
    std::vector<std::vector<std::uint8_t>> records;
    for (const RecipeRow& row : rows)
    {
        // A fresh character per row, so that an empty skills, equipment or inventory cell does not
        // inherit what the row before had set.
        auto character = std::make_unique<CCharacter>();
        character->setDbId(std::int32_t(row.integer("id")));
        character->setName(row.text("name").c_str());
        character->setPortrait(row.text("portrait").c_str());
        character->setCreatureType(std::int32_t(row.integer("creature")));
        for (std::int32_t i = 0; i < std::int32_t(std::size(kBodyNames)); ++i)
            character->setBodySetting(i, std::int32_t(row.integer(kBodyNames[i])));
        for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
            character->getStatEntry(i)->base = std::int32_t(row.integer(kStatNames[i]));
        const std::vector<std::string> skills = splitWords(row.text("skills"));
        // checkCharacters let through either no words or exactly SkillCount of them, which keeps i
        // within the skills.
        for (std::size_t i = 0; i < skills.size(); ++i)
            character->getSkillEntry(std::int32_t(i))->setRaw(std::stoi(skills[i]));
        character->setHP(std::int32_t(row.integer("hp")));
        character->setMaxHpMod(std::int32_t(row.integer("hpMod")));
        character->setHpRegen(std::int32_t(row.integer("hpRegen")));
        character->setAP(std::int32_t(row.integer("ap")));
        character->setMaxApMod(std::int32_t(row.integer("apMod")));
        character->setSkillPoints(std::int32_t(row.integer("sp")));
        std::vector<ItemWord> equipment;
        std::vector<ItemWord> inventory;
        std::string reason;
        // The result needs no test: checkCharacters ran the same parse on this row, and main stops
        // before the makers when a recipe error was counted.
        characterItems(row, equipment, inventory, reason);
        for (const ItemWord& item : equipment)
            character->getEquipment()[std::size_t(item.slotOrCount)] = CInvItem(std::uint32_t(item.id), 1);
        for (const ItemWord& item : inventory)
            character->getInventory().add(CInvItem(std::uint32_t(item.id), std::int32_t(item.slotOrCount)));

        MemStream stream(4096);
        if (!character->saveBaseToDB(stream))
        {
            out.fail("cannot write the record of character " + row.text("id"));
            return;
        }
        // Copied out because the stream and its buffer end with this turn of the loop.
        records.emplace_back(stream.getBuffer(), stream.getBuffer() + stream.getStreamSize());
    }

    // Header, the index of ids and offsets, then the records back to back in
    // index order: the game reads them both through the index and in a row.
    MemStream file(8192);
    bool ok = file.write(CCharacterCommon::CharacterDbVersion) && file.write(std::uint32_t(rows.size()));
    // Offsets count from the start of the file: 8 bytes of header, then 8 per index entry. With
    // two rows and a first record of 100 bytes they are 8 + 16 = 24 and 124.
    std::uint32_t offset = 8 + 8 * std::uint32_t(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // records was filled in row order, so index i means the same character in both.
        ok = ok && file.write(std::int32_t(rows[i].integer("id"))) && file.write(offset);
        offset += std::uint32_t(records[i].size());
    }
    // The offsets added up only the records' own sizes, so nothing may be written between them.
    for (const std::vector<std::uint8_t>& record : records)
        ok = ok && file.write(std::uint32_t(record.size()), record.data());
    if (!ok)
    {
        out.fail("cannot make the character database");
        return;
    }
    out.add(CCharacterCommon::DefaultCharacterDb, file);
}
} // namespace contentgen
