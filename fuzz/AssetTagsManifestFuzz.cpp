// Arbitrary bytes as an asset tags manifest file, in the XML and the binary
// form: whatever object the read makes is dropped again; a manifest read is
// first written back, so what was kept of broken input is also persistable.
// An asset manager "AssetDatabase" answers the manifest's declared-id checks.
#include "assets/assetManager.h"
#include "assets/assetTagsManifest.h"
#include "fuzzReach.h"
#include "vrixFuzzSupport.h"

namespace
{
void readAs(const char* name, const std::uint8_t* data, std::size_t size)
{
    const String path = String("vrixfuzz:/") + name;
    {
        FileStream out;
        if (!out.open(path, Quenor::FS::AccessMode::Write))
            return;
        out.write(static_cast<std::uint32_t>(size), data);
    }
    Vrix vrix;
    SimObject* object = vrix.read((String("^vrixfuzz/") + name).c_str());
    if (auto* manifest = dynamic_cast<AssetTagsManifest*>(object))
    {
        for (std::uint32_t index = 0; index < manifest->getTagCount(); ++index)
            (void)manifest->findTag(manifest->getTag(static_cast<std::int32_t>(index)));
        (void)vrix.write(manifest, "^vrixfuzz/written.vrix");
    }
    if (object)
        object->deleteObject();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    VrixFuzz::start();
    static AssetManager* manager = []
    {
        auto* made = new AssetManager;
        if (!made->addToSim("AssetDatabase"))
        {
            delete made;
            return static_cast<AssetManager*>(nullptr);
        }
        return made;
    }();
    (void)manager;
    readAs("manifest.vrix", data, size);
    readAs("manifest.vrixbin", data, size);
    fuzz::reachedReader();
    return 0;
}
