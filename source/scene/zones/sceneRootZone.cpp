#include "scene/zones/sceneRootZone.h"

SceneRootZone::SceneRootZone()
{
    // Neither ghosted nor always in scope, and not a static object.
    setNetFlags(getNetFlags() & ~(Ghostable | ScopeAlways));
    setTypeMask(getTypeMask() & ~StaticObjectType);
    setGlobalBounds();
}

String SceneRootZone::describeClass() const
{
    return String::format("%s|SceneRootZone", Parent::describeClass().c_str());
}

bool SceneRootZone::getOverlappingZones(const Box3F&, std::uint32_t* zones, std::uint32_t& count)
{
    zones[0] = 0;
    count = 1;
    return false;
}
