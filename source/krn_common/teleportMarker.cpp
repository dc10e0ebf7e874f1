// Teleport markers: class records, the shared datablock and the tile they
// mark; the highlighting switch of the interactive objects.
#include "krn_common/teleportMarker.h"

#include <cstdlib>
#include <strings.h>
#include <typeinfo>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"

namespace
{
constexpr const char* kMarkerDataDoc = "@brief The datablock of a TeleportMarker.\n\n";
constexpr const char* kMarkerDoc = "@brief A place on the level to which scripts move characters.\n\n";

bool gHighlighting = false;
} // namespace

ConcreteClassRep<TeleportMarkerData> TeleportMarkerData::sClassRep("TeleportMarkerData", "TypeTeleportMarkerData",
                                                                   &StaticShapeData::sClassRep, "", kMarkerDataDoc,
                                                                   AbstractClassRep::GameGroupMask,
                                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* TeleportMarkerData::staticGetType()
{
    static EngineClassTypeInfo<TeleportMarkerData, _Private::_ConcreteClassBase<TeleportMarkerData>> sType(
        "TeleportMarkerData", &EngineExportScope::root(), kMarkerDataDoc, StaticShapeData::staticGetType());
    return &sType;
}

const EngineTypeInfo* TeleportMarkerData::getType() const
{
    return staticGetType();
}

ConcreteClassRep<TeleportMarker> TeleportMarker::sClassRep("TeleportMarker", "TypeTeleportMarker",
                                                           &StaticShape::sClassRep, "", kMarkerDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TeleportMarker::staticGetType()
{
    static EngineClassTypeInfo<TeleportMarker, _Private::_ConcreteClassBase<TeleportMarker>> sType(
        "TeleportMarker", &EngineExportScope::root(), kMarkerDoc, StaticShape::staticGetType());
    return &sType;
}

const EngineTypeInfo* TeleportMarker::getType() const
{
    return staticGetType();
}

TeleportMarker::TeleportMarker() : KrnRegistryObject(typeid(TeleportMarker), this) {}

TeleportMarker::~TeleportMarker() = default;

bool TeleportMarker::onAdd()
{
    if (isServerObject())
    {
        auto* data = dynamic_cast<GameBaseData*>(Sim::lookupObject(DataBlockName));
        if (!data)
        {
            CIO::warning("%s - datablock not found", "TeleportMarker::onAdd");
            return false;
        }
        if (!isProperlyAdded())
            mDataBlock = data;
        else if (data != mDataBlock && !onNewDataBlock(data, false))
            return false;
    }
    return Parent::onAdd();
}

bool TeleportMarker::onNewDataBlock(GameBaseData* data, bool reload)
{
    return dynamic_cast<TeleportMarkerData*>(data) && Parent::onNewDataBlock(data, reload);
}

TilePos TeleportMarker::getTile() const
{
    if (!gGameMap)
        return {};
    const Point3F position = getPosition();
    const TilePoint tile = gGameMap->worldToTile(position);
    return {tile.x, tile.y, gGameMap->getFloorByHeight(tile, position.z)};
}

bool TeleportMarker::isHighlighting()
{
    return gHighlighting;
}

void TeleportMarker::toggleHighlight(const char* value)
{
    if (value && (strcasecmp(value, "true") == 0 || std::atof(value) != 0.0))
        gHighlighting = !gHighlighting;
}

ConsoleFunction(highlightInteractiveObjects, void, 2, 2, "")
{
    TeleportMarker::toggleHighlight(argv[1].getText());
}
