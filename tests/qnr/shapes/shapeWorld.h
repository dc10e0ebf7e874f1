// A small world for the tests of moving shapes: script engine, kernel and
// scene managers, a mounted folder with the sample shape, datablocks that
// load it, objects placed in the server scene and static boxes made of the
// shape's collision box. Everything made is deleted with the world.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"

namespace test
{
/// A camera at (0, y, 0) looking along +y with a 90 degree view.
inline SceneCameraView cameraOnYAxis(float y)
{
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 1000.0f, MatrixF(true));
    MatrixF camera(true);
    camera.setPosition(Point3F(0.0f, y, 0.0f));
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, camera, camera);
}

struct ShapeWorld
{
    ScriptEngine engine;
    SimKernel kernel;
    SceneManagers scenes;
    MountedFolder folder;
    std::vector<SimObject*> made;

    explicit ShapeWorld(const char* root) : folder(root)
    {
        EXPECT_TRUE(writeSampleShapeFile(folder.native("s.dts").string()));
    }
    ~ShapeWorld()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            (*it)->deleteObject();
    }
    ShapeWorld(const ShapeWorld&) = delete;
    ShapeWorld& operator=(const ShapeWorld&) = delete;

    /// A registered datablock of the sample shape; preloaded unless the test
    /// sets fields first.
    template <class T>
    T* datablock(const std::string& name, bool load = true)
    {
        auto* data = new T();
        data->assignName(name.c_str());
        data->shapeName = StringTable::get().insert(folder.path("s.dts").c_str());
        EXPECT_TRUE(data->addToSim());
        made.push_back(data);
        if (load)
            preload(data);
        return data;
    }

    static void preload(ShapeBaseData* data)
    {
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
    }

    template <class T>
    T* place(GameBaseData* data, const Point3F& position, const Point3F& scale = Point3F(1, 1, 1))
    {
        auto* object = new T();
        EXPECT_TRUE(object->setDataBlock(data));
        EXPECT_TRUE(object->addToSim());
        object->setScale(scale);
        MatrixF transform(true);
        transform.setPosition(position);
        object->setTransform(transform);
        object->addToScene();
        made.push_back(object);
        return object;
    }

    /// A static box: the shape's collision box (half size 0.5), scaled.
    StaticShape* staticBox(const Point3F& position, const Point3F& scale = Point3F(1, 1, 1))
    {
        static std::int32_t count = 0;
        auto* data = datablock<StaticShapeData>("ShapeWorldBoxData" + std::to_string(count++));
        return place<StaticShape>(data, position, scale);
    }
};
} // namespace test
