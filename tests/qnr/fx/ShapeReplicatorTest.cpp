// Shape replicators: identical layouts on both sides from one seed, the
// server's copies only with interactions, the surface rules, bad shapes and
// the ghost update's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/fxShapeReplicator.h"
#include "qnr/fx/vegetationFixture.h"
#include "support/logCapture.h"

namespace
{
// Checks where and when a shape replicator places its copies, on both ends of a local connection.
// The helpers set fields by name as strings, register the replicator and copy the resulting
// placements out by value, so that two sides or two builds can be compared. Settings given before
// registration shape the first build; later ones need inspectPostApply() to reach the client or
// rebuildShapes() to act locally. The last test works without a connection and hands
// packUpdate()'s bytes straight to unpackUpdate().
void setField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(StringTable::get().insert(name), nullptr, value);
}

/// A server replicator of the sample shape at the origin with fields applied.
fxShapeReplicator* replicator(test::VegetationWorld& world,
                              const std::vector<std::pair<const char*, std::string>>& fields)
{
    auto* object = new fxShapeReplicator();
    setField(object, "ShapeFile", world.folder.path("s.dts").c_str());
    setField(object, "OuterRadiusX", "40");
    setField(object, "OuterRadiusY", "40");
    // Applied after the defaults above, so an entry of the same name wins: the unloadable-shape
    // test replaces s.dts by passing its own ShapeFile.
    for (const auto& [name, value] : fields)
        setField(object, name, value.c_str());
    // Not ASSERT_TRUE: a fatal gtest assertion returns without a value and so does not compile in
    // a function that returns a pointer.
    EXPECT_TRUE(object->addToSim());
    // A test that deletes the object itself must also take this entry off the list, as the surface
    // rules test does with pop_back().
    world.made.push_back(object);
    return object;
}

// Values rather than pointers, so a layout taken before a rebuild can still be compared after the
// old copies are gone.
struct Placement
{
    Point3F position;
    MatrixF transform;
    Point3F scale;
};

// Keeps the order of getCopies(); the tests rely on it when they compare index i of one side with
// index i of the other.
std::vector<Placement> placements(const fxShapeReplicator& replicator)
{
    std::vector<Placement> out;
    for (fxShapeReplicatedStatic* copy : replicator.getCopies())
        out.push_back({copy->getPosition(), copy->getTransform(), copy->getScale()});
    return out;
}

// Height function that ignores the grid position: level ground at 10.
float flatTen(std::uint32_t, std::uint32_t)
{
    return 10.0f;
}
} // namespace

