// Reads arbitrary bytes as a shader text and makes the rewrites the HLSL
// compiler makes before glslang sees it: every input must come back as some
// text, never a crash, hang or runaway allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzReach.h"
#include "shim/d3dx9/d3dxHlslText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)HlslText::hoistUniformParameters(text, "main");
    HlslText::renamePositionSemantic(text);
    (void)HlslText::declaredRegisters(text);
    (void)HlslText::offsetSemantic(HlslText::normalizedSemantic(text.substr(0, 40)), 3);
    fuzz::reachedReader();
    return 0;
}
