// Saving changed objects into a script file of declarations, at 1x, 2x and
// 4x of 1,000 changed objects among 20,000 declarations (the time should grow
// with the size, not with its square): PersistenceManager::saveDirty (load,
// parse, in-place value rewrites, write), the same with one new field line
// added to each changed declaration (every edit moves the lines below it),
// as many new objects appended to the file (none of them found in it),
// against the same rewrites made by one PCRE2 pass over the file read whole
// and written back.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/persistenceManager.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"

namespace
{
constexpr int kDeclarations = 20000;
constexpr int kChanged = 1000;
// 20000 / 1000 = 20, so the changed objects are declarations 0, 20, 40 and so on, spread over the
// whole file.
constexpr int kStride = kDeclarations / kChanged;

// One comment line, then three lines per declaration. The line numbers given to the objects and
// the PCRE2 pattern both depend on this exact layout, spaces included.
std::string fixtureText(int declarations)
{
    std::string text = "// Benchmark fixture.\n";
    for (int i = 0; i < declarations; ++i)
        text += "new ScriptObject(PmBench" + std::to_string(i) + ") {\n   pmBenchValue = \"" +
                std::to_string(i) + "\";\n};\n";
    return text;
}

// The script engine, the simulation, a mounted temporary folder and the changed objects for one
// scale. Scale 2 means 40,000 declarations and 2,000 objects.
struct Fixture
{
    explicit Fixture(int scale) : declarations(kDeclarations * scale)
    {
        Con::initScriptEngine();
        Sim::init();
        folder = std::filesystem::temp_directory_path() / ("quenor_pmbench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // The mount makes "pmbench:/objects.cs" and objects.cs in the temporary folder the same
        // file, so the engine saves by one name and the checks read by the other.
        Quenor::FS::getMountSystem().mount(
            String("pmbench"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str()))));
        text = fixtureText(declarations);
        const InternedString value = StringTable::get().insert("pmBenchValue");
        for (int n = 0; n < kChanged * scale; ++n)
        {
            // Object n stands for declaration n * 20; at scale 1 the last is 999 * 20 = 19980.
            const int i = n * kStride;
            auto* object = new SimObject;
            object->assignName(("PmBench" + std::to_string(i)).c_str());
            if (!object->addToSim())
                std::abort();
            // As script-declared objects are.
            Sim::getRootGroup()->addObject(object);
            object->setDeclaredName(object->getName().c_str());
            object->setFilename("pmbench:/objects.cs");
            // Header lines: the comment, then three lines per declaration.
            object->setDeclarationLine(2 + 3 * i);
            // The file holds the bare number and the object "changed" plus that number, so a save
            // has a value to rewrite for this object.
            object->setDataField(value, nullptr, ("changed " + std::to_string(i)).c_str());
            objects.push_back(object);
        }
    }
    // Undoes the constructor in reverse: the objects go while the simulation still runs, the mount
    // goes before its folder, and the script engine shuts down last.
    ~Fixture()
    {
        for (SimObject* object : objects)
            object->deleteObject();
        Quenor::FS::unmount(String("pmbench"));
        std::filesystem::remove_all(folder);
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    // Binary mode keeps the line breaks as written. The unnamed stream closes at the end of the
    // statement, so the file is complete when this returns.
    void writeFixture(const char* name) const { std::ofstream(folder / name, std::ios::binary) << text; }
    // A file that cannot be opened gives an empty string, which the text searches in saveDirty
    // then report as an error.
    std::string readBack(const char* name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    /// The changed object written last.
    std::string lastValue() const
    {
        // At scale 1 this is pmBenchValue = "changed 19980"; with the quotes and the semicolon, so
        // a longer number cannot match by accident.
        return "pmBenchValue = \"changed " +
               std::to_string((static_cast<int>(objects.size()) - 1) * kStride) + "\";";
    }

    // Also tells fixture() which scale the current instance was built for.
    int declarations;
    std::filesystem::path folder;
    std::string text;
    std::vector<SimObject*> objects;
};

/// One fixture at a time: the objects of every size have the same names.
std::unique_ptr<Fixture>& fixtureSlot()
{
    // Held by pointer in a function static so that main can destroy the fixture at a moment of its
    // choosing.
    static std::unique_ptr<Fixture> instance;
    return instance;
}

// Returns the current fixture when the scale matches and otherwise replaces it. The reference is
// valid until a call with another scale.
Fixture& fixture(int scale)
{
    std::unique_ptr<Fixture>& instance = fixtureSlot();
    if (!instance || instance->declarations != kDeclarations * scale)
    {
        // The old fixture must be gone before the new one is built. A plain assignment would
        // construct first, so two sets of equal names would exist together and the old destructor
        // would shut down the engine under the new objects.
        instance.reset();
        instance = std::make_unique<Fixture>(scale);
    }
    return *instance;
}

enum class Change
{
    Values,
    NewFields,
    NewObjects,
};

// Shared body of the three save benchmarks. Each iteration restores the file, marks objects dirty
// with the clock stopped, and times the save; the last file written is checked after the loop.
void saveDirty(benchmark::State& state, Change change)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    const InternedString added = StringTable::get().insert("pmBenchAdded");
    const InternedString value = StringTable::get().insert("pmBenchValue");
    // The extra field has a value just for NewFields. The other kinds set it to empty, so the
    // objects they share do not carry it into the save.
    for (SimObject* object : f.objects)
        object->setDataField(added, nullptr, change == Change::NewFields ? "new" : "");
    PersistenceManager manager;
    std::vector<SimObject*> made;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Every save alters the file, so the original text is put back first; otherwise later
        // iterations would find the changes already made.
        f.writeFixture("objects.cs");
        if (change == Change::NewObjects)
            for (std::size_t n = 0; n < f.objects.size(); ++n)
            {
                // Objects the file does not declare yet, as a script makes them.
                auto* object = new SimObject;
                object->assignName(("PmBenchNew" + std::to_string(n)).c_str());
                if (!object->addToSim())
                    std::abort();
                Sim::getRootGroup()->addObject(object);
                object->setDataField(value, nullptr, ("new " + std::to_string(n)).c_str());
                (void)manager.setDirty(object, "pmbench:/objects.cs");
                // Remembered so that the objects can be deleted after the save; their names are
                // used again in the next iteration.
                made.push_back(object);
            }
        else
            // The save moved the declarations of the file written over.
            for (std::size_t n = 0; n < f.objects.size(); ++n)
            {
                f.objects[n]->setDeclarationLine(2 + 3 * static_cast<std::int32_t>(n) * kStride);
                (void)manager.setDirty(f.objects[n], "pmbench:/objects.cs");
            }
        state.ResumeTiming();
        // This call is what the clock measures; setting up and deleting objects happen while it is
        // stopped.
        if (!manager.saveDirty())
            state.SkipWithError("saveDirty failed");
        state.PauseTiming();
        for (SimObject* object : made)
            object->deleteObject();
        made.clear();
        state.ResumeTiming();
    }
    const std::string saved = f.readBack("objects.cs");
    if (change == Change::NewObjects)
    {
        // The new objects are plain SimObjects while the fixture declares ScriptObjects, so a
        // declaration with either class name is accepted.
        if (saved.find("new ScriptObject(PmBenchNew" + std::to_string(f.objects.size() - 1) + ")") ==
                std::string::npos &&
            saved.find("new SimObject(PmBenchNew" + std::to_string(f.objects.size() - 1) + ")") ==
                std::string::npos)
            state.SkipWithError("the last new object was not written");
    }
    else if (saved.find(f.lastValue()) == std::string::npos)
        state.SkipWithError("the last object was not written");
    if (change == Change::NewFields && saved.find("pmBenchAdded") == std::string::npos)
        state.SkipWithError("no field was added");
    // The fixture may serve the next benchmark, so the extra field is emptied again.
    for (SimObject* object : f.objects)
        object->setDataField(added, nullptr, "");
    // N is the number of declarations: 20,000, 40,000 and 80,000. The changed objects grow in the
    // same proportion.
    state.SetComplexityN(f.declarations);
}