TEST(ShapeReplicator, OneSeedGivesTheServerAndTheClientTheSameCopies)
{
    // The height function below gives 10 to 14 depending on the grid point: x 2, y 1 gives 10 + 17
    // % 5 = 12. On flat ground a side that cast its rays elsewhere would still get the right
    // height.
    test::VegetationWorld world("shapeRepSame");
    // Rolling ground, so that positions depend on the rays.
    world.terrain("shapeRepSame",
                  [](std::uint32_t x, std::uint32_t y) { return 10.0f + float((x * 7 + y * 3) % 5); });
    ASSERT_TRUE(world.pair.connect());
    fxShapeReplicator* server = replicator(world, {{"ShapeCount", "6"},
                                                   {"ShapeRotateMax", "0 0 180"},
                                                   {"ShapeScaleMin", "0.5 0.5 0.5"},
                                                   {"ShapeScaleMax", "2 2 2"},
                                                   {"InnerRadiusX", "5"},
                                                   {"InnerRadiusY", "5"}});
    world.pair.server->activateGhosting();
    auto* client = world.pair.ghostOf<fxShapeReplicator>(server);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->isClientObject());
    const std::vector<Placement> a = placements(*server);
    const std::vector<Placement> b = placements(*client);
    // Fatal, because the loop below indexes both lists up to a.size() and later lines read
    // elements 0 and 3.
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(server->getPlacedCount(), 6u);
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Exact comparison without a tolerance: both sides are expected to run the same arithmetic
        // from the same seed, so any difference means that their random sequences parted.
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].scale, b[i].scale);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(a[i].transform.m[k], b[i].transform.m[k]);
        // Distance from the replicator's centre, the origin. One radius is enough only because the
        // X and Y radii are equal; the bounds of 5 and 40 get 1e-3 of slack for rounding.
        const float r = std::sqrt(a[i].position.x * a[i].position.x + a[i].position.y * a[i].position.y);
        EXPECT_GE(r, 5.0f - 1e-3f);
        EXPECT_LE(r, 40.0f + 1e-3f);
        EXPECT_GE(a[i].scale.x, 0.5f);
        EXPECT_LE(a[i].scale.x, 2.0f);
    }
    // Copies live on their own side, are locked and never sent.
    fxShapeReplicatedStatic* serverCopy = server->getCopies()[0];
    EXPECT_FALSE(serverCopy->isGhostable());
    EXPECT_TRUE(serverCopy->isLocked());
    EXPECT_EQ(serverCopy->getSceneManager(), gServerSceneGraph);
    EXPECT_EQ(client->getCopies()[0]->getSceneManager(), gClientSceneGraph);
    EXPECT_NE(client->getCopies()[0]->getShape(), nullptr);

    // A rebuild from the same settings gives the same layout again.
    client->rebuildShapes();
    // Read afresh from getCopies() after the rebuild; b still holds the values from before it.
    const std::vector<Placement> again = placements(*client);
    ASSERT_EQ(again.size(), b.size());
    EXPECT_EQ(again[3].position, b[3].position);

    // A changed setting reaches the client and recreates its copies.
    setField(server, "ShapeCount", "2");
    // setField() only writes the server's field. This call makes the server rebuild and marks the
    // change for sending; the steps after it carry the update to the ghost.
    server->inspectPostApply();
    world.pair.step(4);
    EXPECT_EQ(server->getPlacedCount(), 2u);
    EXPECT_EQ(client->getPlacedCount(), 2u);
    // Index 1 is the last of the two remaining copies, so the counts checked before it also guard
    // this access.
    EXPECT_EQ(client->getCopies()[1]->getPosition(), server->getCopies()[1]->getPosition());
}

TEST(ShapeReplicator, WithoutInteractionsOnlyClientsHoldCopies)
{
    test::VegetationWorld world("shapeRepNoInteract");
    world.terrain("shapeRepNoInteract", flatTen);
    ASSERT_TRUE(world.pair.connect());
    // Interactions is the only setting that differs from a normal replicator; it leaves the server
    // with no copies while the ghost still builds its three.
    fxShapeReplicator* server = replicator(world, {{"ShapeCount", "3"}, {"Interactions", "0"}});
    world.pair.server->activateGhosting();
    auto* client = world.pair.ghostOf<fxShapeReplicator>(server);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(server->getPlacedCount(), 0u);
    EXPECT_TRUE(server->getCopies().empty());
    EXPECT_EQ(client->getPlacedCount(), 3u);
    // Script's start-up call rebuilds the client's and says so.
    test::LogCapture log;
    Con::evaluateText("StartClientReplication();");
    EXPECT_TRUE(log.contains("Client Replication Startup has Happened!"));
    // Still 3 and not 6: the start-up call replaces the client's copies instead of adding a second
    // set.
    EXPECT_EQ(client->getPlacedCount(), 3u);
    EXPECT_EQ(server->getPlacedCount(), 0u);
}

