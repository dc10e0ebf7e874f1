// What the two Vrix fuzz targets share: a running script engine and object
// kernel, a memory volume the bytes are read from, and the removal of every
// object a read left registered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "persistence/vrix/vrix.h"

namespace VrixFuzz
{
inline void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Con::initScriptEngine();
    Sim::init();
    Quenor::FS::FileSystemRef memory(new Quenor::Mem::MemFileSystem(String("vrixfuzz:/")));
    Quenor::FS::getMountSystem().mount(String("vrixfuzz"), memory);
    Con::setScriptPathExpando("vrixfuzz", "vrixfuzz:/", false);
}

/// Reads the bytes as the named file with the given form and deletes
/// whatever the read registered.
inline void readAs(const char* name, const std::uint8_t* data, std::size_t size)
{
    start();
    const String path = String("vrixfuzz:/") + name;
    {
        FileStream out;
        if (!out.open(path, Quenor::FS::AccessMode::Write))
            return;
        out.write(static_cast<std::uint32_t>(size), data);
    }
    auto* marker = new SimObject;
    if (!marker->addToSim())
        return;
    const SimObjectId first = marker->getId();
    marker->deleteObject();

    Vrix vrix;
    vrix.read((String("^vrixfuzz/") + name).c_str());

    auto* end = new SimObject;
    if (!end->addToSim())
        return;
    const SimObjectId last = end->getId();
    end->deleteObject();
    // Newest first, so members leave their sets before the sets go.
    for (SimObjectId id = last; id > first; --id)
        if (SimObject* object = Sim::lookupObjectById(id - 1))
            object->deleteObject();
}
} // namespace VrixFuzz
