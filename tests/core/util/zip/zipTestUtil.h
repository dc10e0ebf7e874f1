// Helpers of the zip tests: a temporary folder, files in it, and the zip and
// unzip tools run on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace ziptest
{
using Bytes = std::vector<std::uint8_t>;

/// A fresh folder under the system temporary folder, removed with its
/// contents when the object goes.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenor-zip-XXXXXX").string();
        mPath = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    /// Every file name below the folder, relative to it, sorted.
    std::vector<std::string> listFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mPath))
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), mPath).string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string mPath;
};

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeFile(const std::string& path, const std::string& text)
{
    writeFile(path, Bytes(text.begin(), text.end()));
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Runs a shell command in folder; its exit status.
inline int runIn(const std::string& folder, const std::string& command)
{
    const std::string line = "cd '" + folder + "' && " + command + " >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

/// What a command prints on its standard output.
inline Bytes capture(const std::string& command)
{
    Bytes out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::uint8_t buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    pclose(pipe);
    return out;
}

/// unzip -p of one member, with the password when one is given.
inline Bytes unzipMember(const std::string& archive, const std::string& member,
                         const std::string& password = "")
{
    const std::string pass = password.empty() ? "" : "-P '" + password + "' ";
    return capture("unzip -p " + pass + "'" + archive + "' '" + member + "' 2>/dev/null");
}

/// Deterministic bytes that deflate compresses only partly.
inline Bytes patterned(std::size_t n, std::uint32_t seed = 1)
{
    Bytes bytes(n);
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < n; ++i)
    {
        x = x * 1103515245u + 12345u;
        bytes[i] = std::uint8_t((i % 7 == 0) ? (x >> 16) : ('a' + (i / 13) % 26));
    }
    return bytes;
}
} // namespace ziptest