TEST(ShapeReplicator, SurfaceRulesChooseWhereCopiesStand)
{
    // The height function below is 10 up to grid column 32, then rises 1 per column. Column 32
    // lies at x = 0 and a column is 2 m wide, hence the slope of 1/2: at x = 10 the ground is at
    // 15.
    test::VegetationWorld world("shapeRepRules");
    // Flat at 10 m for x below 0, a ramp of slope 1/2 above it.
    world.terrain("shapeRepRules",
                  [](std::uint32_t x, std::uint32_t) { return x < 32 ? 10.0f : 10.0f + (float(x) - 32.0f); });
    // Water from 0 to 20 m for x below -8.
    world.box(Box3F(-64, -64, 0, -8, 64, 20), WaterObjectType);
    using Fields = std::vector<std::pair<const char*, std::string>>;
    // One row per rule. The fields go on top of the common ones set in the loop; lowZ and highZ
    // bound the height of each copy and mean nothing when count is 0.
    struct Case
    {
        const char* name;
        const char* position;
        Fields fields;
        std::size_t count;
        float lowZ;
        float highZ;
        // Null demands an empty log. A "%s" in the text stands for the shape's path, which is
        // known only at run time. The brackets are empty because these replicators have no name.
        const char* warning;
    } cases[] = {
        {"nothing to place", "0 0 0", {{"ShapeCount", "0"}}, 0, 0, 0, nullptr},
        {"water refused",
         "0 0 0",
         {{"OuterRadiusX", "10"}, {"OuterRadiusY", "10"}},
         4,
         10.0f,
         16.0f,
         nullptr},
        {"under the water",
         "-40 0 0",
         {{"AllowOnWater", "1"},
          {"OuterRadiusX", "4"},
          {"OuterRadiusY", "4"},
          {"InnerRadiusX", "4"},
          {"InnerRadiusY", "4"}},
         4,
         10.0f,
         10.0f,
         nullptr},
        {"on the water",
         "-40 0 0",
         {{"AllowOnWater", "1"}, {"AllowWaterSurface", "1"}, {"OuterRadiusX", "4"}, {"OuterRadiusY", "4"}},
         4,
         20.0f,
         20.0f,
         nullptr},
        {"flat only", "0 0 0", {{"AllowedTerrainSlope", "0"}}, 4, 10.0f, 10.0f, nullptr},
        {"nothing allowed",
         "0 0 0",
         {{"AllowOnTerrain", "0"}, {"AllowOnStatics", "0"}},
         0,
         0,
         0,
         "[] - Could not place object, All alloweds are off!"},
        {"no position",
         "0 0 0",
         {{"AllowOnTerrain", "0"}, {"ShapeRetries", "0"}},
         0,
         0,
         0,
         "[] - Could not find satisfactory position for shape '%s' on Server!"},
    };
    // In "water refused" the circle reaches x = 10, where the ramp is at 15, so 16 leaves some
    // room. The two water cases centre on x = -40 with radius 4, wholly inside the water: copies
    // stand on the bottom at 10, or on the surface at 20 once AllowWaterSurface is set. "flat
    // only" covers part of the ramp, yet every copy has to end up at 10.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Tiny copies, so that no copy stands on another.
        fxShapeReplicator* object = replicator(world, {{"ShapeCount", "4"},
                                                       {"position", c.position},
                                                       {"ShapeScaleMin", "0.01 0.01 0.01"},
                                                       {"ShapeScaleMax", "0.01 0.01 0.01"}});
        // The object is already registered and has built once with the common settings; these
        // fields take effect only at the rebuildShapes() below.
        for (const auto& [name, value] : c.fields)
            setField(object, name, value.c_str());
        // Opened after that first build, so only lines logged by the rebuild under test count.
        test::LogCapture log;
        object->rebuildShapes();
        EXPECT_EQ(object->getCopies().size(), c.count);
        EXPECT_EQ(object->getPlacedCount(), c.count);
        for (fxShapeReplicatedStatic* copy : object->getCopies())
        {
            EXPECT_GE(copy->getPosition().z, c.lowZ - 1e-3f);
            EXPECT_LE(copy->getPosition().z, c.highZ + 1e-3f);
        }
        if (c.warning)
        {
            std::string text = c.warning;
            // Puts the path in place of the two characters of "%s"; texts without it stay as they
            // are.
            if (const std::size_t at = text.find("%s"); at != std::string::npos)
                text.replace(at, 2, world.folder.path("s.dts"));
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, text));
        }
        else
            EXPECT_TRUE(log.lines().empty());
        object->deleteObject();
        // Removes this object's entry, which is the last one because replicator() appended it in
        // this same pass. Each case thus begins without the copies of the one before.
        world.made.pop_back();
    }
}

