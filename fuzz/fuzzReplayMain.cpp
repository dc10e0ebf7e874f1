// Runs a fuzz target over inputs named on the command line, files or folders
// of files, in name order. Builds without libFuzzer link this in place of
// libFuzzer's own driver, so every target compiles with any compiler and its
// committed seeds run as a test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "fuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
bool collectInputs(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
            if (entry.is_regular_file(error))
                inputs.push_back(entry.path());
        return !error;
    }
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    inputs.push_back(path);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!collectInputs(argv[i], inputs))
        {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 2;
        }
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& input : inputs)
    {
        std::ifstream file(input, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>()};
        if (!file.eof() && file.fail())
        {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
            return 2;
        }
        // A target may keep the pointer it is given, never past its call,
        // and may read only the bytes it is told of: an empty input gets no
        // buffer at all.
        LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs ran, %zu reached the reader\n", inputs.size(), fuzz::readerRuns());
    if (!inputs.empty() && fuzz::readerRuns() == 0)
    {
        std::fprintf(stderr, "%s: no input reached the reader; the target's set-up or its seeds are broken\n",
                     argv[0]);
        return 1;
    }
    return 0;
}
