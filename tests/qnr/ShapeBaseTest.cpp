// The shadow settings of shape datablocks and the fade of shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/shapeBase.h"

TEST(ShapeBaseData, ShadowSettingsHaveTheirDefaultsAndTravelWithTheDatablock)
{
    test::ScriptEngine engine;
    ShapeBaseData server;
    EXPECT_EQ(server.shadowSize, 128);
    EXPECT_EQ(server.shadowProjectionDistance, 10.0f);
    EXPECT_EQ(server.shadowSphereAdjust, 1.0f);
    server.shadowSize = 512;
    server.shadowProjectionDistance = 4.5f;
    server.shadowSphereAdjust = 0.75f;
    std::vector<std::uint8_t> buffer(600, 0);
    {
        BitStream stream(buffer.data(), 600);
        server.packData(&stream);
    }
    ShapeBaseData client;
    {
        BitStream stream(buffer.data(), 600);
        client.unpackData(&stream);
    }
    EXPECT_EQ(client.shadowSize, 512);
    EXPECT_EQ(client.shadowProjectionDistance, 4.5f);
    EXPECT_EQ(client.shadowSphereAdjust, 0.75f);
}

TEST(ShapeBase, TheFadeStartsFullyShown)
{
    test::ScriptEngine engine;
    ShapeBase shape;
    EXPECT_EQ(shape.getFadeVal(), 1.0f);
    EXPECT_EQ(shape.getShapeBaseData(), nullptr);
    shape.setFadeVal(0.25f);
    EXPECT_EQ(shape.getFadeVal(), 0.25f);
}
