// SceneObjectLightingPlugin: what a lighting system keeps on one scene
// object (the basic lighting's projected shadow). An object holds at most
// one plug-in.
#pragma once

#include <cstdint>

class SceneObjectLightingPlugin
{
public:
    virtual ~SceneObjectLightingPlugin() = default;
    /// Drops what the plug-in built, to be built again when next needed.
    virtual void resetLighting() {}
    virtual std::uint32_t packUpdate() = 0;
    virtual void unpackUpdate() = 0;
};
