// The decal datablock: its frame rectangles, the priority rule of a
// registered block, the lookup by name, the frame of a new decal and the
// network form.
#include <gtest/gtest.h>

#include <utility>

#include <cstdint>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalFixture.h"
#include "support/logCapture.h"

// Covers a full grid, grids with too many cells, a strip that changes one axis, and a single cell.
TEST(DecalData, GridsCutTheTextureIntoFrames)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;

    DecalData grid;
    grid.texRows = 4;
    grid.texCols = 4;
    grid.computeTextureRects();
    // textureCoordCount is the highest frame index, not the number of frames: 4 x 4 cells give 16
    // rectangles and the value 15.
    EXPECT_EQ(grid.textureCoordCount, 15);
    // Index 5 in rows of four is row 1, column 1, so both offsets are 1 * 0.25.
    EXPECT_EQ(grid.textureCoords[5], RectF(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(grid.textureCoords[15], RectF(0.75f, 0.75f, 0.25f, 0.25f));

    // Too many frames, also where a negative side would hide them.
    for (const auto& [rows, cols] : {std::pair{17, 1}, std::pair{18, -1}, std::pair{-1, 40}})
    {
        // Each pair is tested alone, so the warning must come from this grid. 18 x -1 gives -18
        // and -1 x 40 gives -40; both products lie below 16, so a test of the product alone would
        // let them through.
        log.clear();
        DecalData tooMany;
        tooMany.texRows = rows;
        tooMany.texCols = cols;
        tooMany.computeTextureRects();
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "Coordinate max must be lower than 16 to be a valid decal !"))
            << rows << " x " << cols;
        // A refused grid falls back to one cell instead of keeping its sides.
        EXPECT_EQ(tooMany.texRows, 1);
        EXPECT_EQ(tooMany.texCols, 1);
        EXPECT_EQ(tooMany.textureCoordCount, 1);
    }

    // One row, four columns: only the y components change.
    DecalData column;
    // Fills every rectangle with values the computation would not produce, so that components left
    // alone can be told from those written.
    for (RectF& rect : column.textureCoords)
        rect = RectF(0.1f, 0.9f, 0.3f, 0.7f);
    column.texCols = 4;
    column.computeTextureRects();
    EXPECT_EQ(column.textureCoordCount, 3);
    for (std::int32_t i = 0; i < 4; ++i)
    {
        const RectF& rect = column.textureCoords[i];
        // Each column is a quarter of the texture further along y: index 2 starts at 0.5.
        EXPECT_FLOAT_EQ(rect.point.y, 0.25f * float(i)) << i;
        EXPECT_FLOAT_EQ(rect.extent.y, 0.25f) << i;
        // Rectangle 0 is reset to the full width first, whereas 1 to 3 keep the x values they were
        // filled with.
        EXPECT_FLOAT_EQ(rect.point.x, i == 0 ? 0.0f : 0.1f) << i;
        EXPECT_FLOAT_EQ(rect.extent.x, i == 0 ? 1.0f : 0.3f) << i;
    }

    // postApply on a single cell.
    DecalData* single = test::registeredDecalData("ddSingleCell");
    // Goes through the console method, as a script would. The block has one cell, so frame 0 is
    // its only frame and the count becomes 0.
    test::callMethod(single, {"postApply"});
    EXPECT_EQ(single->textureCoords[0], RectF(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(single->textureCoordCount, 0);
}

TEST(DecalData, RegistrationAdjustsAndFilesTheBlock)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;

    // Never registered, so the priority rule does not apply yet and 0 is stored as given.
    DecalData declared;
    declared.setDataField(StringTable::get().insert("renderPriority"), nullptr, "0");
    EXPECT_EQ(declared.renderPriority, 0);

    DecalData* data = test::registeredDecalData("ddPriority");
    data->setDataField(StringTable::get().insert("renderPriority"), nullptr, "0");
    // On a registered block 0 is raised to 1, while the 7 set next passes unchanged.
    EXPECT_EQ(data->renderPriority, 1);
    data->setDataField(StringTable::get().insert("renderPriority"), nullptr, "7");
    EXPECT_EQ(data->renderPriority, 7);

    auto* negative = new DecalData;
    negative->size = -2.0f;
    // Above the last index of the rectangle table. Registration has to bring it down to 15, or a
    // frame chosen from it could point past the sixteen entries.
    negative->textureCoordCount = 40;
    ASSERT_TRUE(negative->addToSim());
    Sim::getRootGroup()->addObject(negative);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "DecalData::onAdd: size < 0"));
    EXPECT_EQ(negative->size, 0.0f);
    // Every frame index names one of the sixteen rectangles.
    EXPECT_EQ(negative->textureCoordCount, 15);

    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("DecalDataSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isMember(data));
    // This block was given no name, so membership in the set comes from registration and does not
    // depend on one.
    EXPECT_TRUE(set->isMember(negative));
}

