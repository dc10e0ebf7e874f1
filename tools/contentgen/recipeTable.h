// The generator's recipes: small texts of rows under a header of column
// names, cells split at '|'. Every cell is checked against its column's
// kind and range when the file is read, so that the writers only meet values
// that fit the fields they fill. A row may stop before the header's last
// columns: the cells it leaves off hold their columns' fallbacks.
//
//    # comment lines and blank lines are skipped
//    id   | icon        | weight
//    2001 | sword.png   | 3.5
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace contentgen
{
/// Reasons are printed "contentgen: <file>:<line>: <reason>"; the count
/// tells whether anything may be written.
class RecipeErrors
{
public:
    void report(const std::string& file, int line, const std::string& reason);
    int count() const { return mCount; }
    /// Counts without printing.
    void setQuiet(bool quiet) { mQuiet = quiet; }

private:
    int mCount = 0;
    bool mQuiet = false;
};

struct Column
{
    enum Kind
    {
        Integer,
        Real,
        Text,
    };
    std::string name;
    Kind kind = Integer;
    /// The range of an integer, or of a text's length.
    std::int64_t min = 0;
    std::int64_t max = 0;
    /// A cell may be left empty (or the column left out): it then holds this.
    bool optional = false;
    std::string fallback;
};

/// Columns of the common fixed-size fields.
Column int16Column(const std::string& name, bool optional = true, const char* fallback = "0");
Column uint16Column(const std::string& name, bool optional = true, const char* fallback = "0");
Column int32Column(const std::string& name, bool optional = true, const char* fallback = "0");
Column rangeColumn(const std::string& name, std::int64_t min, std::int64_t max, bool optional = true,
                   const char* fallback = "0");
/// A text that fills a zero-terminated field of size bytes.
Column textColumn(const std::string& name, std::int64_t size, bool optional = true);
Column realColumn(const std::string& name, bool optional = true, const char* fallback = "0");

struct RecipeRow
{
    int line = 0;
    std::map<std::string, std::string> cells;

    const std::string& text(const std::string& column) const { return cells.at(column); }
    std::int64_t integer(const std::string& column) const;
    float real(const std::string& column) const;
};

struct RecipeTable
{
    std::string file;
    std::vector<RecipeRow> rows;
};

/// Checks a table given as its lines.
RecipeTable readRecipeLines(const std::vector<std::string>& lines, const std::string& shownName,
                            const std::vector<Column>& columns, RecipeErrors& errors);
/// Reads and checks a table; a missing file is an error of its own.
RecipeTable readRecipeTable(const std::string& path, const std::string& shownName,
                            const std::vector<Column>& columns, RecipeErrors& errors);

/// Splits a cell at blanks (the lists inside one cell).
std::vector<std::string> splitWords(const std::string& text);
/// A whole decimal integer within min..max; false otherwise.
bool parseInteger(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t& out);

/// A relative file name inside the game folder with the extension (".png"):
/// no "..", no leading '/', and a name before the extension.
bool isGameFileName(const std::string& name, const std::string& extension);

/// The lines of a text file without their line ends; false when it cannot be
/// read.
bool readLines(const std::string& path, std::vector<std::string>& lines);
/// The same of a text in memory.
std::vector<std::string> splitLines(const std::string& text);
} // namespace contentgen
