// The broad suite of interpreter programs (bench/vm), kept honest on every
// build without timing anything: each QuenorScript program of it runs in
// the built program at the small size bench/vm/outputs.txt gives it, once
// from its source and once through the compiled ".dso" that exec writes
// beside a script named with its folder, and must print what that file
// holds. bench/vm/run.sh times the same programs at their full sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace vorlith_interpreter_suite_test
{
namespace fs = std::filesystem;

fs::path suiteFolder()
{
    return fs::path(test::dataFolder()).parent_path().parent_path() / "bench" / "vm";
}

struct Entry
{
    std::string program;
    std::string size; ///< the program's argument; "-" for its full size
    std::string output;
};

/// The entries of outputs.txt (three lines each: the program and its size,
/// "quenorscript <output>", "lua <output>"); none when the file is not made
/// of such entries.
std::vector<Entry> expectedOutputs()
{
    std::ifstream in(suiteFolder() / "outputs.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    const std::string qs = "quenorscript ";
    const std::string lua = "lua ";
    std::vector<Entry> entries;
    if (lines.size() % 3 != 0)
        return entries;
    for (std::size_t i = 0; i < lines.size(); i += 3)
    {
        Entry entry;
        std::istringstream(lines[i]) >> entry.program >> entry.size;
        if (entry.size.empty() || lines[i + 1].rfind(qs, 0) != 0 || lines[i + 2].rfind(lua, 0) != 0)
            return {};
        entry.output = lines[i + 1].substr(qs.size());
        entries.push_back(entry);
    }
    return entries;
}

/// What a run printed after the program's banner line, its lines joined by
/// single spaces, as outputs.txt holds them.
std::string printed(const std::string& output)
{
    const std::size_t banner = output.find('\n');
    std::string text = banner == std::string::npos ? std::string() : output.substr(banner + 1);
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST(VorlithInterpreterSuite, EveryProgramPrintsItsOutputFromSourceAndThroughItsCompiledFile)
{
    const std::vector<Entry> entries = expectedOutputs();
    ASSERT_FALSE(entries.empty()) << suiteFolder() / "outputs.txt";

    // Every program of the suite has its outputs at both sizes.
    std::set<std::string> full;
    std::set<std::string> small;
    for (const Entry& entry : entries)
        (entry.size == "-" ? full : small).insert(entry.program);
    std::size_t programs = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(suiteFolder()))
    {
        const std::string name = file.path().stem().string();
        if (file.path().extension() != ".cs" || name == "empty")
            continue;
        ++programs;
        EXPECT_TRUE(full.contains(name) && small.contains(name)) << name << " has no outputs at both sizes";
        EXPECT_TRUE(fs::is_regular_file(suiteFolder() / (name + ".lua"))) << name << " has no Lua program";
    }
    EXPECT_GE(programs, 15u);

    // The programs run four at a time, each in a folder of its own: most of
    // a small run is the program's start, above all in a sanitized build.
    std::vector<const Entry*> smallSizes;
    for (const Entry& entry : entries)
        if (entry.size != "-")
            smallSizes.push_back(&entry);
    struct Runs
    {
        test::ProgramRun fromSource;
        test::ProgramRun throughDso;
        bool dsoBeforeRun = false;
        bool dsoAfterRun = false;
    };
    std::vector<Runs> runs(smallSizes.size());
    const fs::path folder = test::freshFolder("vorlith_interpreter_suite");
    std::atomic<std::size_t> next{0};
    auto work = [&]
    {
        for (std::size_t i = next++; i < smallSizes.size(); i = next++)
        {
            const Entry& entry = *smallSizes[i];
            const fs::path place = folder / entry.program;
            const std::string script = entry.program + ".cs";
            const fs::path compiled = place / (script + ".dso");
            fs::create_directories(place);
            fs::copy_file(suiteFolder() / script, place / script, fs::copy_options::overwrite_existing);
            // A script named alone runs from its source.
            runs[i].fromSource = test::runProgram(place, script + " " + entry.size, "SDL_VIDEODRIVER=dummy ");
            runs[i].dsoBeforeRun = fs::exists(compiled);
            // Named with its folder, it is compiled into its ".dso", which is
            // read back and run.
            runs[i].throughDso =
                test::runProgram(place, "./" + script + " " + entry.size, "SDL_VIDEODRIVER=dummy ");
            runs[i].dsoAfterRun = fs::is_regular_file(compiled);
        }
    };
    std::vector<std::thread> workers;
    for (int k = 0; k < 4; ++k)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();

    for (std::size_t i = 0; i < smallSizes.size(); ++i)
    {
        const Entry& entry = *smallSizes[i];
        EXPECT_EQ(runs[i].fromSource.status, 0) << entry.program << "\n" << runs[i].fromSource.output;
        EXPECT_EQ(printed(runs[i].fromSource.output), entry.output) << entry.program << " from source";
        EXPECT_FALSE(runs[i].dsoBeforeRun) << entry.program << ": a run from source wrote a .dso";
        EXPECT_EQ(runs[i].throughDso.status, 0) << entry.program << "\n" << runs[i].throughDso.output;
        EXPECT_EQ(printed(runs[i].throughDso.output), entry.output) << entry.program << " through its .dso";
        EXPECT_TRUE(runs[i].dsoAfterRun) << entry.program << ": no .dso written";
    }
    fs::remove_all(folder);
}
} // namespace vorlith_interpreter_suite_test
