// Reads arbitrary bytes as a content generator recipe table: the header of
// column names, then rows whose cells are checked against their columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzReach.h"
#include "recipeTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    using namespace contentgen;
    const std::vector<Column> columns = {
        int32Column("id", false), textColumn("icon", 16, false),        int16Column("range"),
        realColumn("weight"),     rangeColumn("flag", 0, 1, true, "1"),
    };
    RecipeErrors errors;
    errors.setQuiet(true);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RecipeTable table = readRecipeLines(splitLines(text), "fuzz.txt", columns, errors);
    // Every row kept holds every column within its field, and no row is
    // kept that the text does not hold a line for.
    if (table.rows.size() > size / 2 + 1)
        __builtin_trap();
    for (const RecipeRow& row : table.rows)
    {
        std::int64_t value = 0;
        if (!parseInteger(row.text("id"), INT32_MIN, INT32_MAX, value) || row.text("icon").size() > 15 ||
            row.text("icon").empty() || !parseInteger(row.text("range"), -32768, 32767, value) ||
            !parseInteger(row.text("flag"), 0, 1, value))
            __builtin_trap();
        char* end = nullptr;
        std::strtof(row.text("weight").c_str(), &end);
        if (*end != 0)
            __builtin_trap();
    }
    fuzz::reachedReader();
    return 0;
}
