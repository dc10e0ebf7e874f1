// A folder of a fuzz target's own under the temporary folder (TMPDIR, else
// /tmp), named by the target and the process, for the files its inputs are
// written to. It is made when the holder is, and removed with everything in
// it when the holder goes: a holder kept in a static goes when the process
// ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz
{
class ProcessFolder
{
public:
    explicit ProcessFolder(const std::string& tag)
        : mPath(std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mPath);
    }
    ~ProcessFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};
} // namespace fuzz