void BM_SaveDirty(benchmark::State& state)
{
    saveDirty(state, Change::Values);
}
// The arguments are fixture scales. Complexity() fits a growth curve over the three sizes, which
// is what shows a cost that rises with the square.
BENCHMARK(BM_SaveDirty)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SaveDirtyNewFields(benchmark::State& state)
{
    saveDirty(state, Change::NewFields);
}
BENCHMARK(BM_SaveDirtyNewFields)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SaveDirtyNewObjects(benchmark::State& state)
{
    saveDirty(state, Change::NewObjects);
}
BENCHMARK(BM_SaveDirtyNewObjects)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity();

// Does the same value rewrites on plain text: read the file whole, walk the matches once while
// building the output, write it back. Restoring the file is left out of the time.
void BM_Pcre2OnePass(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Group 1 is the declaration's number and group 2 the text between the quotes. The line break
    // and the three spaces are matched literally.
    const char* pattern = "new ScriptObject\\(PmBench(\\d+)\\) \\{\\n   pmBenchValue = \"([^\"]*)\";";
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error,
                                     &offset, nullptr);
    // Compiling to machine code must succeed as well, so the benchmark does not quietly time the
    // slower interpreter.
    if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0)
    {
        state.SkipWithError("pattern");
        return;
    }
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        f.writeFixture("pcre.cs");
        state.ResumeTiming();
        std::string text;
        {
            std::ifstream in(f.folder / "pcre.cs", std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::string out;
        // A rewritten value grows by the eight characters of "changed ", so 16 spare bytes per
        // changed object are enough for the output never to reallocate.
        out.reserve(text.size() + f.objects.size() * 16);
        PCRE2_SIZE at = 0;
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        // Each search starts where the last value ended. A positive result is a match; when no
        // more are found the result is negative and the loop ends.
        while (pcre2_match(code, subject, text.size(), at, 0, match, nullptr) > 0)
        {
            // Offsets come in pairs: v[2] and v[3] bound the number, v[4] and v[5] the quoted
            // value.
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(match);
            // atoi stops at the closing parenthesis after the digits, so the number need not be
            // cut out first.
            const int index = std::atoi(text.c_str() + v[2]);
            if (index % kStride == 0)
            {
                // Copies the text up to the opening quote and puts the new value after it. The old
                // value is skipped because the next copy starts at v[5], the closing quote.
                out.append(text, at, v[4] - at);
                out += "changed " + std::to_string(index);
            }
            else
                out.append(text, at, v[5] - at);
            at = v[5];
        }
        // Copies what follows the last value; with no match at all this is the whole file.
        out.append(text, at, std::string::npos);
        std::ofstream(f.folder / "pcre.cs", std::ios::binary) << out;
        benchmark::DoNotOptimize(out.data());
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
    state.SetComplexityN(f.declarations);
}
BENCHMARK(BM_Pcre2OnePass)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity();
} // namespace

// Written out instead of BENCHMARK_MAIN because the fixture has to be destroyed before main
// returns.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The engine's own statics outlive the fixture only when it ends here.
    fixtureSlot().reset();
    benchmark::Shutdown();
    return 0;
}
