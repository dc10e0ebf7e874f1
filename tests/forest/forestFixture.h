// Item types and helpers of the forest tests: a type whose items are boxes,
// which counts its resource loads, transforms at a spot, a render pass that
// counts what it receives, and planting files built byte by byte as another
// tool would write them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "forest/forestDataFile.h"
#include "forest/forestItem.h"
#include "math/mQuat.h"
#include "renderInstance/renderPassManager.h"

namespace test
{
/// Items of this type are boxes of 1 x 1 x 2 standing on their position.
class BoxForestItemData : public ForestItemData
{
public:
    void loadResources() override { ++loads; }
    Box3F getObjectBox() const override { return Box3F(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 2.0f); }

    std::int32_t loads = 0;
};

/// A registered box type of that name (the tests delete it).
inline BoxForestItemData* registeredBoxType(const char* name)
{
    auto* data = new BoxForestItemData;
    data->assignName(name);
    if (!data->addToSim())
    {
        delete data;
        return nullptr;
    }
    return data;
}

/// A test with the script engine, the object model and one registered box
/// type of its own name, deleted after the test.
class ForestTypeTest : public testing::Test
{
protected:
    explicit ForestTypeTest(const char* typeName) : mTypeName(typeName) {}
    void SetUp() override
    {
        mType = registeredBoxType(mTypeName);
        ASSERT_NE(mType, nullptr);
    }
    void TearDown() override
    {
        if (mType)
            mType->deleteObject();
    }

    ScriptEngine mEngine;
    SimKernel mKernel;
    const char* mTypeName;
    BoxForestItemData* mType = nullptr;
};

inline MatrixF transformAt(float x, float y, float z = 0.0f)
{
    MatrixF transform(true);
    transform.setPosition(Point3F(x, y, z));
    return transform;
}

/// A render pass that remembers the type of every instance it receives.
class CountingRenderPass : public RenderPassManager
{
public:
    void addInst(RenderInst* inst) override
    {
        typeHashes.push_back(inst->typeHash);
        RenderPassManager::addInst(inst);
    }
    std::int32_t count(const RenderInstType& type) const
    {
        std::int32_t n = 0;
        for (std::uint32_t hash : typeHashes)
            n += hash == type.getHash();
        return n;
    }
    std::vector<std::uint32_t> typeHashes;
};

/// The bytes of a planting file, put together field by field.
class PlantingBytes
{
public:
    PlantingBytes& raw(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
        return *this;
    }
    PlantingBytes& u8(std::uint8_t value) { return raw(&value, 1); }
    PlantingBytes& u32(std::uint32_t value) { return raw(&value, 4); }
    PlantingBytes& f32(float value) { return raw(&value, 4); }
    PlantingBytes& header(std::uint8_t version = 1) { return raw("FKDF", 4).u8(version); }
    PlantingBytes& names(const std::vector<std::string>& names)
    {
        u32(std::uint32_t(names.size()));
        for (const std::string& name : names)
            u8(std::uint8_t(name.size())).raw(name.data(), name.size());
        return *this;
    }
    PlantingBytes& record(std::uint8_t index, float x, float y, float z, float scale = 1.0f,
                          const QuaternionF& rotation = QuaternionF())
    {
        return u8(index)
            .f32(x)
            .f32(y)
            .f32(z)
            .f32(rotation.x)
            .f32(rotation.y)
            .f32(rotation.z)
            .f32(rotation.w)
            .f32(scale);
    }
    const std::vector<std::uint8_t>& bytes() const { return mBytes; }
    std::string text() const { return std::string(mBytes.begin(), mBytes.end()); }

private:
    std::vector<std::uint8_t> mBytes;
};
} // namespace test
