// Reads arbitrary bytes as a settings file: every input must give false or a
// set of fields, never a crash, hang or runaway allocation, and a file that
// is refused must leave the stored values as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "fuzzFolder.h"
#include "fuzzReach.h"
#include "util/settings.h"

namespace
{
struct Engine
{
    Engine()
    {
        Con::initScriptEngine();
        Sim::init();
        path = (folder.path() / "settings.xml").string();
    }
    fuzz::ProcessFolder folder{"quenor_settingsfuzz"};
    std::string path;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine engine;
    // Settings files are small; big inputs only slow the search down.
    if (size > 64 * 1024)
        return 0;
    if (FILE* file = std::fopen(engine.path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    else
        return 0;

    auto* settings = new Settings;
    if (!settings->assignName("FuzzSettings") || !settings->addToSim())
    {
        delete settings;
        return 0;
    }
    settings->setFile(engine.path.c_str());
    settings->setValue("kept/value", "1");
    settings->setDefaultValue("kept/value", "0");
    if (!settings->read() && std::string(settings->value("kept/value", "")) != "1")
        std::abort();
    settings->deleteObject();
    fuzz::reachedReader();
    return 0;
}