TEST(DecalData, FindDatablockIgnoresCaseAndSkipsStrangers)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;

    DecalData* blood = test::registeredDecalData("ddBloodPool");
    String error;
    // After preload, lookupName holds the name the block was registered under.
    ASSERT_TRUE(blood->preload(true, error));
    EXPECT_STREQ(blood->lookupName.c_str(), "ddBloodPool");
    SimObject* stranger = test::newRegisteredObject("ddStranger");
    Sim::getRootGroup()->addObject(stranger);
    // Puts an object of another class into the set by hand, so the search meets something that is
    // not a decal datablock.
    DecalData::getDataSet()->addObject(stranger);

    EXPECT_EQ(DecalData::findDatablock("DDBLOODPOOL"), blood);
    // A search without a match cannot stop early, so it has to get past the stranger: the object
    // is logged and skipped, not returned.
    EXPECT_EQ(DecalData::findDatablock("ddNothing"), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "DecalData::findDatablock - found a class SimObject object in DecalDataSet!"));
}

TEST(DecalData, FrameOfANewDecal)
{
    // count is the highest index, so a frame wraps at count + 1: 5 with count 3 gives 5 % 4 = 1,
    // and 40 with count 15 gives 40 % 16 = 8. A negative frame becomes 0, because the remainder of
    // -3 would itself be negative.
    struct Case
    {
        std::int32_t frame;
        std::int32_t count;
        std::int32_t expected;
    } cases[] = {{5, 3, 1}, {5, 0, 0}, {2, 15, 2}, {-3, 3, 0}, {40, 15, 8}};
    for (const Case& c : cases)
    {
        DecalData data;
        data.frame = c.frame;
        data.textureCoordCount = c.count;
        EXPECT_EQ(data.chooseFrame(), c.expected) << c.frame << " of " << c.count;
    }
    // The draw is random, so the test checks the range over 50 draws and no particular value. Both
    // ends, 0 and 3, are allowed.
    DecalData random;
    random.randomize = true;
    random.textureCoordCount = 3;
    for (std::int32_t i = 0; i < 50; ++i)
    {
        const std::int32_t frame = random.chooseFrame();
        EXPECT_GE(frame, 0);
        EXPECT_LE(frame, 3);
    }
}

// Packs one block and unpacks it into a fresh one, then feeds the reader a stream written by hand
// with a bad count.
TEST(DecalData, NetworkFormRoundTrips)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;

    DecalData from;
    from.lookupName = "ddSent";
    from.size = 2.5f;
    from.lifeSpan = 1234;
    from.fadeTime = 77;
    from.textureCoordCount = 2;
    from.textureCoords[0] = RectF(0.0f, 0.5f, 0.5f, 0.5f);
    from.textureCoords[1] = RectF(0.5f, 0.0f, 0.25f, 0.75f);
    from.fadeStartPixelSize = 30.0f;
    from.fadeEndPixelSize = 10.0f;
    // 200 fits in an unsigned byte but not in a signed one, so a wrong sign on either side would
    // show.
    from.renderPriority = 200;
    from.clippingMask = 4;
    from.clippingAngle = 60.0f;
    from.texRows = 3;
    from.texCols = 1;
    from.frame = 2;
    from.randomize = true;
    from.growSize = 9.0f;
    from.growTime = 500;

    std::vector<std::uint8_t> buffer(1024, 0);
    BitStream stream(buffer.data(), std::int32_t(buffer.size()));
    from.packData(&stream);
    // The same stream is rewound and read. Nothing in it labels the fields, so unpackData must
    // read them in the order and widths packData used.
    stream.setBitPosition(0);
    DecalData to;
    to.unpackData(&stream);
    EXPECT_FALSE(stream.hasError());
    EXPECT_STREQ(to.lookupName.c_str(), "ddSent");
    // Compared exactly, so the floats have to travel with full precision.
    EXPECT_EQ(to.size, 2.5f);
    EXPECT_EQ(to.lifeSpan, 1234);
    EXPECT_EQ(to.fadeTime, 77);
    EXPECT_EQ(to.textureCoordCount, 2);
    EXPECT_EQ(to.textureCoords[0], from.textureCoords[0]);
    EXPECT_EQ(to.textureCoords[1], from.textureCoords[1]);
    EXPECT_EQ(to.textureCoords[2], RectF(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(to.fadeStartPixelSize, 30.0f);
    EXPECT_EQ(to.fadeEndPixelSize, 10.0f);
    EXPECT_EQ(to.renderPriority, 200);
    EXPECT_EQ(to.clippingMask, 4u);
    EXPECT_EQ(to.clippingAngle, 60.0f);
    EXPECT_EQ(to.texRows, 3);
    EXPECT_EQ(to.texCols, 1);
    EXPECT_EQ(to.frame, 2);
    EXPECT_TRUE(to.randomize);
    EXPECT_EQ(to.growSize, 9.0f);
    EXPECT_EQ(to.growTime, 500);

    // A count outside the table from a peer fails the stream.
    std::vector<std::uint8_t> bad(1024, 0);
    BitStream badStream(bad.data(), std::int32_t(bad.size()));
    // These writes repeat the start of the packed layout: a string, a float, a string and two
    // 32-bit integers. They must match the reader's order, or the 17 would land in another field.
    badStream.writeString(String("x"));
    badStream.write(1.0f);
    badStream.writeString(String(""));
    badStream.write(std::int32_t(1));
    badStream.write(std::int32_t(1));
    // The count the reader must refuse, as the highest valid index is 15. Accepting it would send
    // the reader past the end of the rectangle table.
    badStream.write(std::int32_t(17));
    badStream.setBitPosition(0);
    DecalData rejected;
    rejected.unpackData(&badStream);
    EXPECT_TRUE(badStream.hasError());
}