TEST(ShapeReplicator, AnUnloadableShapeLeavesNoCopies)
{
    test::VegetationWorld world("shapeRepMissing");
    world.terrain("shapeRepMissing", flatTen);
    test::LogCapture log;
    const std::string missing = world.folder.path("missing.dts");
    fxShapeReplicator* object = replicator(world, {{"ShapeFile", missing}, {"ShapeCount", "4"}});
    // The object got registered without a name, so a warning from that build could not carry one.
    // Naming it first and rebuilding then gives the bracketed name expected below.
    object->assignName("shapeRepMissingOne");
    object->rebuildShapes();
    EXPECT_EQ(object->getPlacedCount(), 0u);
    EXPECT_TRUE(object->getCopies().empty());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "[shapeRepMissingOne] - Could not load shape file '" + missing + "'!"));
}

TEST(ShapeReplicator, TheGhostUpdateRefusesBadNamesAndBoundsCounts)
{
    test::VegetationWorld world("shapeRepUpdate");
    // ShapeCount 0 keeps this replicator from placing anything; it only supplies settings to pack.
    // The negative offset, the slope and the half-strength green are there to be recognised after
    // the round trip.
    fxShapeReplicator* server = replicator(world, {{"ShapeCount", "0"},
                                                   {"OffsetZ", "-7"},
                                                   {"AllowedTerrainSlope", "45"},
                                                   {"PlacementColour", "1 0.5 0 1"}});
    // What is packed and what the reader must make of it. readCount is not looked at when refused
    // is true.
    struct Case
    {
        const char* shapeFile;
        std::uint32_t count;
        bool refused;
        std::uint32_t readCount;
    } cases[] = {
        {"", 0, false, 0},
        {"", 70000, false, 65535},
        {"../outside.dts", 0, true, 0},
        {"/etc/passwd", 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shapeFile);
        // Written straight into the fields, past setDataField(), so the values reach packUpdate()
        // exactly as the row gives them.
        server->fields().mShapeFile = StringTable::get().insert(c.shapeFile);
        server->fields().mShapeCount = c.count;
        std::uint8_t bytes[1024] = {};
        BitStream out(bytes, sizeof(bytes));
        (void)server->packUpdate(nullptr, fxShapeReplicator::ReplicationMask, &out);
        fxShapeReplicator copy;
        // No connection created this copy, so the flag that marks a client ghost is set by hand
        // before it reads the update.
        copy.setNetFlags(copy.getNetFlags() | NetObject::ClientGhost);
        // With the copy's ShapeFile empty nothing is placed.
        copy.fields().mShapeFile = StringTable::get().insert("");
        // The error text is shared by all connections. Without clearing it, a refusal in one case
        // would still show in the next.
        NetConnection::setLastErrorText("%s", "");
        // Opened after packUpdate(), so the warning about the count has to come from the reading
        // side.
        test::LogCapture log;
        BitStream in(bytes, sizeof(bytes));
        copy.unpackUpdate(nullptr, &in);
        EXPECT_EQ(NetConnection::getLastErrorText()[0] != '\0', c.refused);
        // A refused update may have stopped anywhere, so none of the copy's fields are compared.
        if (c.refused)
            continue;
        // 65535 is the largest 16-bit value. The count is lowered to it and not cut to 16 bits,
        // which would turn 70000 into 4464.
        EXPECT_EQ(copy.fields().mShapeCount, c.readCount);
        EXPECT_EQ(copy.fields().mOffsetZ, -7);
        EXPECT_EQ(copy.fields().mAllowedTerrainSlope, 45);
        // Colours travel with 8 bits a channel: 0.5 x 255 = 127.5 is sent as 128 and comes back as
        // 128/255, about 0.502.
        EXPECT_NEAR(copy.fields().mPlaceAreaColour.green, 128.0f / 255.0f, 1e-6f);
        // Compares two truths, so the warning must appear for 70000 and must be absent for the
        // other accepted count.
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning,
                               "fxShapeReplicator - ShapeCount 70000 is above 65535; lowered."),
                  c.count == 70000);
    }
    // Leaves the shared text empty for whichever test runs next.
    NetConnection::setLastErrorText("%s", "");
}
