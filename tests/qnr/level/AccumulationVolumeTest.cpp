// Accumulation volumes: which texture each receiver gets from overlapping,
// moving and removed volumes, the face rules of polyhedral and default
// boxes, server volumes, and the texture name in the ghost update.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/gBitmap.h"
#include "qnr/level/accumulationVolume.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The tests place client volumes and box receivers in a scene and compare the texture pointer each
// receiver ends up with, never its pixels. Volumes and receivers sit in lists reached through
// static calls, so adding, moving, retexturing or deleting a volume changes receivers the test
// does not touch again. Only a volume carrying the ClientGhost flag enters the volume list, which
// is why this subclass sets it in its constructor, before addToSim. The lists outlast a single
// test, so each test deletes its volumes and ends by emptying what it filled.
class ClientAccumulationVolume : public AccumulationVolume
{
public:
    ClientAccumulationVolume() { mNetFlags |= ClientGhost; }
};

class AccumulationVolumeTest : public ::testing::Test
{
protected:
    // The members are already built when this body runs, so the folder can take files. Two
    // separate images give two distinct texture objects, which is what the pointer comparisons
    // need.
    AccumulationVolumeTest()
    {
        writeImage("snow.png", ColorI(250, 250, 250, 255));
        writeImage("sand.png", ColorI(200, 180, 90, 255));
    }

    // A failed ASSERT returns from this helper alone, but GoogleTest then skips the test body,
    // because the failure arose during construction of the fixture.
    void writeImage(const std::string& name, const ColorI& color)
    {
        GBitmap bitmap(4, 4, false, GFXFormatR8G8B8A8);
        bitmap.fill(color);
        MemStream stream(4096);
        ASSERT_TRUE(bitmap.writeBitmap("png", stream));
        // The length is passed explicitly because PNG data contains zero bytes, which would cut
        // off a plain C string.
        mFolder.write(name,
                      std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
    }

    /// A registered client volume at position, scaled, with a texture.
    AccumulationVolume* volume(const Point3F& position, const Point3F& scale, const char* texture)
    {
        // The caller ends the volume's life with deleteObject; nothing in the fixture does it.
        auto* made = new ClientAccumulationVolume;
        MatrixF at(true);
        at.setPosition(position);
        made->setTransform(at);
        made->setScale(scale);
        EXPECT_TRUE(made->addToSim());
        // Set after registration, so the volume is already listed and receivers added earlier pick
        // up the new texture from this call.
        made->setTexture(mFolder.path(texture).c_str());
        EXPECT_NE(made->getAccuTexture(), nullptr);
        return made;
    }

    // Built in this order and destroyed in reverse: the device goes first and the script engine
    // last. Volumes hold textures, so they must be deleted before the test body ends.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::MountedFolder mFolder{"accufiles"};
    GFXNullDevice mDevice;
};
} // namespace

TEST_F(AccumulationVolumeTest, ReceiversTakeTheLastVolumeHoldingTheirPosition)
{
    // Along x, snow will cover -5 to 5 and sand 0 to 8. So 100 lies in neither, 1 in both and -3
    // in snow alone.
    test::BoxSceneObject outside(Box3F(-1, -1, -1, 1, 1, 1), Point3F(100, 0, 0), StaticShapeObjectType);
    test::BoxSceneObject overlap(Box3F(-1, -1, -1, 1, 1, 1), Point3F(1, 0, 0), StaticShapeObjectType);
    test::BoxSceneObject snowOnly(Box3F(-1, -1, -1, 1, 1, 1), Point3F(-3, 0, 0), StaticShapeObjectType);
    AccumulationVolume::addReceiver(&outside);
    AccumulationVolume::addReceiver(&overlap);
    AccumulationVolume::addReceiver(&snowOnly);
    // A receiver outside every volume gets the ZERO placeholder texture, not null.
    EXPECT_EQ(outside.accumulationTexture, GFXTexHandle::ZERO.getPointer());

    AccumulationVolume* snow = volume(Point3F(0, 0, 0), Point3F(10, 10, 10), "snow.png");
    AccumulationVolume* sand = volume(Point3F(4, 0, 0), Point3F(8, 8, 8), "sand.png");
    EXPECT_EQ(AccumulationVolume::getVolumeCount(), 2u);
    EXPECT_EQ(outside.accumulationTexture, GFXTexHandle::ZERO.getPointer());
    // Both volumes hold x = 1; sand was registered later, so it wins.
    EXPECT_EQ(overlap.accumulationTexture, sand->getAccuTexture());
    EXPECT_EQ(snowOnly.accumulationTexture, snow->getAccuTexture());
    EXPECT_NE(snow->getAccuTexture(), sand->getAccuTexture());

    // Moving a volume over a receiver changes it at once.
    MatrixF there(true);
    // Sand now covers 96 to 104 along x, which takes in the receiver at 100 and lets go of the one
    // at 1.
    there.setPosition(Point3F(100, 0, 0));
    sand->setTransform(there);
    EXPECT_EQ(overlap.accumulationTexture, snow->getAccuTexture());
    EXPECT_EQ(outside.accumulationTexture, sand->getAccuTexture());

    // An empty name keeps the loaded texture; a missing file leaves none.
    GFXTextureObject* kept = snow->getAccuTexture();
    snow->setTexture("");
    EXPECT_EQ(snow->getAccuTexture(), kept);
    {
        test::LogCapture log;
        const std::string missing = mFolder.path("missing.png");
        sand->setTexture(missing.c_str());
        EXPECT_EQ(sand->getAccuTexture(), nullptr);
        // The volume still holds this receiver and hands over its own null texture. ZERO would
        // mean that no volume holds it.
        EXPECT_EQ(outside.accumulationTexture, nullptr);
        EXPECT_TRUE(log.contains("AccumulationVolume::setTexture - Unable to load texture: " + missing));
    }

    // Removing a volume reassigns; removing a receiver leaves its texture.
    sand->deleteObject();
    EXPECT_EQ(outside.accumulationTexture, GFXTexHandle::ZERO.getPointer());
    AccumulationVolume::removeReceiver(&outside);
    AccumulationVolume::removeReceiver(&overlap);
    snow->deleteObject();
    EXPECT_EQ(snowOnly.accumulationTexture, GFXTexHandle::ZERO.getPointer());
    AccumulationVolume::removeReceiver(&snowOnly);
    EXPECT_EQ(AccumulationVolume::getVolumeCount(), 0u);
    EXPECT_EQ(AccumulationVolume::getReceiverCount(), 0u);
}

