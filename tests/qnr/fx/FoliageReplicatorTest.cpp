// Foliage replicators: identical billboards for equal settings, the culling
// resolution check and bin counts, the leaves' index ranges, the server
// object that never places, and the ghost update's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/fxFoliageReplicator.h"
#include "qnr/fx/vegetationFixture.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
using Fields = std::vector<std::pair<const char*, std::string>>;

// Goes through the text data-field path, so the value is parsed as it would be from a script. The
// name is interned first because fields are looked up by string table entry, not by raw
// characters.
void setFoliageField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(StringTable::get().insert(name), nullptr, value);
}

struct FoliageWorld : test::VegetationWorld
{
    test::GFXRecordingDevice device;

    explicit FoliageWorld(const char* root) : VegetationWorld(root)
    {
        // The heights repeat in four steps from 10 to 11.5 m: sample (1, 0) gives 5 % 4 = 1 and so
        // 10.5. No sample lies below 10, which the height check on the billboards relies on.
        terrain(
            root, [](std::uint32_t x, std::uint32_t y) { return 10.0f + float((x * 5 + y * 3) % 4) * 0.5f; },
            Point3F(-160, -160, 0), 160);
    }

    /// A registered replicator with fields applied; a client one unless server.
    fxFoliageReplicator* replicator(const Fields& fields, bool server = false)
    {
        auto* object = new fxFoliageReplicator();
        // The ghost flag has to be set before addToSim(), so that the object is already a client
        // one while it registers.
        if (!server)
            object->setNetFlags(object->getNetFlags() | NetObject::ClientGhost);
        // Set before the caller's list, so a FoliageFile entry in the list replaces this default.
        setFoliageField(object, "FoliageFile", "grass.png");
        for (const auto& [name, value] : fields)
            setFoliageField(object, name, value.c_str());
        EXPECT_TRUE(object->addToSim());
        made.push_back(object);
        return object;
    }
    /// Placed as the start-up call places it.
    fxFoliageReplicator* placed(const Fields& fields)
    {
        fxFoliageReplicator* object = replicator(fields);
        // The placed flag goes up before placeFoliage(), the same order as in the start-up call.
        // Tests that want an object without foliage use replicator() alone.
        object->setPlaced(true);
        object->placeFoliage();
        return object;
    }
};

const std::vector<std::uint8_t>& vertexBytes(const fxFoliageReplicator& object)
{
    // A static empty vector lets the function return a reference even when the object has no
    // buffer, as on the server: the cast of a null pointer gives null and the caller sees zero
    // bytes.
    static const std::vector<std::uint8_t> none;
    auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(object.getVertexBuffer());
    return buffer ? buffer->bytes : none;
}

// Copies one vertex out of the recorded bytes, which carry no type of their own. The index is not
// checked against the buffer, so a caller first has to make sure that enough billboards were
// placed.
GFXVertexFoliage vertexAt(const fxFoliageReplicator& object, std::uint32_t index)
{
    GFXVertexFoliage v;
    std::memcpy(&v, vertexBytes(object).data() + index * sizeof(GFXVertexFoliage), sizeof(v));
    return v;
}
} // namespace

TEST(FoliageReplicator, EqualSettingsGiveTheSameBillboardsFlipsPhasesAndBins)
{
    FoliageWorld world("foliageSame");
    const Fields fields = {{"FoliageCount", "200"}, {"SwayOn", "1"},         {"LightOn", "1"},
                           {"FixAspectRatio", "0"}, {"OuterRadiusX", "100"}, {"OuterRadiusY", "80"},
                           {"CullResolution", "16"}};
    test::LogCapture log;
    fxFoliageReplicator* a = world.placed(fields);
    fxFoliageReplicator* b = world.placed(fields);
    ASSERT_EQ(a->getFoliageCount(), 200u);
    // Four vertices for each billboard, 800 in all. This is an ASSERT because the loop below reads
    // up to vertex 199 * 4 + 3 without a range check of its own.
    ASSERT_EQ(vertexBytes(*a).size(), 200u * 4 * sizeof(GFXVertexFoliage));
    EXPECT_EQ(vertexBytes(*a), vertexBytes(*b));
    // Must stop the test on a mismatch, since the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(a->getBins().size(), b->getBins().size());
    for (std::size_t i = 0; i < a->getBins().size(); ++i)
    {
        EXPECT_EQ(a->getBins()[i]->box.minExtents, b->getBins()[i]->box.minExtents);
        EXPECT_EQ(a->getBins()[i]->startIndex, b->getBins()[i]->startIndex);
        EXPECT_EQ(a->getBins()[i]->primitiveCount, b->getBins()[i]->primitiveCount);
    }
    EXPECT_EQ(a->getGlobalSwayTimeRatio(), b->getGlobalSwayTimeRatio());
    EXPECT_GT(a->getGlobalSwayTimeRatio(), 0.0f);
    // Some billboards are mirrored, some not; phases vary and stay in range.
    std::uint32_t flipped = 0;
    for (std::uint32_t k = 0; k < 200; ++k)
    {
        // Billboard k owns vertices 4k to 4k + 3. The first is a top corner and the third the
        // bottom corner on the opposite side, so the pair shows both texture edges and both signs
        // of the half width.
        const GFXVertexFoliage top = vertexAt(*a, k * 4);
        const GFXVertexFoliage bottomRight = vertexAt(*a, k * 4 + 2);
        flipped += top.texCoord.x == 1.0f ? 1 : 0;
        EXPECT_EQ(bottomRight.texCoord.x, 1.0f - top.texCoord.x);
        // The y of the normal carries the sway phase, a value from 0 up to but not including
        // kPhaseTurn.
        EXPECT_GE(top.normal.y, 0.0f);
        EXPECT_LT(top.normal.y, fxFoliageReplicator::kPhaseTurn);
        EXPECT_EQ(top.normal.x, -bottomRight.normal.x);
        EXPECT_GE(top.point.z, 10.0f - 1e-3f);
        // The z of the normal is the corner's height over the foot of the billboard, hence zero at
        // the bottom. The second texture coordinate is zero there too, even with sway and light
        // switched on.
        EXPECT_EQ(bottomRight.normal.z, 0.0f);
        EXPECT_EQ(bottomRight.texCoord2, Point2F(0, 0));
    }
    // About 100 of the 200 should be mirrored. The wide band only catches a flip that is stuck on
    // one side or heavily skewed.
    EXPECT_GT(flipped, 50u);
    EXPECT_LT(flipped, 150u);
    EXPECT_TRUE(log.contains("fxFoliageReplicator - Culling has been disabled!") == false);
}

