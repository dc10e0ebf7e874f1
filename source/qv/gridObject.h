// GridObject: the scene object that shows the tactical tile grid, one per
// map, named "theGridObject". Only the object itself and its display mode
// are here so far; drawing the grid comes with the grid's renderer.
#pragma once

#include <cstdint>

#include "scene/sceneObject.h"

class GridObject : public SceneObject
{
    using Parent = SceneObject;

public:
    static constexpr const char* ObjectName = "theGridObject";

    enum DisplayMode : std::int32_t
    {
        DisplayOff = 0,
        DisplayEditorGrid = 1,
        DisplayWorldGrid = 2,
        DisplayGameGrid = 3,
    };

    static ConcreteClassRep<GridObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    std::int32_t getDisplayMode() const { return mDisplayMode; }
    void setDisplayMode(std::int32_t mode) { mDisplayMode = mode; }

private:
    std::int32_t mDisplayMode = DisplayOff;
};
