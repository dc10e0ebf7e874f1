// Teleport markers: class records, the shared datablock and the tile they
// mark; the highlighting switch of the interactive objects.
#include "krn_common/teleportMarker.h"

#include <cstdlib>
#include <strings.h>
#include <typeinfo>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "krn_common/gameIO.h"
#include "krn_common/mapObjectDrawing.h"
#include "renderInstance/renderPassManager.h"
#include "scene/simPath.h"

namespace
{
constexpr const char* kMarkerDataDoc = "@brief The datablock of a TeleportMarker.\n\n";
constexpr const char* kMarkerDoc = "@brief A place on the level to which scripts move characters.\n\n";

// One flag for the whole program, not one per marker. It starts off, and toggleHighlight() is what
// changes it.
bool gHighlighting = false;
} // namespace

std::int32_t TypeTeleportMarkerRef = -1;
std::int32_t TypeTeleportMarkerDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<TeleportMarker> gTypeTeleportMarkerRef(&TypeTeleportMarkerRef, "TypeTeleportMarkerRef");
SimObjectRefConsoleBaseType<TeleportMarkerData> gTypeTeleportMarkerDataRef(&TypeTeleportMarkerDataRef, "TypeTeleportMarkerDataRef");
} // namespace

ConcreteClassRep<TeleportMarkerData> TeleportMarkerData::sClassRep("TeleportMarkerData", "TypeTeleportMarkerData",
                                                                   &StaticShapeData::sClassRep, "", kMarkerDataDoc,
                                                                   AbstractClassRep::GameGroupMask,
                                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* TeleportMarkerData::staticGetType()
{
    // Asking the parent for its type here builds that one first, so the chain of types is complete
    // whichever class is queried first.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TeleportMarkerData, _Private::_ConcreteClassBase<TeleportMarkerData>>>
        sType("TeleportMarkerData", &EngineExportScope::root(), kMarkerDataDoc,
              StaticShapeData::staticGetType());
    return &*sType;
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
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TeleportMarker, _Private::_ConcreteClassBase<TeleportMarker>>>
        sType("TeleportMarker", &EngineExportScope::root(), kMarkerDoc, StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TeleportMarker::getType() const
{
    return staticGetType();
}

// The type passed is fixed as TeleportMarker, so an object of a derived class would be handed over
// under this type as well.
TeleportMarker::TeleportMarker() : KrnRegistryObject(typeid(TeleportMarker), this) {}

TeleportMarker::~TeleportMarker() = default;

// On the server the datablock is looked up by the fixed DataBlockName and replaces whatever the
// object was given. Other objects go straight to the parent with the datablock they have.
bool TeleportMarker::onAdd()
{
    if (isServerObject())
    {
        // The cast gives null both for a missing object and for one that isn't a GameBaseData, so
        // the two cases share the warning and the refusal.
        auto* data = dynamic_cast<GameBaseData*>(Sim::lookupObject(DataBlockName));
        if (!data)
        {
            CIO::warning("%s - datablock not found", "TeleportMarker::onAdd");
            return false;
        }
        // Before registration the datablock is just put in place for Parent::onAdd() below, so
        // this must come first. An object already registered has to go through onNewDataBlock(),
        // and only when the datablock really differs.
        if (!isProperlyAdded())
            mDataBlock = data;
        else if (data != mDataBlock && !onNewDataBlock(data, false))
            return false;
    }
    return Parent::onAdd();
}

// The cast serves only as a type test. It runs first, so the parent is never handed null or a
// datablock of another class.
bool TeleportMarker::onNewDataBlock(GameBaseData* data, bool reload)
{
    return dynamic_cast<TeleportMarkerData*>(data) && Parent::onNewDataBlock(data, reload);
}

// Plays "ambient" in script thread slot 0, the slot that onEditorClosed() destroys; both must name
// the same one. The result is ignored, so a failure to start it is not reported.
void TeleportMarker::onEditorOpened()
{
    (void)setScriptThreadSequenceByName(0, "ambient");
}

void TeleportMarker::onEditorClosed()
{
    (void)destroyScriptThread(0);
}

void TeleportMarker::prepareRender(SceneRenderState* state)
{
    // Outside the mission editor neither the shape nor the square is submitted, so a marker stays
    // invisible in play.
    if (!gEditingMission)
        return;
    Parent::prepareRender(state);
    // Only hands the drawing over; renderTileSquare() runs when the delegate is called. The
    // delegate is bound to this marker.
    MapObjectDrawing::submitEditorDrawing(state,
                                          RenderDelegate::fromMethod<&TeleportMarker::renderTileSquare>(this));
}

void TeleportMarker::renderTileSquare(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // The square is drawn with its own state block, so a pass that imposes a material can't be
    // honoured and is skipped.
    if (overrideMaterial || !device || !gGameMap)
        return;
    const TilePos tile = getTile();
    const Point3F centre = gGameMap->tileToWorld2D(tile.x, tile.y);
    // Written to depth, unlike the other objects' marks: the square is the
    // marker's solid footprint.
    GFXStateBlockSpec spec = MapObjectDrawing::translucentSpec();
    spec.setDepth(true, true);
    // A tile is one world unit wide, so half a unit each way covers it: centre (10.5, 4.5) gives
    // corners (10, 4) and (11, 5). The lift of 0.05 keeps the square from coinciding with the
    // floor and flickering.
    device->getDrawHelper()->drawRectAtZ(spec, Point2F(centre.x - 0.5f, centre.y - 0.5f),
                                         Point2F(centre.x + 0.5f, centre.y + 0.5f),
                                         gGameMap->getTileHeight(tile) + 0.05f, ColorI(0, 0, 255, 128));
}

// The height chooses the floor, so markers above one another on the same x and y can report
// different tiles. Without a map the result is a default TilePos.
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

// The value is a go-ahead, not the new state: "true" in any case or a non-zero number flips the
// flag, so "1" twice ends where it began. Null, "0", "false" and other text without a leading
// number leave it alone.
void TeleportMarker::toggleHighlight(const char* value)
{
    if (value && (strcasecmp(value, "true") == 0 || std::atof(value) != 0.0))
        gHighlighting = !gHighlighting;
}

// The bounds 2, 2 count the function's own name, so script passes exactly one argument, found in
// argv[1].
ConsoleFunction(highlightInteractiveObjects, void, 2, 2, "")
{
    TeleportMarker::toggleHighlight(argv[1].getText());
}

ENGINE_EXPORT_CREATE(TeleportMarkerData);
ENGINE_EXPORT_STATIC_GET_TYPE(TeleportMarkerData);
ENGINE_EXPORT_CREATE(TeleportMarker);
ENGINE_EXPORT_STATIC_GET_TYPE(TeleportMarker);
