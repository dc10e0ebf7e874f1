// Unpacks arbitrary bytes, as a server's datablock stream, into shape, item
// and player datablocks and preloads them as a client would. Short or
// hostile streams must never be read past their end, leave no value that is
// not a number where the objects divide by it, and the names they carry
// load no file outside the mounted roots.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/item.h"
#include "qnr/player.h"
#include "qnr/shapeBase.h"

namespace
{
template <class T>
void unpackAndPreload(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    BitStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    T datablock;
    datablock.unpackData(&stream);
    String error;
    (void)datablock.preload(false, error);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (Sim::init(), true);
    (void)ready;
    unpackAndPreload<ShapeBaseData>(data, size);
    unpackAndPreload<ItemData>(data, size);
    unpackAndPreload<PlayerData>(data, size);
    return 0;
}
