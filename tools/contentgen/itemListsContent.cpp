// The item-list databases: the game's named lists, and each level's
// container contents, one list per container named by the container's
// persistent id (the "%u" of the id its UUID gives).
#include <climits>
#include <map>
#include <sstream>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "core/util/uuid.h"
#include "krn_common/itemlistDatabase.h"
#include "qnr/gamebase/gameBase.h"

namespace contentgen
{
namespace
{
constexpr const char* kGameLists = "core";

std::string itemListPath(const std::string& file)
{
    return file == kGameLists ? std::string("scripts/data/core/itemlists.dat") : "levels/" + file + ".citems";
}

/// The list's name in its file: a level's containers are found by the id
/// of their UUID.
std::string listName(const RecipeRow& row)
{
    if (row.text("file") == kGameLists)
        return row.text("list");
    Quenor::UUID uuid;
    Quenor::UUID::fromString(row.text("list").c_str(), uuid);
    return std::to_string(std::uint32_t(GameBase::persistentIntIdOf(uuid)));
}
} // namespace

std::vector<Column> itemListColumns()
{
    return {
        textColumn("file", 64, false),
        textColumn("list", 255, false),
        int32Column("item", false),
        rangeColumn("count", 1, INT32_MAX, true, "1"),
        // Item properties that differ from 0, as index=value words (a
        // dented helmet's "15=2").
        textColumn("properties", 256),
    };
}

namespace
{
/// The "properties" cell; false for a word that is no index 0 to 31, an
/// "=" and a whole number.
bool parseItemProperties(const std::string& text, CInvItem& item)
{
    std::istringstream words(text);
    for (std::string word; words >> word;)
    {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0 || equals > 2 ||
            word.find_first_not_of("0123456789") < equals)
            return false;
        const std::int32_t index = std::stoi(word.substr(0, equals));
        const std::string value = word.substr(equals + 1);
        const std::string digits = !value.empty() && value[0] == '-' ? value.substr(1) : value;
        if (index >= std::int32_t(CInvItem::PropertyCount) || digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const long long number = std::stoll(value);
        if (number < INT32_MIN || number > INT32_MAX)
            return false;
        item.properties[std::size_t(index)] = std::int32_t(number);
    }
    return true;
}
} // namespace

void checkItemLists(const Recipes& recipes, RecipeErrors& errors)
{
    const RecipeTable& table = recipes.itemLists;
    // Containers are told apart by the id of their UUID alone.
    std::map<std::string, std::string> uuidOfId;
    for (const RecipeRow& row : table.rows)
    {
        const std::string& file = row.text("file");
        bool known = file == kGameLists;
        for (const LevelLayout& level : recipes.levels)
            known = known || level.name == file;
        if (!known)
            errors.report(table.file, row.line, "file \"" + file + "\" is neither core nor a level");
        Quenor::UUID uuid;
        if (known && file != kGameLists && Quenor::UUID::fromString(row.text("list").c_str(), uuid) != 0)
            errors.report(table.file, row.line,
                          "a container's list is named by its UUID, not \"" + row.text("list") + "\"");
        else if (known && file != kGameLists)
        {
            const std::string key = file + "/" + listName(row);
            const std::string text = uuid.toString().c_str();
            const auto [seen, added] = uuidOfId.emplace(key, text);
            if (!added && seen->second != text)
                errors.report(table.file, row.line,
                              "the UUIDs " + seen->second + " and " + text + " give the same container id " +
                                  listName(row));
        }
        if (!recipes.itemIds.count(row.integer("item")))
            errors.report(table.file, row.line, "unknown item " + row.text("item"));
        CInvItem item;
        if (!parseItemProperties(row.text("properties"), item))
            errors.report(table.file, row.line,
                          "properties \"" + row.text("properties") +
                              "\" are not index=value words of indices 0 to 31");
    }
}

void makeItemLists(const Recipes& recipes, ContentOutput& out)
{
    // Every level gets its file, empty or not, so that entering it finds one.
    std::map<std::string, ItemlistDatabase> databases;
    databases[kGameLists];
    for (const LevelLayout& level : recipes.levels)
        databases[level.name];
    for (const RecipeRow& row : recipes.itemLists.rows)
    {
        ItemlistDatabase& database = databases[row.text("file")];
        const String name(listName(row).c_str());
        ItemList* list = database.getList(name);
        if (!list)
        {
            ItemList made;
            made.setName(name);
            database.addList(made);
            list = database.getList(name);
        }
        // In recipe order: the lists keep the order a designer wrote.
        CInvItem item(std::uint32_t(row.integer("item")), std::int32_t(row.integer("count")));
        (void)parseItemProperties(row.text("properties"), item);
        list->add(item);
    }
    for (const auto& [file, database] : databases)
    {
        MemStream stream(4096);
        if (!database.writeDatabase(stream))
        {
            out.fail("cannot make " + itemListPath(file));
            continue;
        }
        out.add(itemListPath(file), stream);
    }
}
} // namespace contentgen
