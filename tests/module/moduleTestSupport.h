// Helpers of the module tests: absolute native paths through the "C" drive,
// field access by name, and module folders written on disk.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/sim/simObject.h"
#include "core/mountSystem.h"
#include "platform/posixVolume.h"
#include "support/tempFolder.h"

namespace test
{
/// Absolute native paths ("/tmp/...") for the length of a test.
class NativeDrive
{
public:
    NativeDrive() : mFs(Platform::createNativeFS(String("C:/")))
    {
        Quenor::FS::getMountSystem().mount(String("C"), mFs);
    }
    ~NativeDrive() { Quenor::FS::getMountSystem().unmountFileSystem(mFs); }
    NativeDrive(const NativeDrive&) = delete;
    NativeDrive& operator=(const NativeDrive&) = delete;

private:
    Quenor::FS::FileSystemRef mFs;
};

inline void setField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(StringTable::get().insert(name), nullptr, value);
}

inline std::string field(SimObject* object, const char* name)
{
    return object->getDataField(StringTable::get().insert(name), nullptr);
}

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A module definition file holding the attributes given ("ModuleId=\"A\" ...").
inline void writeModule(const std::filesystem::path& file, const std::string& attributes)
{
    writeFile(file, "<ModuleDefinition\n    " + attributes + " />\n");
}
} // namespace test
