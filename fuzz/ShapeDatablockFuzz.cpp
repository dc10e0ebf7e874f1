// Unpacks arbitrary bytes, as a server's datablock stream, into shape, item,
// player, unit, rigid shape, image, projectile, mounted-item and debris
// datablocks, and preloads them
// as a client would; the debris and unit datablocks are also registered,
// which validates them and resolves the ids they carry. Short or hostile
// streams must never be read past their end, leave no value that is not a
// number where the objects divide by it, and the names they carry load no
// file outside the mounted roots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "fuzzReach.h"
#include "qnr/shapes/debris.h"
#include "qnr/shapes/item.h"
#include "qnr/shapes/player.h"
#include "qnr/shapes/rigidShape.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "qv/units/mountedItemData.h"
#include "qv/units/projectileData.h"
#include "qv/units/rtsUnitData.h"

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
    unpackAndPreload<ShapeBaseImageData>(data, size);
    unpackAndPreload<ProjectileData>(data, size);
    unpackAndPreload<MountedItemData>(data, size);

    std::vector<std::uint8_t> bytes(data, data + size);
    String error;
    // A unit datablock resolves the emitter ids it carries when registered.
    auto* unit = new RTSUnitData();
    BitStream unitBits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    unit->unpackData(&unitBits);
    if (unit->addToSim())
    {
        (void)unit->preload(false, error);
        unit->deleteObject();
    }
    else
        delete unit;

    RigidShapeData rigid;
    BitStream rigidBits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    rigid.unpackData(&rigidBits);
    // A preload that succeeds leaves the sub-step count bounded.
    if (rigid.preload(false, error) &&
        (rigid.integration < 0 || rigid.integration > RigidShapeData::MaxIntegration))
        std::abort();

    auto* debris = new DebrisData();
    BitStream debrisBits(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    debris->unpackData(&debrisBits);
    if (!debris->addToSim())
    {
        delete debris;
        return 0;
    }
    // Registration leaves every value in its range.
    if (static_cast<std::uint32_t>(debris->numBounces) > 10000u ||
        static_cast<std::uint32_t>(debris->bounceVariance) > static_cast<std::uint32_t>(debris->numBounces) ||
        !(debris->lifetime >= 0.0f && debris->lifetime <= 1000.0f))
        std::abort();
    (void)debris->preload(false, error);
    debris->deleteObject();
    fuzz::reachedReader();
    return 0;
}
