// Constant buffer layouts come from compiled-shader cache files on disk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "gfx/genericConstBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.data(), true, false);
    GenericConstBufferLayout layout;
    if (!layout.read(stream) || layout.getBufferSize() > (1u << 24))
        return 0;
    // A block over what was read takes every parameter's value in bounds.
    GenericConstBuffer buffer(&layout);
    std::vector<std::uint8_t> value(256, 0x5A);
    ConstBufferParam param;
    for (std::uint32_t i = 0; layout.getParameter(i, param); ++i)
        (void)buffer.set(param, param.constType, param.size < value.size() ? param.size : 256, value.data());
    std::uint32_t offset = 0;
    std::uint32_t taken = 0;
    (void)buffer.takeDirty(offset, taken);
    fuzz::reachedReader();
    return 0;
}
