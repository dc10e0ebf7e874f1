// ISceneLight: the interface of scene objects that add lights to a frame.
// The light manager asks every collected light object for its lights; the
// object registers them with addFrameLight or setSpecialLight.
//
// Contract: main thread only; called between the start of a scene render
// and the manager's clearing of the frame lights.
#pragma once

class LightManager;
struct LightInfo;

class ISceneLight
{
public:
    virtual ~ISceneLight() = default;
    /// Registers the object's lights with the manager for this frame.
    virtual void submitLights(LightManager* manager, bool staticLighting) = 0;
    /// The object's light, or null.
    virtual LightInfo* getLightInfo() = 0;
};
