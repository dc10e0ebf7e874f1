// TerrainBlock: a square height field placed in the world. The scene reads
// its heights to tell whether a hill hides an object from the camera.
//
// Contract: main thread only. Heights are in the block's object space on a
// grid of (blockSize + 1) x (blockSize + 1) points squareSize apart,
// starting at the object-space origin.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mPoint2.h"
#include "scene/sceneObject.h"

class TerrainBlock : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<TerrainBlock> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SceneObject::registerFields(); }

    TerrainBlock();

    /// Replaces the height field; false (and nothing changed) unless heights
    /// holds (blockSize + 1)^2 values and both sizes are positive.
    bool setHeights(std::uint32_t blockSize, float squareSize, std::vector<float> heights);

    std::uint32_t getBlockSize() const { return mBlockSize; }
    float getSquareSize() const { return mSquareSize; }
    /// The height at an object-space point, interpolated over the grid
    /// square's two triangles; false outside the block.
    bool sampleHeight(const Point2F& point, float& height) const;
    /// Whether the object-space segment crosses the surface; a segment
    /// wholly above or wholly below it hits nothing.
    bool castRay(const Point3F& start, const Point3F& end) const;

    bool isOcclusionDisabled() const { return mDisableOcclusion; }
    void setOcclusionDisabled(bool disabled) { mDisableOcclusion = disabled; }

private:
    float heightAt(std::uint32_t x, std::uint32_t y) const { return mHeights[y * (mBlockSize + 1) + x]; }

    std::uint32_t mBlockSize = 0;
    float mSquareSize = 1.0f;
    std::vector<float> mHeights;
    bool mDisableOcclusion = false;
};
