// Holding the made files and writing them out.
#include "contentOutput.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/stream/memStream.h"

namespace fs = std::filesystem;

namespace contentgen
{
// The first file under a name is kept. The second counts as a failure, which makes main end
// without committing.
void ContentOutput::add(const std::string& relative, std::vector<std::uint8_t> bytes)
{
    if (mFiles.count(relative))
    {
        fail(relative + " is made twice");
        return;
    }
    mFiles.emplace(relative, std::move(bytes));
}

// Copies the bytes, so the stream may go away afterwards. A stream without a buffer gives an empty
// file.
void ContentOutput::add(const std::string& relative, MemStream& stream)
{
    const std::uint8_t* begin = stream.getBuffer();
    add(relative, begin ? std::vector<std::uint8_t>(begin, begin + stream.getStreamSize())
                        : std::vector<std::uint8_t>());
}

// Only prints and counts; the maker that calls it has to return by itself.
void ContentOutput::fail(const std::string& what)
{
    std::fprintf(stderr, "contentgen: %s\n", what.c_str());
    ++mFailures;
}

namespace
{
bool holdsBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ifstream old(path, std::ios::binary);
    if (!old)
        return false;
    // Read in one call, a byte more than the made file: a longer file shows
    // in the count.
    std::vector<char> held(bytes.size() + 1);
    // For a made file of 10 bytes this asks for 11: an equal length gives 10, a longer file 11. A
    // short read sets the stream's fail state, so only the count is judged.
    old.read(held.data(), static_cast<std::streamsize>(held.size()));
    return static_cast<std::size_t>(old.gcount()) == bytes.size() &&
           (bytes.empty() || std::memcmp(held.data(), bytes.data(), bytes.size()) == 0);
}

bool writeFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // Beside the target, so the rename stays within one folder.
    const fs::path temporary = path.string() + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    // The call stands before "&& ok" so that it runs even after a short write; the same order
    // below makes sure the file gets closed.
    if (file)
        ok = std::fflush(file) == 0 && ok;
    if (file)
        ok = std::fclose(file) == 0 && ok;
    // Until here the old file is untouched, so a failed write leaves it as it was.
    if (ok)
        fs::rename(temporary, path, error);
    if (!ok || error)
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}
} // namespace

bool ContentOutput::commit(const std::string& root, const std::vector<std::string>& folders) const
{
    bool ok = true;
    for (const auto& [relative, bytes] : mFiles)
    {
        const fs::path path = fs::path(root) / relative;
        if (holdsBytes(path, bytes))
            continue;
        // A failure does not end the loop; the remaining files are still tried and the result
        // turns false.
        if (!writeFileAtomically(path, bytes))
        {
            std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    for (const std::string& folder : folders)
    {
        std::error_code error;
        fs::create_directories(fs::path(root) / folder, error);
        // Tests the error, not the return value, which is also false for a folder that already
        // exists.
        if (error)
        {
            std::fprintf(stderr, "contentgen: cannot make the folder %s\n", folder.c_str());
            ok = false;
        }
    }
    return ok;
}
} // namespace contentgen
