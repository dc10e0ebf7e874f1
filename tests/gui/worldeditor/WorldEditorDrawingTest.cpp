// The world editor's frame on the recording device: the gizmo and icons of
// the selection, icon fading with distance, captions from their template and
// the paths of selected markers.
#include "gui/worldeditor/WorldEditorMouseWorld.h"

#include <algorithm>
#include <string>

#include "gfx/gfxDrawUtil.h"
#include "gui/worldeditor/EditTSCtrlDrawVertices.h"
#include "scene/simPath.h"

namespace
{
using worldeditor::WorldEditorMouseTest;

class WorldEditorDrawingTest : public WorldEditorMouseTest
{
protected:
    void SetUp() override
    {
        // Quads are drawn as they come, so each draw shows its own colour.
        GFXDrawHelper::smBatching = false;
        WorldEditorMouseTest::SetUp();
    }
    void TearDown() override { GFXDrawHelper::smBatching = true; }

    const WorldEditor::IconRecord* iconOf(const SimObject* object) const
    {
        for (const WorldEditor::IconRecord& record : we->getIconList())
            if (record.objectId == object->getId())
                return &record;
        return nullptr;
    }

    /// Whether any vertex drawn in the last frame was white with the alpha.
    bool drewWhiteWithAlpha(std::uint8_t alpha) const
    {
        for (const auto& draw : world.device.draws)
            for (std::uint32_t i = 0; i < drawn::vertexCount(draw); ++i)
                if (drawn::sameColor(drawn::vertexOf(draw, i).color, ColorI(255, 255, 255, alpha)))
                    return true;
        return false;
    }
};

TEST_F(WorldEditorDrawingTest, OneSelectedShapeShowsTheGizmoAtItsCentroidAndNoIconTwoShowBoth)
{
    run("EWorldEditor.selectObject(WeRed);");
    frame();
    Gizmo* gizmo = we->getGizmo();
    expectNear(gizmo->position, Point3F(0, 10, 10));
    EXPECT_EQ(iconOf(red), nullptr);
    EXPECT_NE(iconOf(green), nullptr);

    run("EWorldEditor.selectObject(WeGreen);");
    frame();
    expectNear(gizmo->position, Point3F(-2, 10, 10));
    EXPECT_NE(iconOf(red), nullptr);
    EXPECT_NE(iconOf(green), nullptr);
    EXPECT_NE(iconOf(blue), nullptr);
    // The icons sit on the boxes' centres.
    const WorldEditor::IconRecord* icon = iconOf(red);
    const Point2I centre = pixelOf(red->getPosition());
    EXPECT_EQ(icon->rect.point.x + icon->rect.extent.x / 2, centre.x);
    EXPECT_EQ(icon->rect.point.y + icon->rect.extent.y / 2, centre.y);
}

TEST_F(WorldEditorDrawingTest, IconsFadeWithDistancePastTheFadeDistance)
{
    SceneObject* far = shape("WeFar", Point3F(0, 18, 10));
    SceneObject* near = shape("WeNear", Point3F(5, 12, 10));
    ASSERT_NE(far, nullptr);
    ASSERT_NE(near, nullptr);
    run("EWorldEditor.fadeIconsDist = 8;");
    frame();
    ASSERT_NE(iconOf(far), nullptr);
    ASSERT_NE(iconOf(near), nullptr);
    EXPECT_EQ(iconOf(far)->alpha, 0);
    EXPECT_EQ(iconOf(near)->alpha, 127);
    EXPECT_TRUE(drewWhiteWithAlpha(127));
    EXPECT_FALSE(drewWhiteWithAlpha(177));

    // The hovered icon is drawn 50 brighter; its record keeps the faded alpha.
    we->onMouseMove(at(pixelOf(near->getPosition())));
    ASSERT_EQ(we->getHitObject(), near);
    frame();
    EXPECT_EQ(iconOf(near)->alpha, 127);
    EXPECT_TRUE(drewWhiteWithAlpha(177));

    // Not fading: every icon is opaque.
    run("EWorldEditor.fadeIcons = false;");
    frame();
    EXPECT_EQ(iconOf(far)->alpha, 255);
}

TEST_F(WorldEditorDrawingTest, CaptionsExpandTheirTokens)
{
    run("WeRed.internalName = \"x\"; WeGreen.internalName = \"inner\";");
    const std::string red = std::to_string(this->red->getId());
    SimObject* unnamed = shape("WeUnnamed", Point3F(0, 30, 10));
    ASSERT_NE(unnamed, nullptr);
    // Names are interned without case and keep the spelling first interned:
    // an internal name no other code uses shows as it was given.
    run("WeUnnamed.internalName = \"weInnerX\"; WeUnnamed.setName(\"\");");
    struct Case
    {
        SimObject* object;
        const char* format;
        std::string text;
    };
    const Case cases[] = {
        {this->red, "$id$ $nope$ $name", red + "  "},
        {unnamed, "$name|internal$", "[weInnerX]"},
        {this->red, "$name|internal$", "WeRed"},
        {unnamed, "$name|class$", "ConvexShape"},
        {this->green, "$ID$/$Name$/$class$", std::to_string(green->getId()) + "/WeGreen/ConvexShape"},
        {unnamed, "<$name$>", "<>"},
        {this->red, "cost $$5", "cost 5"},
        {nullptr, "$id$", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorldEditor::expandObjectText(c.object, c.format), c.text) << c.format;
}

TEST_F(WorldEditorDrawingTest, LongCaptionsAreCutAndLongTokensDropped)
{
    // A template of 5,000 characters with a token of 200.
    std::string format = "$" + std::string(200, 'n') + "$" + std::string(4799, 'a');
    std::string text = WorldEditor::expandObjectText(red, format.c_str());
    EXPECT_EQ(text, std::string(1023, 'a'));

    // A token of 79 characters is still read (and, unknown, dropped); 80 too long.
    EXPECT_EQ(WorldEditor::expandObjectText(red, ("<$" + std::string(79, 'q') + "$>").c_str()), "<>");
    EXPECT_EQ(WorldEditor::expandObjectText(red, ("<$" + std::string(80, 'q') + "$>").c_str()), "<>");

    // An object name of 2,000 characters.
    const std::string longName(2000, 'N');
    ASSERT_TRUE(red->assignName(longName.c_str()));
    text = WorldEditor::expandObjectText(red, "$id$: $name|internal$");
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.substr(0, std::to_string(red->getId()).size()), std::to_string(red->getId()));
    EXPECT_EQ(text.back(), 'N');
    // The frame draws that caption without trouble.
    run("EWorldEditor.selectObject(" + std::to_string(red->getId()) + ");");
    frame();
}

TEST_F(WorldEditorDrawingTest, ALoopingPathOfTwoMarkersIsDrawnClosed)
{
    for (const bool looping : {true, false})
    {
        SCOPED_TRACE(looping);
        run(std::string("new Path(WePath) { isLooping = ") + (looping ? "1" : "0") +
            "; }; MissionGroup.add(WePath);"
            "WePath.add(new Marker(WeMarkB) { position = \"4 20 10\"; });"
            "WePath.add(new Marker(WeMarkA) { position = \"0 20 10\"; });"
            // Joining a path numbers a marker by its place; renumbered here.
            "WeMarkB.seqNum = 2; WeMarkA.seqNum = 1;");
        auto* path = dynamic_cast<SimPath::Path*>(Sim::lookupObject("WePath"));
        ASSERT_NE(path, nullptr);
        world.owned.emplace_back(path);
        path->setSelected(true);
        world.device.draws.clear();
        we->renderPaths(Sim::lookupObject("MissionGroup"));
        // Sorted by sequence number.
        EXPECT_STREQ(path->at(0)->getName().c_str(), "WeMarkA");

        std::vector<Point3F> centres;
        for (const auto& draw : world.device.draws)
        {
            if (draw.type != GFXTriangleList)
                continue;
            for (std::uint32_t i = 0; i + 2 < drawn::vertexCount(draw); i += 3)
            {
                EXPECT_TRUE(drawn::sameColor(drawn::vertexOf(draw, i).color, ColorI(0, 255, 0, 100)));
                centres.push_back((drawn::vertexOf(draw, i).p + drawn::vertexOf(draw, i + 1).p +
                                   drawn::vertexOf(draw, i + 2).p) /
                                  3.0f);
            }
        }
        ASSERT_GE(centres.size(), 6u);
        const Point3F first(0, 20, 10);
        const Point3F second(4, 20, 10);
        // A loop goes out to the second marker and comes back to the first.
        const float reach = std::max_element(centres.begin(), centres.end(),
                                             [&](const Point3F& a, const Point3F& b)
                                             { return (a - first).length() < (b - first).length(); })
                                ->x;
        EXPECT_GT(reach, 3.0f);
        if (looping)
        {
            EXPECT_LT((centres.back() - first).length(), 0.7f);
            EXPECT_GT(centres.size(), 12u);
        }
        else
        {
            EXPECT_LT((centres.back() - second).length(), 0.7f);
        }
        path->deleteObject();
    }
}

TEST_F(WorldEditorDrawingTest, TheRubberBandIsOutlinedAndBracketsMarkTheSelection)
{
    run("EWorldEditor.selectObject(WeRed); EWorldEditor.selectObject(WeBlue);");
    frame();
    // Brackets: 24 white lines for each of the two.
    std::int32_t bracketDraws = 0;
    for (const auto& draw : world.device.draws)
        if (draw.type == GFXLineList && draw.primitiveCount == 24)
            ++bracketDraws;
    EXPECT_EQ(bracketDraws, 2);

    run("EWorldEditor.clearSelection();");
    const Point2I start(100, 100);
    we->onMouseDown(at(start));
    we->onMouseDragged(at(Point2I(140, 130)));
    frame();
    EXPECT_EQ(we->getDragRect().extent.x, 40);
    bool outlined = false;
    for (const auto& draw : world.device.draws)
        for (std::uint32_t i = 0; i < drawn::vertexCount(draw); ++i)
            outlined = outlined || drawn::sameColor(drawn::vertexOf(draw, i).color, ColorI(255, 255, 0, 255));
    EXPECT_TRUE(outlined);
    we->onMouseUp(at(Point2I(140, 130)));
}
} // namespace
