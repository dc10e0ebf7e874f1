// Compiled-shader (".csf") files come from disk next to the shader sources.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "gfx/D3D9/gfxD3D9Shader.h"

// Parses one input as a compiled shader through an in-memory stream, filling local layouts, code
// and samplers that are destroyed on return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An input of exactly 1,048,576 bytes still passes; the bound also keeps the 32-bit size cast
    // lossless.
    if (size > 1u << 20)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.data(), true, false);
    GFXD3D9ShaderBufferLayout floatLayout;
    GFXD3D9ShaderBufferLayout intLayout;
    std::vector<std::uint8_t> code;
    std::vector<GFXShaderConstInfo> samplers;
    (void)GFXD3D9Shader::readCompiledShader(stream, floatLayout, intLayout, code, samplers);
    fuzz::reachedReader();
    return 0;
}