TEST_F(AccumulationVolumeTest, FacesCountByShapeAndGoneReceiversLeaveTheList)
{
    AccumulationVolume* box = volume(Point3F(0, 0, 0), Point3F(1, 1, 1), "snow.png");
    auto* shaped = new ClientAccumulationVolume;
    // The six planes lie half a unit from the origin along each axis, giving a unit cube. The two
    // points are its opposite corners around x = 10, where the transform below puts the volume.
    for (const char* plane :
         {"1 0 0 0.5", "-1 0 0 0.5", "0 1 0 0.5", "0 -1 0 0.5", "0 0 1 0.5", "0 0 -1 0.5"})
        shaped->setDataField(StringTable::get().insert("plane"), nullptr, plane);
    shaped->setDataField(StringTable::get().insert("point"), nullptr, "9.5 -0.5 -0.5");
    shaped->setDataField(StringTable::get().insert("point"), nullptr, "10.5 0.5 0.5");
    MatrixF at(true);
    at.setPosition(Point3F(10, 0, 0));
    shaped->setTransform(at);
    ASSERT_TRUE(shaped->addToSim());
    shaped->setTexture(mFolder.path("sand.png").c_str());

    {
        // A default box's upper face is outside; a polyhedron's face is inside.
        test::BoxSceneObject onBoxFace(Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 0, 0.5f),
                                       StaticShapeObjectType);
        // Both receivers sit at z = 0.5, exactly on the upper face of their volume. Their own
        // boxes reach well inside, so the result shows that the position decides and not the box.
        test::BoxSceneObject onPlaneFace(Box3F(-1, -1, -1, 1, 1, 1), Point3F(10, 0, 0.5f),
                                         StaticShapeObjectType);
        AccumulationVolume::addReceiver(&onBoxFace);
        AccumulationVolume::addReceiver(&onPlaneFace);
        EXPECT_EQ(onBoxFace.accumulationTexture, GFXTexHandle::ZERO.getPointer());
        EXPECT_EQ(onPlaneFace.accumulationTexture, shaped->getAccuTexture());
        // Assigning directly works out the same answer again and does not list the receiver a
        // second time: the count stays at 2.
        AccumulationVolume::assignTexture(&onBoxFace);
        EXPECT_EQ(onBoxFace.accumulationTexture, GFXTexHandle::ZERO.getPointer());
        EXPECT_EQ(AccumulationVolume::getReceiverCount(), 2u);
    }
    // The receivers are gone without removing themselves.
    EXPECT_EQ(AccumulationVolume::getReceiverCount(), 0u);
    box->deleteObject();
    shaped->deleteObject();
}

TEST_F(AccumulationVolumeTest, AServerVolumeIsNeverListedAndSendsItsTextureName)
{
    // The plain class has no ClientGhost flag, so it keeps the file name but loads no texture and
    // stays off the list.
    auto* server = new AccumulationVolume;
    ASSERT_TRUE(server->addToSim());
    Con::evaluateText(
        (std::to_string(server->getId()) + ".texture = \"" + mFolder.path("snow.png") + "\";").c_str());
    EXPECT_EQ(server->getTextureFile(), String(mFolder.path("snow.png").c_str()));
    EXPECT_EQ(server->getAccuTexture(), nullptr);
    EXPECT_EQ(AccumulationVolume::getVolumeCount(), 0u);
    EXPECT_EQ(
        Con::evaluateText(("return " + std::to_string(server->getId()) + ".texture;").c_str()).getText(),
        mFolder.path("snow.png"));

    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    // The full mask marks every field as changed, so the texture name is sure to be written. The
    // second stream then reads the same buffer from its start, in the order it was packed.
    server->packUpdate(nullptr, 0xffffffffu, &out);
    BitStream in(buffer, sizeof(buffer));
    auto* client = new ClientAccumulationVolume;
    // Unpacked before registration: the name comes from the stream alone, and the texture must be
    // there once the volume is in the scene.
    client->unpackUpdate(nullptr, &in);
    ASSERT_TRUE(client->addToSim());
    EXPECT_EQ(client->getTextureFile(), server->getTextureFile());
    EXPECT_NE(client->getAccuTexture(), nullptr);
    EXPECT_EQ(AccumulationVolume::getVolumeCount(), 1u);

    client->deleteObject();
    server->deleteObject();
    EXPECT_EQ(AccumulationVolume::getVolumeCount(), 0u);
}
