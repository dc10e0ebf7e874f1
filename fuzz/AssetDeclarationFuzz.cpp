// Arbitrary bytes as an asset declaration file: in the XML form through the
// asset manager's declared-asset visitor, which sees every property the parse
// yields (asset settings, "@asset=" and "@assetFile=" values); in the binary
// form, which has no visitor parse, through the reader that loads the asset.
#include "assets/vrixAssetVisitors.h"
#include "fuzzReach.h"
#include "vrixFuzzSupport.h"

namespace
{
void parseAs(const char* name, const std::uint8_t* data, std::size_t size)
{
    const String path = String("vrixfuzz:/") + name;
    {
        FileStream out;
        if (!out.open(path, Quenor::FS::AccessMode::Write))
            return;
        out.write(static_cast<std::uint32_t>(size), data);
    }
    Vrix vrix;
    VrixAssetDeclaredVisitor visitor;
    visitor.reset();
    (void)vrix.parse((String("^vrixfuzz/") + name).c_str(), visitor);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    VrixFuzz::start();
    parseAs("input.asset.vrix", data, size);
    VrixFuzz::readAs("input.asset.vrixbin", data, size);
    fuzz::reachedReader();
    return 0;
}
