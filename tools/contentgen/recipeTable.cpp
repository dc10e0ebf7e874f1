// Reading and checking the recipe tables.
#include "recipeTable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/strings/stringFunctions.h"

namespace contentgen
{
// The count rises even when mQuiet holds back the message, so errors can still be detected from
// the count alone.
void RecipeErrors::report(const std::string& file, int line, const std::string& reason)
{
    if (!mQuiet)
        std::fprintf(stderr, "contentgen: %s:%d: %s\n", file.c_str(), line, reason.c_str());
    ++mCount;
}

// Both ends are inclusive, since parseInteger refuses only values below min or above max.
Column rangeColumn(const std::string& name, std::int64_t min, std::int64_t max, bool optional,
                   const char* fallback)
{
    return Column{name, Column::Integer, min, max, optional, fallback};
}
Column int16Column(const std::string& name, bool optional, const char* fallback)
{
    return rangeColumn(name, std::numeric_limits<std::int16_t>::min(),
                       std::numeric_limits<std::int16_t>::max(), optional, fallback);
}
Column uint16Column(const std::string& name, bool optional, const char* fallback)
{
    return rangeColumn(name, 0, std::numeric_limits<std::uint16_t>::max(), optional, fallback);
}
Column int32Column(const std::string& name, bool optional, const char* fallback)
{
    return rangeColumn(name, std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max(), optional, fallback);
}
// For text, min and max are lengths, and checkCell compares only max: a size of 16 lets through 15
// characters. A column that needs an exact length has to test it separately, as checkPictures does
// for the colour.
Column textColumn(const std::string& name, std::int64_t size, bool optional)
{
    // The field keeps its terminator.
    return Column{name, Column::Text, 0, size - 1, optional, ""};
}
// The two zeros are placeholders, not a range: checkCell takes any finite number for a Real
// column.
Column realColumn(const std::string& name, bool optional, const char* fallback)
{
    return Column{name, Column::Real, 0, 0, optional, fallback};
}

// Does no checking of its own: it relies on readRecipeLines having passed the cell through
// checkCell. An empty fallback reads as 0, and a column name the row does not hold makes at()
// throw.
std::int64_t RecipeRow::integer(const std::string& column) const
{
    return std::strtoll(cells.at(column).c_str(), nullptr, 10);
}

float RecipeRow::real(const std::string& column) const
{
    return std::strtof(cells.at(column).c_str(), nullptr);
}

namespace
{
// Empty cells are kept so that positions still match the header: "a||b" gives "a", "" and "b". A
// bar at the end of a line opens one more empty cell, which counts towards the row's width.
std::vector<std::string> splitCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t bar = line.find('|', start);
        cells.push_back(
            trimmedLine(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos)
            return cells;
        start = bar + 1;
    }
}

// A '#' starts a comment only as the first character of the trimmed line; further along it is part
// of a cell.
bool isSkipped(const std::string& line)
{
    const std::string text = trimmedLine(line);
    return text.empty() || text[0] == '#';
}

/// The reason a cell does not fit its column, or "".
std::string checkCell(const Column& column, const std::string& cell)
{
    switch (column.kind)
    {
    case Column::Integer:
    {
        std::int64_t value = 0;
        if (!parseInteger(cell, column.min, column.max, value))
            return "column \"" + column.name + "\": \"" + cell + "\" is not a whole number in " +
                   std::to_string(column.min) + ".." + std::to_string(column.max);
        return std::string();
    }
    case Column::Real:
    {
        char* end = nullptr;
        const float value = std::strtof(cell.c_str(), &end);
        // An empty cell needs its own test, because strtof stops at once on the terminator and
        // would pass it as 0. The test of *end refuses tails such as "1.5x", and isfinite refuses
        // "inf", "nan" and values too large for a float, such as "1e50".
        if (cell.empty() || *end != 0 || !std::isfinite(value))
            return "column \"" + column.name + "\": \"" + cell + "\" is not a number";
        return std::string();
    }
    case Column::Text:
        // The size counts bytes, so a character outside ASCII in UTF-8 uses up more than one.
        if (std::int64_t(cell.size()) > column.max)
            return "column \"" + column.name + "\": a text of " + std::to_string(cell.size()) +
                   " characters, at most " + std::to_string(column.max) + " fit";
        return std::string();
    }
    return std::string();
}
} // namespace

bool parseInteger(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t& out)
{
    // Twenty characters hold the longest 64-bit value, "-9223372036854775808". Empty text must be
    // refused here, as strtoll would turn it into 0 with end on the terminator.
    if (text.empty() || text.size() > 20)
        return false;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // On overflow strtoll returns the nearest limit, which could lie within min..max, hence the
    // ERANGE test. On any failure out keeps its old value.
    if (*end != 0 || errno == ERANGE || value < min || value > max)
        return false;
    out = value;
    return true;
}