TEST(FoliageReplicator, TheCullingResolutionDecidesTheLevels)
{
    FoliageWorld world("foliageLevels");
    // The expected levels fit halving the full width until it is no larger than the resolution:
    // radius 100 gives 200, 100, 50, 25, 12.5, 6.25, five halvings for a resolution of 8. The
    // potential bins are a full quadtree of that depth, so two levels give 1 + 4 + 16 = 21. With
    // radius 8 the only resolution accepted is 8 itself.
    struct Case
    {
        const char* radius;
        const char* resolution;
        bool accepted;
        std::uint32_t levels;
        std::uint32_t potential;
    } cases[] = {
        {"8", "8", true, 1, 5},     {"8", "7", false, 0, 0},     {"8", "9", false, 0, 0},
        {"128", "64", true, 2, 21}, {"100", "8", true, 5, 1365},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.radius) + " " + c.resolution);
        test::LogCapture log;
        fxFoliageReplicator* object = world.placed(
            {{"OuterRadiusX", c.radius}, {"OuterRadiusY", c.radius}, {"CullResolution", c.resolution}});
        // No FoliageCount is passed here, so the 10 is the replicator's default count.
        EXPECT_EQ(object->getFoliageCount(), c.accepted ? 10u : 0u);
        const bool warned =
            log.contains(ConsoleLogEntry::Warning,
                         "fxFoliageReplicator - Could create Foliage, invalid Culling Resolution!") &&
            log.contains(ConsoleLogEntry::Warning,
                         "fxFoliageReplicator - Culling Resolution *must* be >=8 or <= " +
                             std::string(c.radius) + ".00!");
        EXPECT_EQ(warned, !c.accepted);
        // The zeros in the refused rows are fillers: levels and bins are not compared for them.
        if (!c.accepted)
            continue;
        EXPECT_EQ(object->getStatistics().cullingLevels, c.levels);
        EXPECT_EQ(object->getStatistics().potentialBins, c.potential);
        // Levels count downwards: the first bin is the root and carries the highest number, and
        // the leaves are at level 0.
        EXPECT_EQ(object->getBins()[0]->level, std::int32_t(c.levels));
    }
}

TEST(FoliageReplicator, EachLeafOwnsOneRangeAndASharedBillboardIsWrittenOnce)
{
    FoliageWorld world("foliageRanges");
    // Wide billboards over small bins, so that many straddle two leaves.
    fxFoliageReplicator* object = world.placed({{"FoliageCount", "300"},
                                                {"OuterRadiusX", "64"},
                                                {"OuterRadiusY", "64"},
                                                {"CullResolution", "8"},
                                                {"FixSizeToMax", "1"},
                                                {"MaxHeight", "6"}});
    ASSERT_EQ(object->getFoliageCount(), 300u);
    // More leaf references than billboards means that some billboard is listed in several leaves.
    // Together with the written count of exactly 300 this shows that sharing does not duplicate
    // indices.
    EXPECT_GT(object->getStatistics().leafReferences, 300u);
    EXPECT_EQ(object->getWrittenCount(), 300u);
    EXPECT_TRUE(object->getItems().empty());
    // Running end of the ranges seen so far. Each leaf must start where the one before it ended,
    // so a gap or an overlap fails at the leaf that causes it. The total is 300 billboards of two
    // triangles, 1800 indices.
    std::uint32_t next = 0;
    for (const fxFoliageCullingBin* bin : object->getBins())
    {
        if (bin->level != 0)
            continue;
        EXPECT_EQ(bin->startIndex, next);
        // The item lists are needed only while the buffers are filled and must be empty
        // afterwards, in the bins as in the replicator itself.
        EXPECT_TRUE(bin->items.empty());
        next += bin->primitiveCount * 3;
    }
    EXPECT_EQ(next, 300u * 6);
    // Every billboard of the fixed size: 6 by 6.
    EXPECT_EQ(vertexAt(*object, 0).normal.z, 6.0f);
    // Half of the 6 m width, negative because vertex 0 is on the left side.
    EXPECT_EQ(vertexAt(*object, 0).normal.x, -3.0f);
    // Without sway and light the inputs are neutral.
    EXPECT_EQ(vertexAt(*object, 0).texCoord2, Point2F(0, 1));
    EXPECT_EQ(vertexAt(*object, 0).normal.y, 0.0f);
}

