// Loads arbitrary bytes as a script file into the declaration model, then
// saves a changed object into the same bytes on disk through the
// persistence manager: whatever the file holds, the parse and every edit
// stay inside the text, and the object is deleted again so every run starts
// alike.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/runtime/consoleInit.h"
#include "console/sim/declarationModel.h"
#include "console/sim/persistenceManager.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/mountSystem.h"
#include "fuzzFolder.h"
#include "fuzzReach.h"
#include "platform/posixVolume.h"

namespace
{
const std::filesystem::path& startFolder()
{
    static const fuzz::ProcessFolder scratch("quenor_declfuzz");
    const std::filesystem::path& folder = scratch.path();
    Quenor::FS::getMountSystem().mount(
        String("declfuzz"),
        Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(folder.string().c_str()))));
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (Con::initScriptEngine(), Sim::init(), true);
    static const std::filesystem::path& folder = startFolder();
    (void)started;
    if (size > 0x10000u)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    {
        DeclarationModel model;
        if (model.load("declfuzz:/model.cs", bytes, size))
            for (ParsedObject* object : model.getObjects())
            {
                model.refresh(object);
                for (ParsedProperty& property : object->properties)
                    if (property.isEditable())
                        (void)model.replaceText(property.valueLine, property.valuePosition,
                                                property.valueEndLine, property.valueEndPosition, "\"v\"");
            }
    }

    std::ofstream(folder / "file.cs", std::ios::binary).write(bytes, static_cast<std::streamsize>(size));
    auto* object = new SimObject;
    object->assignName("A");
    if (!object->addToSim())
        return 0;
    object->setDeclaredName("A");
    object->setInternalName("inner");
    object->setDataField(StringTable::get().insert("f"), nullptr, "changed \"value\"");
    object->setDataField(StringTable::get().insert("added"), nullptr, "new");
    {
        PersistenceManager manager;
        (void)manager.setDirty(object, "declfuzz:/file.cs");
        (void)manager.saveDirty();
    }
    object->deleteObject();
    fuzz::reachedReader();
    return 0;
}