// Runs of blanks count as one separator and blanks at either end give no empty words: "  a  bb "
// gives "a" and "bb".
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t first = text.find_first_not_of(" \t", at);
        if (first == std::string::npos)
            break;
        const std::size_t last = text.find_first_of(" \t", first);
        words.push_back(text.substr(first, last == std::string::npos ? std::string::npos : last - first));
        at = last == std::string::npos ? text.size() : last;
    }
    return words;
}

// The name must be longer than the extension, so ".png" alone fails; testing that first also keeps
// the subtraction from wrapping and name[0] valid. The extension is compared case-sensitively, and
// ".." is refused anywhere, even in "a..b.png".
bool isGameFileName(const std::string& name, const std::string& extension)
{
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0 && name[0] != '/' &&
           name.find("..") == std::string::npos;
}

// Empty lines are kept, because readRecipeLines derives line numbers from the index. A final
// newline adds no line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Binary mode leaves line ends as they are on every platform; splitLines removes the '\r'. If the
// file does not open, lines is left untouched.
bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lines = splitLines(text);
    return true;
}

RecipeTable readRecipeTable(const std::string& path, const std::string& shownName,
                            const std::vector<Column>& columns, RecipeErrors& errors)
{
    std::vector<std::string> lines;
    if (!readLines(path, lines))
    {
        errors.report(shownName, 0, "cannot read the recipe");
        RecipeTable table;
        table.file = shownName;
        return table;
    }
    return readRecipeLines(lines, shownName, columns, errors);
}

// The first line not skipped is the header. A bad header ends the reading with no rows, while a
// bad row is only left out, so one run reports the errors of all rows.
RecipeTable readRecipeLines(const std::vector<std::string>& lines, const std::string& shownName,
                            const std::vector<Column>& columns, RecipeErrors& errors)
{
    RecipeTable table;
    table.file = shownName;
    // Entry c is the column of cell c, pointing into the caller's columns. Unknown names are
    // stored as null to keep positions, but such a header returns before any row uses it.
    std::vector<const Column*> header;
    int headerLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const int lineNumber = int(i) + 1;
        if (isSkipped(lines[i]))
            continue;
        const std::vector<std::string> cells = splitCells(lines[i]);
        if (headerLine == 0)
        {
            headerLine = lineNumber;
            bool good = true;
            for (const std::string& name : cells)
            {
                const Column* found = nullptr;
                for (const Column& column : columns)
                    if (column.name == name)
                        found = &column;
                // Without the test of found, two different unknown names would both be null and be
                // reported as one column named twice.
                for (const Column* seen : header)
                    if (found && seen == found)
                    {
                        errors.report(shownName, lineNumber, "column \"" + name + "\" named twice");
                        good = false;
                    }
                if (!found)
                {
                    errors.report(shownName, lineNumber, "unknown column \"" + name + "\"");
                    good = false;
                }
                header.push_back(found);
            }
            for (const Column& column : columns)
            {
                bool present = false;
                for (const Column* seen : header)
                    present = present || seen == &column;
                if (!present && !column.optional)
                {
                    errors.report(shownName, lineNumber, "missing column \"" + column.name + "\"");
                    good = false;
                }
            }
            if (!good)
                return table;
            continue;
        }
        // A row may leave off cells at its end: those columns hold their
        // fallback, which a column that must be given does not have.
        if (cells.size() > header.size())
        {
            errors.report(shownName, lineNumber,
                          "a row of " + std::to_string(cells.size()) + " cells under a header of " +
                              std::to_string(header.size()));
            continue;
        }
        RecipeRow row;
        row.line = lineNumber;
        bool good = true;
        // The width check above keeps c within header; a row may be shorter, never longer.
        for (std::size_t c = 0; c < cells.size(); ++c)
            row.cells[header[c]->name] = cells[c];
        // Going through columns rather than header also reaches optional columns the header leaves
        // out, so each accepted row has a cell for every column and the at() calls in integer()
        // and real() succeed for them.
        for (const Column& column : columns)
        {
            auto cell = row.cells.find(column.name);
            if (cell == row.cells.end() || cell->second.empty())
            {
                if (!column.optional)
                {
                    errors.report(shownName, lineNumber, "column \"" + column.name + "\" left empty");
                    good = false;
                    continue;
                }
                // The fallback skips checkCell, so whoever defines the column must give one that
                // fits its kind and range.
                row.cells[column.name] = column.fallback;
                continue;
            }
            const std::string reason = checkCell(column, cell->second);
            if (!reason.empty())
            {
                errors.report(shownName, lineNumber, reason);
                good = false;
            }
        }
        if (good)
            table.rows.push_back(std::move(row));
    }
    if (headerLine == 0)
        errors.report(shownName, int(lines.size()), "no header row");
    return table;
}
} // namespace contentgen
