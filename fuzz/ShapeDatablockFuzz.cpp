// Unpacks arbitrary bytes, as a server's datablock stream, into a shape
// datablock and preloads it as a client would. Short or hostile streams must
// never be read past their end, and the names they carry load no file
// outside the mounted roots.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/shapeBase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (Sim::init(), true);
    (void)ready;
    std::vector<std::uint8_t> bytes(data, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    ShapeBaseData shape;
    shape.unpackData(&stream);
    String error;
    (void)shape.preload(false, error);
    return 0;
}
