// Feeds arbitrary bytes as a caption template, an object name and an
// internal name (split at the first two zero bytes) to the world editor's
// caption expansion. Templates and names come from level files: the caption
// must never read past them, grow beyond 1,023 characters or keep a token
// name of more than 79.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "fuzzReach.h"
#include "gui/worldeditor/worldEditor.h"

namespace
{
struct CaptionWorld
{
    CaptionWorld()
    {
        Con::initScriptEngine();
        Sim::init();
    }
};

// Level fields are texts of a few kilobytes at most; longer inputs only
// take longer.
constexpr std::size_t kMaxInputBytes = 16384;

std::string takePart(const std::uint8_t*& data, const std::uint8_t* end)
{
    const std::uint8_t* start = data;
    while (data < end && *data != 0)
        ++data;
    std::string part(reinterpret_cast<const char*>(start), static_cast<std::size_t>(data - start));
    if (data < end)
        ++data;
    return part;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CaptionWorld world;
    if (size > kMaxInputBytes)
        return 0;
    const std::uint8_t* end = data + size;
    const std::string format = takePart(data, end);
    const std::string name = takePart(data, end);
    const std::string internal = takePart(data, end);

    auto* object = new SimObject;
    if (!object->addToSim())
        std::abort();
    if (!name.empty())
        (void)object->assignName(name.c_str());
    object->setInternalName(internal.c_str());
    const std::string caption = WorldEditor::expandObjectText(object, format.c_str());
    if (caption.size() > 1023)
        std::abort();
    object->deleteObject();
    fuzz::reachedReader();
    return 0;
}
