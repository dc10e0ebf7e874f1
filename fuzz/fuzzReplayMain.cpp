// Runs a fuzz target over inputs named on the command line, files or folders
// of files, in name order. Builds without libFuzzer link this in place of
// libFuzzer's own driver, so every target compiles with any compiler and its
// committed seeds run as a test. A target's run may bound each input's cost
// as libFuzzer's -timeout and -rss_limit_mb do: QUENOR_FUZZ_INPUT_SECONDS of
// processor time (the run stops when one input passes it) and
// QUENOR_FUZZ_INPUT_MB of peak resident size above the size before it (the
// run fails after such an input).
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzzReach.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
// The input running, for the processor-time alarm's message.
char gRunningInput[4096];

void reportSlowInput(int)
{
    constexpr char kPrefix[] = "fuzz replay: this input passed QUENOR_FUZZ_INPUT_SECONDS of processor time: ";
    (void)!write(STDERR_FILENO, kPrefix, sizeof(kPrefix) - 1);
    (void)!write(STDERR_FILENO, gRunningInput, std::strlen(gRunningInput));
    (void)!write(STDERR_FILENO, "\n", 1);
    _exit(1);
}

/// A positive number from the environment; 0 when it is not set.
double boundFromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    const double value = text ? std::strtod(text, nullptr) : 0.0;
    return value > 0.0 ? value : 0.0;
}

/// A value of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when absent.
long statusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::size_t length = std::strlen(key);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

/// Starts the peak resident size anew at the current size; false when the
/// system does not offer it.
bool resetPeakResidentSize()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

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
    const double inputSeconds = boundFromEnvironment("QUENOR_FUZZ_INPUT_SECONDS");
    const double inputMegabytes = boundFromEnvironment("QUENOR_FUZZ_INPUT_MB");
    if (inputSeconds > 0.0)
        signal(SIGPROF, reportSlowInput);
    bool withinBounds = true;
    for (const std::filesystem::path& input : inputs)
    {
        std::snprintf(gRunningInput, sizeof(gRunningInput), "%s", input.c_str());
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
        const bool measuresMemory = inputMegabytes > 0.0 && resetPeakResidentSize();
        const long baseKiB = measuresMemory ? statusKiB("VmRSS") : 0;
        if (inputSeconds > 0.0)
        {
            itimerval alarm{};
            alarm.it_value.tv_sec = time_t(inputSeconds);
            alarm.it_value.tv_usec = suseconds_t((inputSeconds - double(time_t(inputSeconds))) * 1e6);
            setitimer(ITIMER_PROF, &alarm, nullptr);
        }
        LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
        if (inputSeconds > 0.0)
        {
            const itimerval off{};
            setitimer(ITIMER_PROF, &off, nullptr);
        }
        const long grownKiB = measuresMemory ? statusKiB("VmHWM") - baseKiB : 0;
        if (measuresMemory && double(grownKiB) > inputMegabytes * 1024.0)
        {
            std::fprintf(stderr,
                         "%s: %s raised the peak resident size by %ld KiB, past QUENOR_FUZZ_INPUT_MB (%g)\n",
                         argv[0], input.c_str(), grownKiB, inputMegabytes);
            withinBounds = false;
        }
    }
    std::printf("%zu inputs ran, %zu reached the reader\n", inputs.size(), fuzz::readerRuns());
    if (!withinBounds)
        return 1;
    if (!inputs.empty() && fuzz::readerRuns() == 0)
    {
        std::fprintf(stderr, "%s: no input reached the reader; the target's set-up or its seeds are broken\n",
                     argv[0]);
        return 1;
    }
    return 0;
}
