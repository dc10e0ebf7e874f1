// The files a run makes, held in memory until every part has been made, so
// that a recipe error or a failed writer leaves the game folder untouched.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MemStream;

namespace contentgen
{
class ContentOutput
{
public:
    void add(const std::string& relative, std::vector<std::uint8_t> bytes);
    void add(const std::string& relative, MemStream& stream);
    /// A writer that could not make its file; the run then writes nothing.
    void fail(const std::string& what);
    int failures() const { return mFailures; }
    bool has(const std::string& relative) const { return mFiles.count(relative) != 0; }
    const std::map<std::string, std::vector<std::uint8_t>>& files() const { return mFiles; }

    /// Writes every file under root, each to a temporary name renamed over
    /// the old one; a file already holding the same bytes is left alone so
    /// that a rebuild touches no time. Also makes the empty folders the
    /// program writes into. False when a file could not be written.
    bool commit(const std::string& root, const std::vector<std::string>& folders) const;

private:
    std::map<std::string, std::vector<std::uint8_t>> mFiles;
    int mFailures = 0;
};
} // namespace contentgen