TEST(FoliageReplicator, TheServerNeverPlaces)
{
    FoliageWorld world("foliageServer");
    fxFoliageReplicator* server = world.replicator({{"FoliageCount", "20"}}, true);
    fxFoliageReplicator* client = world.replicator({{"FoliageCount", "20"}});
    test::LogCapture log;
    // The script call goes over both replicators but may count only the client one, hence "1
    // objects" in the message.
    Con::evaluateText("StartFoliageReplication();");
    EXPECT_TRUE(log.contains("fxFoliageReplicator - replicated client foliage for 1 objects"));
    EXPECT_EQ(server->getFoliageCount(), 0u);
    EXPECT_EQ(client->getFoliageCount(), 20u);
    // Applying an edit on the server must not place anything either. It has to raise the
    // replication bit instead, which is how the new settings get to the ghosts.
    server->inspectPostApply();
    EXPECT_EQ(server->getFoliageCount(), 0u);
    EXPECT_EQ(server->getVertexBuffer(), nullptr);
    EXPECT_NE(server->getDirtyMask() & fxFoliageReplicator::ReplicationMask, 0u);
}

TEST(FoliageReplicator, TheGhostUpdateRefusesBadFilesAndBoundsCounts)
{
    FoliageWorld world("foliageUpdate");
    // A negative slope and a zero fade region are used so that the read-back below also proves
    // that the sign and the zero survive the stream.
    fxFoliageReplicator* server =
        world.replicator({{"AllowedTerrainSlope", "-30"}, {"FadeInRegion", "0"}}, true);
    struct Case
    {
        const char* file;
        std::uint32_t count;
        std::uint32_t retries;
        bool refused;
        std::uint32_t readCount;
        std::uint32_t readRetries;
    } cases[] = {
        {"grass.png", 10, 0, false, 10, 0},
        {"grass.png", 20000, 70000, false, 16384, 65535},
        {"../../etc/grass.png", 10, 1, true, 0, 0},
        {"C:/grass.png", 10, 1, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Written straight into the field block, so the oversized counts and the bad paths reach
        // the stream as they are and the reading side has to deal with them.
        server->fields().mFoliageFile = StringTable::get().insert(c.file);
        server->fields().mFoliageCount = c.count;
        server->fields().mFoliageRetries = c.retries;
        std::uint8_t bytes[1024] = {};
        BitStream out(bytes, sizeof(bytes));
        (void)server->packUpdate(nullptr, fxFoliageReplicator::ReplicationMask, &out);
        fxFoliageReplicator copy;
        copy.setNetFlags(copy.getNetFlags() | NetObject::ClientGhost);
        // The error text is shared by all connections and outlives a case. Without clearing it, a
        // refusal in one row would look like a refusal in the next.
        NetConnection::setLastErrorText("%s", "");
        test::LogCapture log;
        BitStream in(bytes, sizeof(bytes));
        copy.unpackUpdate(nullptr, &in);
        EXPECT_EQ(NetConnection::getLastErrorText()[0] != '\0', c.refused);
        if (c.refused)
            continue;
        EXPECT_EQ(copy.fields().mFoliageCount, c.readCount);
        EXPECT_EQ(copy.fields().mFoliageRetries, c.readRetries);
        EXPECT_EQ(copy.fields().mAllowedTerrainSlope, -30);
        EXPECT_EQ(copy.fields().mFadeInRegion, 0.0f);
        // Compared with a condition, not just expected: the warning has to appear for 20000 and
        // has to be absent for the count of 10.
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning,
                               "fxFoliageReplicator - FoliageCount 20000 is above 16384; lowered."),
                  c.count == 20000);
        // The file is not there: said at normal level.
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Normal,
                         "fxFoliageReplicator:  grass.png is an invalid or missing foliage texture file."));
    }
    // The last row leaves a refusal text behind, which would otherwise still be there for later
    // tests.
    NetConnection::setLastErrorText("%s", "");
}
