// Runs arbitrary bytes through the GUI editor's paste check alone: the text
// is parsed and its tree walked, nothing is run and nothing is created.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "fuzzReach.h"
#include "gui/editor/guiClipboardText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (Con::initScriptEngine(), Sim::init(), true);
    (void)started;
    if (size > 0x10000u)
        return 0;
    // The clipboard hands over text up to its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)GuiClipboardText::isGuiObjectText(text.c_str());
    fuzz::reachedReader();
    return 0;
}
