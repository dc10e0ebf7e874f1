// The convex shape object: the unit cube it becomes without surfaces, the
// surface text form, saving, the ghost update and its bounds, the physics
// body and the triangle limit of its render buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "collision/concretePolyList.h"
#include "console/runtime/consoleEval.h"
#include "core/stream/bitStream.h"
#include "core/stream/memStream.h"
#include "math/mQuat.h"
#include "qnr/level/convexShapeFixture.h"
#include "support/logCapture.h"
#include "support/testPhysics.h"

namespace
{
using ConvexShapeTest = test::ConvexShapeWorld;

// Returns what writeFieldLines produces as one string, so the tests can search it. tabStop is
// passed straight through: 1 puts three spaces before a line, 0 puts none.
std::string savedShapeLines(ConvexShape& shape, std::uint32_t tabStop)
{
    // 256 bytes is only the starting size. The saving test sends 101 surface lines through here
    // and expects all of them back, so the stream has to grow.
    MemStream stream(256);
    shape.writeFieldLines(stream, tabStop);
    // The length is passed explicitly, so the text does not depend on a terminating zero in the
    // buffer.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

/// Packs the sections of mask from one shape and unpacks them into another.
void sendUpdate(ConvexShape& from, ConvexShape& to, std::uint32_t mask)
{
    // Both streams span the whole zero-filled buffer, not just the packed part. A reader that must
    // run out of data needs a buffer cut to length, as the bad-section test makes.
    std::vector<std::uint8_t> buffer(8192);
    BitStream out(buffer.data(), std::int32_t(buffer.size()));
    (void)from.packUpdate(nullptr, mask, &out);
    BitStream in(buffer.data(), std::int32_t(buffer.size()));
    to.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
}

// Compares exactly, bit of rounding included, so it suits surfaces that must not have been
// touched. Surfaces that went through text or a quaternion need expectNearPoint instead.
void expectSameSurfaces(const Vector<MatrixF>& a, const Vector<MatrixF>& b)
{
    // A size mismatch leaves this helper before the loop can index past the end of b. It does not
    // end the calling test.
    ASSERT_EQ(a.size(), b.size());
    for (std::uint32_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << i;
}

// Allows 1e-5 per component, for points and axes that were computed through a rotation or read
// back from a saved or packed form.
void expectNearPoint(const Point3F& a, const Point3F& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
} // namespace

TEST_F(ConvexShapeTest, WithoutSurfacesItIsTheUnitCube)
{
    ConvexShape* shape = addShape();
    EXPECT_EQ(shape->getMaterialName(), String("Grid512_OrangeLines_Mat"));
    EXPECT_TRUE(shape->getTypeMask() & StaticObjectType);
    EXPECT_TRUE(shape->getTypeMask() & StaticShapeObjectType);
    EXPECT_TRUE(shape->isGhostable() && shape->isScopeAlways());
    EXPECT_EQ(shape->getObjBox(), Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
    ASSERT_EQ(shape->surfaces.size(), 6u);
    ASSERT_EQ(shape->planes.size(), 6u);
    EXPECT_EQ(shape->geometry.faces.size(), 6u);
    // The order matters beyond this test: index 0 is the top face, and both the saving test and
    // the inspector test count on surfaces[0] lying at z = 0.5.
    const Point3F normals[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        // The third column of a surface matrix is the outward normal of its face, and the matrix
        // position is a point on that face.
        expectNearPoint(shape->surfaces[i].getColumn3F(2), normals[i]);
        expectNearPoint(shape->surfaces[i].getPosition(), normals[i] * 0.5f);
        // With the plane written as normal · point + d = 0, a face point half a unit out along its
        // normal gives 0.5 + d = 0, so d is -0.5 on all six faces.
        EXPECT_NEAR(shape->planes[i].d, -0.5f, 1e-6f);
    }
    // The server holds no render buffers or material.
    EXPECT_FALSE(shape->getVertexBuffer());
    EXPECT_EQ(shape->getMaterialInstance(), nullptr);
    // The field reads as empty.
    EXPECT_STREQ(shape->getDataField(StringTable::get().insert("surface"), nullptr), "");
    shape->deleteObject();
}

TEST_F(ConvexShapeTest, EachSurfaceTextAppendsOneSurfaceOrIsRefused)
{
    // taken says whether the text must add a surface; position is compared only for those that do.
    // The refused texts cover too few numbers, a NaN, an infinity and no text.
    const struct
    {
        const char* text;
        bool taken;
        Point3F position;
    } cases[] = {
        {"0 0 0 1 0 0 0.5", true, {0, 0, 0.5f}},
        // w is not looked at when x, y and z are zero.
        {"0 0 0 0 1 2 3", true, {1, 2, 3}},
        {"1 2 3", false, {}},
        {"0 0 0 1 nan 0 0", false, {}},
        {"0 0 0 1 0 0 inf", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new capture for each case keeps the refusal logged by one text from counting against
        // the next.
        test::LogCapture log;
        // The shape is never registered, so it does not turn into the unit cube and surfaces holds
        // only what the text added.
        ConvexShape shape;
        setField(&shape, "surface", c.text);
        ASSERT_EQ(shape.surfaces.size(), c.taken ? 1u : 0u);
        if (c.taken)
        {
            // Both accepted texts stand for no rotation, the all-zero quaternion included, so the
            // expected matrix is the identity with only the position set.
            MatrixF expected(true);
            expected.setPosition(c.position);
            EXPECT_EQ(shape.surfaces[0], expected);
            EXPECT_TRUE(log.lines().empty());
        }
        else
            EXPECT_TRUE(log.contains(std::string("ConvexShape::setSurface - bad surface \"") + c.text +
                                     "\": seven numbers (rotation x y z w, position x y z) expected"));
    }
    // A rotated surface keeps its rotation.
    ConvexShape turned;
    // A quarter turn about z: 0.7071068 is both the sine and the cosine of 45 degrees, half the
    // turn.
    setField(&turned, "surface", "0 0 0.7071068 0.7071068 1 0 0");
    ASSERT_EQ(turned.surfaces.size(), 1u);
    MatrixF rotation(true);
    QuaternionF(0, 0, 0.7071068f, 0.7071068f).setMatrix(rotation);
    expectNearPoint(turned.surfaces[0].getColumn3F(0), rotation.getColumn3F(0));
    // The turned x axis must lie along y. Its sign depends on the turning direction QuaternionF
    // uses, which the comparison with setMatrix above already pins down, so only the size is
    // checked here.
    EXPECT_NEAR(std::fabs(turned.surfaces[0].getColumn3F(0).y), 1.0f, 1e-5f);
    expectNearPoint(turned.surfaces[0].getPosition(), Point3F(1, 0, 0));
}

TEST_F(ConvexShapeTest, SavingWritesTheOtherFieldsThenEverySurfaceLine)
{
    ConvexShape* shape = addShape();
    setField(shape, "material", "csRock");
    const std::string text = savedShapeLines(*shape, 1);
    // The first empty line divides the ordinary fields from the surface lines. Cutting at gap + 2
    // leaves the last field its line end; gap + 4 starts right after the empty line.
    const std::size_t gap = text.find("\r\n\r\n");
    ASSERT_NE(gap, std::string::npos) << text;
    const std::string fields = text.substr(0, gap + 2);
    const std::string lines = text.substr(gap + 4);
    // The string table may keep the field's name in another case.
    EXPECT_NE(fields.find("aterial = \"csRock\";"), std::string::npos) << fields;
    EXPECT_EQ(fields.find("surface"), std::string::npos) << fields;
    // rfind with position 0 can match only at the start, so this is a prefix test: the top face
    // comes first, indented by three spaces for tab stop 1.
    EXPECT_EQ(lines.rfind("   surface = \"0 0 0 1 0 0 0.5\";\r\n   surface = \"", 0), 0u) << lines;

    // Read back, the lines give the same solid.
    ConvexShape copy;
    std::size_t lineCount = 0;
    // Each pass finds one surface line, and lineCount rises only when a match was handled.
    for (std::size_t at = 0; (at = lines.find("surface = \"", at)) != std::string::npos; ++lineCount)
    {
        // Steps over the 11 characters of surface = " so that the text up to the next quote is the
        // bare seven numbers.
        at += 11;
        // Setting the field appends instead of replacing, so setting it six times on an
        // unregistered copy rebuilds the list in its saved order.
        setField(&copy, "surface", lines.substr(at, lines.find('"', at) - at).c_str());
    }
    ASSERT_EQ(lineCount, 6u);
    ASSERT_EQ(copy.surfaces.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        // Only near equality can hold, because each rotation was turned into a quaternion, printed
        // as text and turned back into a matrix.
        expectNearPoint(copy.surfaces[i].getColumn3F(2), shape->surfaces[i].getColumn3F(2));
        expectNearPoint(copy.surfaces[i].getPosition(), shape->surfaces[i].getPosition());
    }

    // Every surface is saved, however many there are.
    for (int i = 0; i < 95; ++i)
        shape->surfaces.push_back(shape->surfaces[0]);
    test::LogCapture log;
    const std::string many = savedShapeLines(*shape, 0);
    std::size_t count = 0;
    // The leading line break ties each match to the start of a line, which works because tab stop
    // 0 adds no indent. The first surface is counted too, since the empty line before it supplies
    // the break.
    for (std::size_t at = 0; (at = many.find("\r\nsurface = ", at)) != std::string::npos; ++at)
        ++count;
    // The 6 cube faces and the 95 copies pushed above make 101.
    EXPECT_EQ(count, 101u);
    EXPECT_TRUE(log.lines().empty());

    // Without surfaces only the empty line follows the fields.
    ConvexShape empty;
    // This shape was never registered, so it has no cube surfaces to write.
    const std::string bare = savedShapeLines(empty, 2);
    EXPECT_EQ(bare.substr(bare.size() - 2), "\r\n");
    EXPECT_EQ(bare.find("surface"), std::string::npos);
    shape->deleteObject();
}

TEST_F(ConvexShapeTest, TheGhostTakesTransformAndShapeFromTheirSections)
{
    ConvexShape* server = addShape();
    // Size, material and position all differ from a new shape's, so any value that crosses in the
    // wrong section shows up on the client. Full extents of 2 give the corners at -1 and 1 checked
    // further down.
    server->resizeSurfacePlanes(Point3F(2, 2, 2));
    server->rebuildGeometry(true);
    setField(server, "material", "csRock");
    MatrixF placed(true);
    placed.setPosition(Point3F(4, 5, 6));
    server->setTransform(placed);
    EXPECT_TRUE(server->getDirtyMask() & ConvexShape::TransformMask);

    ConvexShape* client = addShape({}, true);
    ASSERT_NE(client->getMaterialInstance(), nullptr);
    EXPECT_EQ(client->getMaterialInstance()->getMaterial(), mMaterials[0]);
    // Six faces of two triangles with three vertices each: 6 * 2 * 3 = 36.
    ASSERT_EQ(client->getVertexCount(), 36u);

    // The transform alone keeps the surfaces.
    const Vector<MatrixF> before = client->surfaces;
    // The server's dirty bits are not used here; the mask given decides which sections are packed.
    // The larger size and csRock must therefore stay behind.
    sendUpdate(*server, *client, ConvexShape::TransformMask);
    EXPECT_EQ(client->getPosition(), Point3F(4, 5, 6));
    expectSameSurfaces(client->surfaces, before);
    EXPECT_EQ(client->getMaterialInstance()->getMaterial(), mMaterials[0]);

    // The shape section replaces them and rebuilds.
    sendUpdate(*server, *client, ConvexShape::UpdateMask);
    EXPECT_EQ(client->getMaterialName(), String("csRock"));
    ASSERT_NE(client->getMaterialInstance(), nullptr);
    EXPECT_EQ(client->getMaterialInstance()->getMaterial(), mMaterials[1]);
    ASSERT_EQ(client->surfaces.size(), 6u);
    // The rotations travel as quaternions: the corners within float rounding.
    expectNearPoint(client->getObjBox().minExtents, Point3F(-1, -1, -1));
    expectNearPoint(client->getObjBox().maxExtents, Point3F(1, 1, 1));
    EXPECT_EQ(client->getVertexCount(), 36u);

    // An update that reaches a ghost before it is added builds nothing until
    // registration builds it once.
    auto* early = new ConvexShape;
    // The ghost flag has to be set before registration, because that is when the object is built
    // for the server or the client side.
    early->setNetFlags(early->getNetFlags() | NetObject::ClientGhost);
    sendUpdate(*server, *early, ConvexShape::TransformMask | ConvexShape::UpdateMask);
    EXPECT_EQ(early->surfaces.size(), 6u);
    // Six surfaces have arrived but no faces exist yet, which shows that unpacking stores the data
    // and leaves the building to addToSim.
    EXPECT_TRUE(early->geometry.faces.empty());
    EXPECT_EQ(early->getMaterialInstance(), nullptr);
    ASSERT_TRUE(early->addToSim());
    EXPECT_EQ(early->geometry.faces.size(), 6u);
    EXPECT_EQ(early->getMaterialInstance()->getMaterial(), mMaterials[1]);
    EXPECT_EQ(early->getPosition(), Point3F(4, 5, 6));
    early->deleteObject();
    client->deleteObject();
    server->deleteObject();
}

TEST_F(ConvexShapeTest, ABadShapeSectionKeepsTheSurfaces)
{
    ConvexShape* client = addShape({}, true);
    const Vector<MatrixF> before = client->surfaces;
    // Written by hand: no scene flags, no transform, then the shape section.
    const auto section = [](std::uint32_t count, std::uint32_t surfacesWritten, float value)
    {
        // A surface takes 7 floats of 4 bytes, so 28 bytes each; the 64 extra bytes hold the
        // flags, the material name and the count.
        std::vector<std::uint8_t> buffer(64 + surfacesWritten * 28);
        BitStream out(buffer.data(), std::int32_t(buffer.size()));
        ConvexShape blank;
        (void)blank.SceneObject::packUpdate(nullptr, 0, &out);
        out.writeFlag(false);
        out.writeFlag(true);
        (void)out.writeString(String("csRock"));
        (void)out.write(count);
        // Every seventh value, starting with the fourth, is the quaternion's w and stays 1. With
        // value 0 each surface is an unrotated one at the origin; with NaN the other six numbers
        // are bad.
        for (std::uint32_t i = 0; i < surfacesWritten * 7; ++i)
            (void)out.write(i % 7 == 3 ? 1.0f : value);
        // Cutting the buffer to what was written makes the reader run out exactly where a surface
        // is missing, instead of reading zeros left behind it.
        buffer.resize(out.getPosition());
        return buffer;
    };
    // count is what the section claims and written is what follows it. Claiming 3 with 2 written
    // leaves the reader 28 bytes short, while the NaN case has all its bytes and must fail on
    // their values.
    const struct
    {
        const char* what;
        std::uint32_t count;
        std::uint32_t written;
        float value;
    } cases[] = {
        {"count beyond the bytes", 0xFFFFFFFFu, 1, 0.0f},
        {"one surface short", 3, 2, 0.0f},
        {"not finite", 2, 2, std::nanf("")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = section(c.count, c.written, c.value);
        BitStream in(bytes.data(), std::int32_t(bytes.size()));
        client->unpackUpdate(nullptr, &in);
        EXPECT_TRUE(in.hasError());
        expectSameSurfaces(client->surfaces, before);
        // The name csRock is read before the surfaces, so keeping the old name shows that nothing
        // is applied until the whole section has been read and checked.
        EXPECT_EQ(client->getMaterialName(), String("Grid512_OrangeLines_Mat"));
        EXPECT_EQ(client->getVertexCount(), 36u);
    }
    // A good one of the same form is taken.
    std::vector<std::uint8_t> good = section(2, 2, 0.0f);
    BitStream in(good.data(), std::int32_t(good.size()));
    client->unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    // The two surfaces replace the cube's six; appending would give eight.
    EXPECT_EQ(client->surfaces.size(), 2u);
    EXPECT_EQ(client->getMaterialName(), String("csRock"));
    client->deleteObject();
}

TEST_F(ConvexShapeTest, EditsFromTheInspectorRebuildAndReachTheGhosts)
{
    ConvexShape* shape = addShape();
    // Registration may leave bits set. Clearing them means the UpdateMask seen below can only come
    // from the edit.
    shape->clearDirtyBits(0xFFFFFFFFu);
    shape->surfaces[0].setPosition(Point3F(0, 0, 2));
    shape->inspectPostApply();
    EXPECT_TRUE(shape->getDirtyMask() & ConvexShape::UpdateMask);
    // Only the top moves, from 0.5 to 2. The box is not centred again, so the other five sides
    // stay at half a unit.
    EXPECT_EQ(shape->getObjBox(), Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 2.0f));
    expectNearPoint(shape->surfaces[0].getPosition(), Point3F(0, 0, 2));
    shape->deleteObject();
}

TEST_F(ConvexShapeTest, AnActivePhysicsPluginGetsAStaticConvexBody)
{
    // This shape must come and go before the test plugin is made active, as it checks that
    // registration works with no physics and leaves the body null.
    ConvexShape* without = addShape();
    EXPECT_EQ(without->getPhysicsBody(), nullptr);
    without->deleteObject();

    test::ActiveTestPhysics physics("csTestPhysics");
    ConvexShape* shape = addShape();
    // A reference to the world's own list, so the later checks see bodies being added and removed.
    std::vector<test::TestPhysicsBody*>& bodies = physics.world("server").bodies;
    test::RecordingCollision* collision = test::soleStaticBodyCollision(bodies, shape);
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->parts[0].kind, "convex");
    EXPECT_EQ(collision->hullPoints.size(), 8u);

    MatrixF moved(true);
    moved.setPosition(Point3F(1, 2, 3));
    shape->setTransform(moved);
    EXPECT_EQ(bodies[0]->transform.getPosition(), Point3F(1, 2, 3));
    // A new scale builds the body again.
    shape->setScale(Point3F(2, 2, 2));
    // Still one body after scaling: the old one was removed when the new one was made, and the new
    // one starts at the shape's current position. The collision pointer taken earlier is not used
    // past this point.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]->transform.getPosition(), Point3F(1, 2, 3));

    ConvexShape* ghost = addShape({}, true);
    // The ghost's body goes into the client world, so the server list keeps its single entry.
    EXPECT_EQ(physics.world("client").bodies.size(), 1u);
    ghost->deleteObject();
    shape->deleteObject();
    EXPECT_TRUE(bodies.empty());
}

TEST_F(ConvexShapeTest, TooManyTrianglesForSixteenBitIndicesAreNotDrawnButStillCollide)
{
    ConvexShape* shape = addShape({}, true);
    ASSERT_TRUE(shape->getVertexBuffer());
    // One face fanned into as many triangles as 16-bit indices reach, then one more.
    ConvexShapeFace& face = shape->geometry.faces[0];
    const ConvexShapeTriangle first = face.triangles[0];
    // The other five faces keep two triangles each, 10 in all, so this brings the shape to exactly
    // MaxDrawnTriangles: 21845 triangles, or 65535 vertices.
    face.triangles.setSize(ConvexShape::MaxDrawnTriangles - 10);
    for (ConvexShapeTriangle& triangle : face.triangles)
        triangle = first;
    test::LogCapture log;
    // Called directly because rebuilding the geometry would compute the faces afresh from the
    // surfaces and drop the added triangles.
    shape->buildRenderBuffers();
    EXPECT_TRUE(shape->getVertexBuffer());
    EXPECT_EQ(shape->getVertexCount(), 65535u);
    EXPECT_TRUE(log.lines().empty());
    face.triangles.push_back(first);
    shape->buildRenderBuffers();
    EXPECT_FALSE(shape->getVertexBuffer());
    EXPECT_TRUE(
        log.contains("ConvexShape::rebuildGeometry - 21846 triangles are more than 21845 can be drawn; the "
                     "shape is not drawn"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(shape->getVertexCount(), 0u);
    ConcretePolyList list;
    // Collision reads the geometry, not the render buffers, so the shape still fills a poly list
    // after its buffers are gone.
    EXPECT_TRUE(shape->addToPolyList(0, &list, shape->getWorldBox(), Sphere3F()));
    shape->deleteObject();
}
