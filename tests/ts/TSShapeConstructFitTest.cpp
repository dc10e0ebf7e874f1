/*
 * Exercises adding primitives and fitting collision meshes through script calls on a shape
 * constructor. The fixture builds a shape in memory, declares a constructor named FitCtor for a
 * path that need not exist, and attaches the shape by hand, so the tests can inspect the very
 * shape the script calls change. A test evaluates a call through run, compares its text result,
 * then looks at nodes, bounds, log messages and the recorded change set. Cases that must fail also
 * compare counts and the change set, because a refused call may leave nothing behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "module/moduleTestSupport.h"
#include "shim/convexkit/convexKit.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tsFitShapes.h"
#include "support/tsShapeConsistency.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
// Members are destroyed in reverse order, so the shape goes before the sim kernel and the script
// engine. TearDown has already detached it from the constructor by then.
class ShapeConstructFitTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::filesystem::path mRoot = test::freshFolder("tsconstructfit");
    std::unique_ptr<test::UnitShapeFiles> mUnits;
    std::unique_ptr<TSShape> mShape = test::makeTwoObjectShape();
    // Does not own the object: the sim holds it, and TearDown deletes it through deleteObject. It
    // stays null when SetUp stops before the lookup.
    TSShapeConstructor* mCtor = nullptr;

    void SetUp() override
    {
        mUnits = std::make_unique<test::UnitShapeFiles>(mRoot);
        // A failed assertion ends SetUp and skips the test body, but TearDown still runs. That is
        // why TearDown tests mCtor before using it.
        ASSERT_TRUE(mUnits->written());
        Con::evaluateText("new TSShapeConstructor(FitCtor) { baseShape = \"c:/nowhere/fit.dts\"; };");
        // The cast gives null both for an unknown name and for an object of another class, so the
        // next assertion covers both.
        mCtor = dynamic_cast<TSShapeConstructor*>(Sim::lookupObject("FitCtor"));
        ASSERT_NE(mCtor, nullptr);
        mCtor->attachShape(mShape.get());
    }
    void TearDown() override
    {
        if (mCtor)
        {
            // The shape belongs to mShape, so the constructor must let go of its pointer before it
            // is deleted.
            mCtor->detachShape();
            mCtor->deleteObject();
        }
        mUnits.reset();
        std::filesystem::remove_all(mRoot);
    }
    // The call is passed without a semicolon, since one is added here. Results come back as script
    // text, so a true result reads "1" and a false one "0".
    static std::string run(const std::string& call)
    {
        return Con::evaluateText(("return FitCtor." + call + ";").c_str()).getText();
    }
    // Tells three outcomes apart: an unknown object, an object without a node (empty text) and a
    // node's name. An expected "" therefore cannot be met by a missing object.
    std::string nodeOf(const char* object) const
    {
        const std::int32_t o = mShape->findObject(String(object));
        if (o < 0)
            return "<no object>";
        const std::int32_t n = mShape->objects[std::size_t(o)].nodeIndex;
        return n < 0 ? "" : mShape->getNodeName(n).c_str();
    }
    // Flattens the change set into one string of name(arg,arg); items in recorded order. Arguments
    // are not quoted, so an empty one shows as two commas in a row, as in addNode(Col-1,,0 0 0 0 0
    // 1 0,0);
    std::string commands() const
    {
        std::string out;
        const ChangeSet& set = mCtor->getChangeSet();
        for (std::size_t i = 0; i < set.size(); ++i)
        {
            out += set[i].name;
            for (std::int32_t a = 0; a < set[i].argc; ++a)
                out += std::string(a ? "," : "(") + set[i].argv[a].c_str();
            out += ");";
        }
        return out;
    }
    /// The mesh's corners through its object's node.
    Box3F placedBounds(const char* meshName) const
    {
        TSMesh* mesh = mShape->findMesh(String(meshName));
        // A missing mesh yields a box of zeros, so the caller's comparison fails instead of a null
        // pointer being followed.
        if (!mesh)
            return Box3F(0, 0, 0, 0, 0, 0);
        std::int32_t object = -1, slot = -1;
        mShape->findMeshIndex(String(meshName), object, slot);
        // Unlike mesh->bounds, which is in the mesh's own space, this box includes the node's
        // transform, which matters for fitted meshes whose offset sits in a node.
        MatrixF toShape;
        mShape->composeNodeTransform(mShape->objects[std::size_t(object)].nodeIndex, toShape);
        Box3F out;
        mesh->calcBounds(toShape, out, -1, nullptr, nullptr);
        return out;
    }
};

// Compares both corners axis by axis with an absolute tolerance; the label and axis number in the
// message tell which of several boxes was wrong.
void expectBox(const Box3F& box, const Point3F& low, const Point3F& high, float tolerance,
               const std::string& what)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(box.minExtents[i], low[i], tolerance) << what << " axis " << i;
        EXPECT_NEAR(box.maxExtents[i], high[i], tolerance) << what << " axis " << i;
    }
}
} // namespace

TEST_F(ShapeConstructFitTest, PrimitivesTakeTheirSizesAndPlacement)
{
    // A 1 by 2 by 3 box turned a quarter turn about z measures 2 by 1 by 3. Moved by 1 along x, it
    // spans 0 to 2, -0.5 to 0.5 and -1.5 to 1.5.
    EXPECT_EQ(run("addPrimitive(\"PBox2\", \"BOX\", \"1 2 3\", \"1 0 0 0 0 1 1.5707963\", \"Shoulder\")"),
              "1");
    EXPECT_EQ(run("addPrimitive(\"PBall2\", \"sphere\", \"2\", \"0 0 5 1 0 0 0\", \"\")"), "1");
    EXPECT_EQ(run("addPrimitive(\"PPill2\", \"capsule\", \"2 5\", \"0 0 0 0 0 1 0\", \"\")"), "1");
    EXPECT_EQ(run("addPrimitive(\"PMore2\", \"box\", \"1 1 1 9\", \"0 0 0 0 0 1 0\", \"\")"), "1");
    EXPECT_EQ(test::shapeInconsistency(*mShape), "");

    // The mesh itself holds the placement; its bounds follow it.
    const TSMesh* box = mShape->findMesh(String("PBox2"));
    ASSERT_NE(box, nullptr);
    expectBox(box->bounds, Point3F(0, -0.5f, -1.5f), Point3F(2, 0.5f, 1.5f), 1e-4f, "box");
    expectBox(mShape->findMesh(String("PBall2"))->bounds, Point3F(-2, -2, 3), Point3F(2, 2, 7), 1e-4f,
              "sphere");
    // The capsule lies along y: half of its length 5 plus the radius 2 gives 4.5 to either side.
    expectBox(mShape->findMesh(String("PPill2"))->bounds, Point3F(-2, -4.5f, -2), Point3F(2, 4.5f, 2), 1e-4f,
              "capsule");
    expectBox(mShape->findMesh(String("PMore2"))->bounds, Point3F(-0.5f, -0.5f, -0.5f),
              Point3F(0.5f, 0.5f, 0.5f), 1e-4f, "first three of four");
    // The number that ends the mesh name is the detail size, so the object made for "PBox2" is
    // called PBox.
    EXPECT_EQ(nodeOf("PBox"), "Shoulder");
    EXPECT_EQ(nodeOf("PBall"), "");
    // A find result of 0 means the recorded text starts with this. The node assignment comes
    // first, the type keeps the caller's capitals, and the angle is recorded as 1.5708.
    EXPECT_EQ(commands().find("setObjectNode(PBox,Shoulder);addPrimitive(PBox2,BOX,1 2 3,1 0 0 0 0 1 1.5708,"
                              "Shoulder);"),
              0u)
        << commands();
}

TEST_F(ShapeConstructFitTest, BadPrimitivesChangeNothing)
{
    // Covers too few numbers, zero and negative sizes, values that are not finite, and an unknown
    // type.
    const struct
    {
        const char* type;
        const char* params;
    } cases[] = {{"capsule", "2"},  {"box", "1 2"},     {"box", "0 1 1"},     {"sphere", "-1"},
                 {"sphere", "nan"}, {"capsule", "0 3"}, {"capsule", "2 inf"}, {"cone", "1"}};
    const std::size_t objects = mShape->objects.size();
    for (const auto& c : cases)
    {
        // A fresh capture per case, so an earlier case's message cannot satisfy the check.
        test::LogCapture log;
        EXPECT_EQ(run(std::string("addPrimitive(\"Bad2\", \"") + c.type + "\", \"" + c.params +
                      "\", \"0 0 0 0 0 1 0\", \"\")"),
                  "0")
            << c.type << " " << c.params;
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, std::string("TSShapeConstructor::addPrimitive: Invalid "
                                                             "params: '") +
                                                     c.params + "' for type '" + c.type + "'"))
            << c.type << " " << c.params;
    }
    test::LogCapture log;
    EXPECT_EQ(run("addPrimitive(\"Bad2\", \"box\", \"1 1 1\", \"0 0 0 0 0 1 0\", \"Nowhere\")"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShapeConstructor::addPrimitive: Could not find node 'Nowhere'"));
    // Type and size are valid here, so the refusal can come only from loading the source mesh. The
    // path is static and affects later boxes too, hence its place at the end of the test.
    TSShapeConstructor::smCubeShapePath = "c:/nowhere/cube.dts";
    EXPECT_EQ(run("addPrimitive(\"Bad2\", \"box\", \"1 1 1\", \"0 0 0 0 0 1 0\", \"\")"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSShape::createMesh: Could not load source mesh from c:/nowhere/cube.dts"));
    EXPECT_EQ(mShape->objects.size(), objects);
    EXPECT_TRUE(mCtor->getChangeSet().empty());
}

TEST_F(ShapeConstructFitTest, ABoxAroundDetailZeroGetsTheCollisionNodeAndANodeOfItsOwn)
{
    EXPECT_EQ(run("addCollisionDetail(-1, \"box\", \"bounds\")"), "1");
    EXPECT_EQ(test::shapeInconsistency(*mShape), "");
    // The size -1 becomes part of the names: node Col-1, detail collision-1 and mesh ColBox-1.
    const std::int32_t col = mShape->findNode(String("Col-1"));
    ASSERT_GE(col, 0);
    EXPECT_EQ(mShape->nodes[std::size_t(col)].parentIndex, -1);
    const std::int32_t detail = mShape->findDetail(String("collision-1"));
    ASSERT_GE(detail, 0);
    EXPECT_EQ(mShape->details[std::size_t(detail)].size, -1.0f);
    ASSERT_NE(mShape->findMesh(String("ColBox-1")), nullptr);
    // The union of the body and the arm is not centred on the origin.
    EXPECT_EQ(nodeOf("ColBox"), "ColBox-1");
    EXPECT_EQ(
        mShape->getNodeName(mShape->nodes[std::size_t(mShape->findNode(String("ColBox-1")))].parentIndex),
        String("Col-1"));
    // The box runs from -1 to 2 along x, so its centre lies at 0.5, and that offset needs a node
    // of its own below Col-1.
    expectBox(placedBounds("ColBox-1"), Point3F(-1, -1, -1), Point3F(2, 1, 1), 1e-3f, "fitted box");
    // The node's statement takes 32 characters; the two after it show that another recorded
    // command follows directly.
    EXPECT_EQ(commands().substr(0, 34), "addNode(Col-1,,0 0 0 0 0 1 0,0);ad");
    // Arguments left out of the call are recorded with their defaults, from 4 to the final 0.
    EXPECT_NE(commands().find("addCollisionDetail(-1,box,bounds,4,30,30,32,0,0,0);"), std::string::npos)
        << commands();
}

TEST_F(ShapeConstructFitTest, PrimitivesAtTheOriginHangFromTheCollisionNode)
{
    ConvexKit::FakeAnswers answers;
    answers.sphereRadius = 1.5f;
    ConvexKit::FakeAnswerScope scope(answers);
    EXPECT_EQ(run("addCollisionDetail(-1, \"Sphere\", \"body\")"), "1");
    EXPECT_EQ(nodeOf("ColSphere"), "Col-1");
    // The answers are changed after the scope was created and still reach the second fit. A radius
    // of 1.5 around x = 1 gives -0.5 to 2.5.
    answers.sphereCenter[0] = 1.0f;
    EXPECT_EQ(run("addCollisionDetail(-2, \"sphere\", \"body\")"), "1");
    EXPECT_EQ(nodeOf("ColSphere"), "ColSphere-2");
    expectBox(placedBounds("ColSphere-2"), Point3F(-0.5f, -1.5f, -1.5f), Point3F(2.5f, 1.5f, 1.5f), 1e-4f,
              "moved");
}

TEST_F(ShapeConstructFitTest, PlaneSetsAndHullsAddConvexMeshes)
{
    EXPECT_EQ(run("addCollisionDetail(-1, \"26-DOP\", \"BOUNDS\")"), "1");
    // This mesh hangs straight from Col-1 although its box is off centre, unlike a fitted box or
    // sphere.
    EXPECT_EQ(nodeOf("ColConvex"), "Col-1");
    expectBox(placedBounds("ColConvex-1"), Point3F(-1, -1, -1), Point3F(2, 1, 1), 1e-3f, "26 planes");
    // Hulls of the body, each replaced by its box (a limit above 100% takes any box).
    EXPECT_EQ(run("addCollisionDetail(-3, \"convex hulls\", \"body\", 4, 30, 30, 32, 101, 0, 0)"), "1");
    ASSERT_NE(mShape->findMesh(String("ColBox-3")), nullptr);
    // With the default limits the hull stays a convex mesh instead of being replaced by a box.
    EXPECT_EQ(run("addCollisionDetail(-4, \"convex hulls\", \"body\")"), "1");
    ASSERT_NE(mShape->findMesh(String("ColConvex-4")), nullptr);
    EXPECT_EQ(test::shapeInconsistency(*mShape), "");
}

TEST_F(ShapeConstructFitTest, ASecondFitReusesAndResetsTheCollisionNode)
{
    ASSERT_EQ(run("addCollisionDetail(-1, \"26-dop\", \"body\")"), "1");
    ASSERT_EQ(run("setNodeTransform(\"Col-1\", \"0 0 3 0 0 1 0\")"), "1");
    // The move merges into the node's own addition, and so does the reset.
    EXPECT_EQ(commands().find("addNode(Col-1,,0 0 3 0 0 1 0,0);"), 0u) << commands();
    const std::size_t nodes = mShape->nodes.size();
    ASSERT_EQ(run("addCollisionDetail(-1, \"18-dop\", \"arm\")"), "1");
    // The second fit finds Col-1 by name, so the node count must not grow.
    EXPECT_EQ(mShape->nodes.size(), nodes);
    MatrixF col;
    mShape->composeNodeTransform(mShape->findNode(String("Col-1")), col);
    EXPECT_TRUE(col.isIdentity());
    // One addNode remains, back at the identity transform, while both fits stay recorded in call
    // order.
    EXPECT_EQ(commands(),
              "addNode(Col-1,,0 0 0 0 0 1 0,0);addCollisionDetail(-1,26-dop,body,4,30,30,32,0,0,0);"
              "addCollisionDetail(-1,18-dop,arm,4,30,30,32,0,0,0);");
}

TEST_F(ShapeConstructFitTest, FailedFitsChangeNothing)
{
    const std::size_t nodes = mShape->nodes.size(), objects = mShape->objects.size();
    test::LogCapture log;
    EXPECT_EQ(run("addCollisionDetail(-1, \"cone\", \"bounds\")"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShape::addCollisionDetail: Invalid type: 'cone'"));
    log.clear();
    // Type and target are both wrong here. The target is reported and the type is not, which shows
    // that the fitter is set up before the type is examined.
    EXPECT_EQ(run("addCollisionDetail(-1, \"cone\", \"nothing\")"), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "TSShapeConstructor::addCollisionDetail: Failed to initialise mesh fitter using target: "
                     "nothing"));
    EXPECT_FALSE(log.contains("Invalid type"));
    TSShapeConstructor::smCubeShapePath = "c:/nowhere/cube.dts";
    EXPECT_EQ(run("addCollisionDetail(-1, \"box\", \"bounds\")"), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "TSShapeConstructor::addCollisionDetail: Could not fit 'box' to target: bounds"));
    // The node count matters as much as the object count: a failed fit must not leave a Col-1 node
    // behind.
    EXPECT_EQ(mShape->nodes.size(), nodes);
    EXPECT_EQ(mShape->objects.size(), objects);
    EXPECT_TRUE(mCtor->getChangeSet().empty());
}

TEST_F(ShapeConstructFitTest, WithoutAShapeBothRefuse)
{
    mCtor->detachShape();
    test::LogCapture log;
    EXPECT_EQ(run("addPrimitive(\"P2\", \"box\", \"1 1 1\", \"0 0 0 0 0 1 0\", \"\")"), "0");
    EXPECT_EQ(run("addCollisionDetail(-1, \"box\", \"bounds\")"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::addPrimitive - shape not loaded"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "TSShapeConstructor::addCollisionDetail - shape not loaded"));
    // Restores what SetUp left, so TearDown detaches an attached shape as it does after the other
    // tests.
    mCtor->attachShape(mShape.get());
}
