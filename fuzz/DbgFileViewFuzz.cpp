// Reads arbitrary bytes as a script file shown in the debugger's file view:
// the open splits and cleans the lines, then finds and the hover detection
// run over every line. Binary bytes, NUL bytes and very long lines must
// neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "fuzzReach.h"
#include "gfx/gFont.h"
#include "gui/core/guiTestFont.h"
#include "gui/editor/guiDebugger.h"
#include "platform/posixVolume.h"

namespace
{
// Builds one debugger view on the first input and reuses it for all later ones. Each input is
// written to a scratch folder, opened through the volume mounted on that folder, then probed by
// position and searched. The view and the folder live until an exit handler removes them.
struct ViewSetup
{
    DbgFileView* view = nullptr;
    std::filesystem::path folder;
};

ViewSetup startView()
{
    ViewSetup setup;
    // The process id keeps fuzzers running side by side out of each other's folder.
    setup.folder = std::filesystem::temp_directory_path() / ("dbgViewFuzz" + std::to_string(getpid()));
    std::filesystem::create_directories(setup.folder);
    Con::initScriptEngine();
    Sim::init();
    Con::setVariable("$pref::GUI::disableFontCache", "1");
    GFont::refreshPreferences();
    (void)PlatformFont::setFactory(&test::GuiTestFont::make);
    Quenor::FS::getMountSystem().mount(
        String("dbgfuzz"), new Quenor::Posix::PosixFileSystem(String(setup.folder.string().c_str())));
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 14; };"
                      "new GuiControlProfile(GuiTooltipProfile);"
                      "new GuiControl(fuzzViewRoot) { extent = \"400 200\";"
                      "  new DbgFileView(fuzzView); };");
    const std::filesystem::path folder = setup.folder;
    // The exit handler must be a plain function pointer, so its lambda cannot capture and reads
    // the path from static storage.
    static std::filesystem::path sFolder;
    sFolder = folder;
    std::atexit(
        []
        {
            // Reverse of the creation order: the controls go before the profiles.
            for (const char* name : {"fuzzViewRoot", "GuiTooltipProfile", "GuiDefaultProfile"})
                if (SimObject* object = Sim::lookupObject(name))
                    object->deleteObject();
            // With an error code, a failed removal does not throw out of the exit handler.
            std::error_code ignored;
            std::filesystem::remove_all(sFolder, ignored);
        });
    if (auto* root = dynamic_cast<GuiControl*>(Sim::lookupObject("fuzzViewRoot")))
        root->awaken();
    // Null if the script made no such view; every input then returns early.
    setup.view = dynamic_cast<DbgFileView*>(Sim::lookupObject("fuzzView"));
    return setup;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ViewSetup setup = startView();
    if (!setup.view || size > (1u << 20))
        return 0;
    // A new name each time: the view does not read a file it already shows.
    static std::uint64_t serial = 0;
    const std::string name = "input" + std::to_string(serial++) + ".cs";
    {
        // The scope closes the stream, so the bytes are flushed before the view opens the file.
        std::ofstream out(setup.folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    DbgFileView& view = *setup.view;
    (void)view.open(("dbgfuzz:/" + name).c_str());
    std::filesystem::remove(setup.folder / name);

    const std::uint32_t lines = view.getLineCount();
    for (std::uint32_t i = 0; i < lines && i < 2000; ++i)
    {
        const std::string& text = view.getLineText(i);
        // Long lines get a wider step to bound the probes: 1600 characters give a step of 700 and
        // 17 probes, while 64 characters keep step 7 and take 66.
        const std::int32_t step = text.size() > 64 ? static_cast<std::int32_t>(text.size() / 16) * 7 : 7;
        // The extra 14 carries probes past the end of the text, so even an empty line is probed
        // twice, at 0 and 7.
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(text.size()) * 7 + 14; x += step)
            (void)view.findVariableAt(Point2I(DbgFileView::kTextOffset + x, static_cast<std::int32_t>(i) * 16 + 3));
    }
    // Eight finds per string at most, so the loop ends even if every find succeeds.
    for (const char* find : {"$", "function", "%"})
        for (int i = 0; i < 8 && view.findString(find); ++i)
        {
        }
    fuzz::reachedReader();
    return 0;
}
