/*
 * Sorts the objects met by a container search into waters and physical zones and folds each into
 * the one ContainerQueryInfo passed as the key. Flows and zone forces add up and gravity factors
 * multiply, while the other water values are all taken from a single winning water. The record
 * accumulates from call to call, so its start values must be set before each search.
 */
#include "qnr/level/containerQuery.h"

#include "environment/waterObject.h"
#include "math/mPoint2.h"
#include "qnr/level/physicalZone.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"

void findWaterAndPhysicalZones(SceneObject* object, void* key)
{
    if (object->getTypeMask() & WaterObjectType)
        addWaterToQuery(object, key);
    else if (object->getTypeMask() & PhysicalZoneObjectType)
        addPhysicalZoneToQuery(object, key);
}

void addWaterToQuery(SceneObject* object, void* key)
{
    auto* water = dynamic_cast<WaterObject*>(object);
    if (!water)
        return;
    auto& info = *static_cast<ContainerQueryInfo*>(key);
    const Point3F centre = info.box.getCenter();
    const Point3F testPoint(centre.x, centre.y, info.box.minExtents.z);
    const float coverage = water->submergedFraction(info.box);
    if (coverage == 0.0f)
        return;
    // Added before the coverages are compared, so a water that loses still pushes: with coverages
    // 0.6 and then 0.4 both flows count, but the record keeps describing the first.
    info.appliedForce += water->flowAt(testPoint);
    // Of equal coverages the water found last wins.
    if (info.waterCoverage > coverage)
        return;
    info.waterCoverage = coverage;
    info.liquidType = water->getLiquidType();
    info.waterViscosity = water->getViscosity();
    info.waterDensity = water->getDensity();
    info.waterHeight = water->surfaceHeightAt(Point2F(testPoint.x, testPoint.y));
    info.waterObject = water;
}

void addPhysicalZoneToQuery(SceneObject* object, void* key)
{
    auto* zone = dynamic_cast<PhysicalZone*>(object);
    if (!zone)
        return;
    auto& info = *static_cast<ContainerQueryInfo*>(key);
    // Boxes that only touch overlap; the zone need not hold the whole box.
    if (!SceneContainer::boxesOverlap(info.box, zone->getWorldBox()) || !zone->isActive())
        return;
    info.gravityScale *= zone->getGravityMod();
    info.appliedForce += zone->getAppliedForce();
}
