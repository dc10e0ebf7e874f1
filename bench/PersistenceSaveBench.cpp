// Saving 1,000 changed objects into a script file of 20,000 declarations:
// PersistenceManager::saveDirty (load, parse, 1,000 in-place value
// rewrites, write), against the same 1,000 rewrites made by one PCRE2 pass
// over the file read whole and written back.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
constexpr int kStride = kDeclarations / kChanged;

std::string fixtureText()
{
    std::string text = "// Benchmark fixture.\n";
    for (int i = 0; i < kDeclarations; ++i)
        text += "new ScriptObject(PmBench" + std::to_string(i) + ") {\n   pmBenchValue = \"" +
                std::to_string(i) + "\";\n};\n";
    return text;
}

struct Fixture
{
    Fixture()
    {
        Con::initScriptEngine();
        Sim::init();
        folder = std::filesystem::temp_directory_path() / ("quenor_pmbench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Quenor::FS::getMountSystem().mount(
            String("pmbench"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str()))));
        text = fixtureText();
        const InternedString value = StringTable::get().insert("pmBenchValue");
        for (int n = 0; n < kChanged; ++n)
        {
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
            object->setDataField(value, nullptr, ("changed " + std::to_string(i)).c_str());
            objects.push_back(object);
        }
    }
    ~Fixture()
    {
        for (SimObject* object : objects)
            object->deleteObject();
        Quenor::FS::unmount(String("pmbench"));
        std::filesystem::remove_all(folder);
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    void writeFixture(const char* name) const { std::ofstream(folder / name, std::ios::binary) << text; }

    std::filesystem::path folder;
    std::string text;
    std::vector<SimObject*> objects;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_SaveDirty(benchmark::State& state)
{
    Fixture& f = fixture();
    PersistenceManager manager;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.writeFixture("objects.cs");
        for (SimObject* object : f.objects)
            (void)manager.setDirty(object, "pmbench:/objects.cs");
        state.ResumeTiming();
        if (!manager.saveDirty())
            state.SkipWithError("saveDirty failed");
    }
    const std::string saved = [&]
    {
        std::ifstream in(f.folder / "objects.cs", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    if (saved.find("pmBenchValue = \"changed 19980\";") == std::string::npos)
        state.SkipWithError("the last object was not written");
}
BENCHMARK(BM_SaveDirty)->Unit(benchmark::kMillisecond);

void BM_Pcre2OnePass(benchmark::State& state)
{
    Fixture& f = fixture();
    int error = 0;
    PCRE2_SIZE offset = 0;
    const char* pattern = "new ScriptObject\\(PmBench(\\d+)\\) \\{\\n   pmBenchValue = \"([^\"]*)\";";
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error,
                                     &offset, nullptr);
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
        out.reserve(text.size() + kChanged * 16);
        PCRE2_SIZE at = 0;
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        while (pcre2_match(code, subject, text.size(), at, 0, match, nullptr) > 0)
        {
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(match);
            const int index = std::atoi(text.c_str() + v[2]);
            if (index % kStride == 0)
            {
                out.append(text, at, v[4] - at);
                out += "changed " + std::to_string(index);
            }
            else
                out.append(text, at, v[5] - at);
            at = v[5];
        }
        out.append(text, at, std::string::npos);
        std::ofstream(f.folder / "pcre.cs", std::ios::binary) << out;
        benchmark::DoNotOptimize(out.data());
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
}
BENCHMARK(BM_Pcre2OnePass)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
