// Scratch folders and files for tests that need real ones on disk.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <utility>

namespace test
{
namespace temp_folder_detail
{
/// The folders freshFolder made in this process, removed with everything in
/// them when the program ends (its tests passed or failed) unless a test
/// kept one for a look. A forked child that exits through exit() shares the
/// list but not the folders: each is removed by the process that made it.
class MadeFolders
{
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders()
    {
        for (const auto& [path, maker] : mFolders)
            if (maker == getpid())
            {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
    }
    void add(const std::filesystem::path& path) { mFolders[path] = getpid(); }
    void keep(const std::filesystem::path& path) { mFolders.erase(path); }

private:
    std::map<std::filesystem::path, pid_t> mFolders;
};

inline MadeFolders& madeFolders()
{
    static MadeFolders folders;
    return folders;
}
} // namespace temp_folder_detail

/// An empty folder under the test temporary folder (TEST_TMPDIR or TMPDIR,
/// else /tmp), unique to this process and tag; anything left there by an
/// earlier run is removed first. The folder goes when the program ends, if
/// nothing removed it before (TempFolder removes it at the end of its
/// scope).
inline std::filesystem::path freshFolder(const std::string& tag)
{
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / (tag + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    temp_folder_detail::madeFolders().add(path);
    return path;
}

/// A fresh folder (freshFolder) held for a scope: a test's body, or a
/// fixture's life. It is removed with everything in it when the holder goes,
/// whether the test passed or failed. A test whose files tell a developer
/// what went wrong holds its folder KeptIfFailed: after a failure the
/// folder stays, and the test's failures end with where it is.
class TempFolder
{
public:
    enum IfFailed
    {
        RemovedIfFailed,
        KeptIfFailed
    };

    explicit TempFolder(const std::string& tag, IfFailed ifFailed = RemovedIfFailed)
        : TempFolder(freshFolder(tag), ifFailed)
    {
    }
    // A tag written out is a tag, not a folder to take over.
    explicit TempFolder(const char* tag, IfFailed ifFailed = RemovedIfFailed)
        : TempFolder(std::string(tag), ifFailed)
    {
    }
    /// Takes over a folder made by freshFolder (or a helper built on it).
    TempFolder(std::filesystem::path made, IfFailed ifFailed) : mPath(std::move(made)), mIfFailed(ifFailed) {}
    ~TempFolder()
    {
        if (mKept)
            return;
        if (mIfFailed == KeptIfFailed && ::testing::Test::HasFailure() && !mPath.empty())
        {
            temp_folder_detail::madeFolders().keep(mPath);
            ADD_FAILURE() << "the run's files are kept in " << mPath.string();
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Leaves the folder where it is, for a developer who asked to look.
    void keep()
    {
        temp_folder_detail::madeFolders().keep(mPath);
        mKept = true;
    }

    const std::filesystem::path& path() const { return mPath; }
    bool empty() const { return mPath.empty(); }
    // Not from a temporary holder: its folder would be gone at once.
    operator const std::filesystem::path&() const& { return mPath; }
    operator const std::filesystem::path&() const&& = delete;
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return mPath / relative; }
    std::string string() const { return mPath.string(); }
    const char* c_str() const { return mPath.c_str(); }

private:
    std::filesystem::path mPath;
    IfFailed mIfFailed;
    bool mKept = false;
};

/// Writes text to a file, creating its folders.
inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// A file's bytes, empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path)
{
    // Read in blocks: a character at a time through stream iterators took
    // seconds over a game folder in the checked build.
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[1 << 16];
    while (in.read(block, sizeof(block)) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    return bytes;
}
} // namespace test
