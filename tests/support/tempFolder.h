// Scratch folders and files for tests that need real ones on disk.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test
{
/// An empty folder under the test temporary folder, unique to this process
/// and tag; anything left there by an earlier run is removed first.
inline std::filesystem::path freshFolder(const std::string& tag)
{
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / (tag + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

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
