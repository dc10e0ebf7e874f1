// A world for the vegetation tests: the sample shape in a mounted folder, a
// client and server pair, and terrain blocks (made from a height function)
// standing in both scenes so that both sides cast onto the same ground.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/resourceManager.h"
#include "math/mMatrix.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/shapeWorld.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace test
{
struct VegetationWorld : ShapeWorld
{
    GamePair pair;
    std::vector<std::unique_ptr<SceneObject>> placed;
    std::vector<SceneManager*> placedIn;

    explicit VegetationWorld(const char* root) : ShapeWorld(root) {}
    ~VegetationWorld()
    {
        for (std::size_t i = 0; i < placed.size(); ++i)
            placedIn[i]->unregisterSceneObject(placed[i].get());
    }

    void stand(std::unique_ptr<SceneObject> object, SceneManager* scene)
    {
        scene->registerSceneObject(object.get());
        placed.push_back(std::move(object));
        placedIn.push_back(scene);
    }

    /// A terrain of size samples, squares 2 m apart, its corner at origin,
    /// heights in metres from height(x, y) by sample; in both scenes.
    void terrain(const std::string& name, const std::function<float(std::uint32_t, std::uint32_t)>& height,
                 const Point3F& origin = Point3F(-64, -64, 0), std::uint32_t size = 64)
    {
        for (SceneManager* scene : {gServerSceneGraph, gClientSceneGraph})
        {
            auto* file = new TerrainFile;
            file->setSize(size);
            for (std::uint32_t y = 0; y < size; ++y)
                for (std::uint32_t x = 0; x < size; ++x)
                    file->setHeight(x, y, TerrainFile::metresToHeight(height(x, y)));
            file->_buildGridMap();
            Resource<TerrainFile> handle;
            const std::string path = "memory/" + name + (scene == gServerSceneGraph ? "S" : "C") + ".ter";
            handle.assignAndCreate(ResourceManager::get().load(path.c_str()), file);
            auto block = std::make_unique<TerrainBlock>();
            block->setFile(handle);
            block->setSquareSize(2.0f);
            block->_updateBounds();
            MatrixF at(true);
            at.setPosition(origin);
            block->setTransform(at);
            stand(std::move(block), scene);
        }
    }

    /// A box of the given type in both scenes.
    void box(const Box3F& box, std::uint32_t mask)
    {
        for (SceneManager* scene : {gServerSceneGraph, gClientSceneGraph})
            stand(std::make_unique<BoxSceneObject>(box, Point3F(0, 0, 0), mask), scene);
    }
};
} // namespace test
