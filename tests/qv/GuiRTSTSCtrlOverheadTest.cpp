// The play view's overhead texts and damage lines as drawn on the
// recording device: rows, rising and fading, short-lived lines, texts of
// several lines, and timing globals that would divide by nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "playViewFixture.h"

namespace play_view_overhead_test
{
using playview::PlayWorld;

/// A play view whose last render looked through identity transforms onto a
/// 1000 x 1000 viewport: world (x, y) lands at ((x + 1) 500, (1 - y) 500)
/// while the height lies within 0..1.
class FlatView : public GuiRTSTSCtrl
{
public:
    FlatView()
    {
        mSavedViewport = RectI(0, 0, 1000, 1000);
        mSavedWorldMatrix = MatrixF(true);
        mSavedProjection = MatrixF(true);
    }
};

/// One text draw: its colour and its topmost vertex.
struct TextDraw
{
    std::uint8_t alpha = 0;
    float top = 0.0f;
};

struct Overhead
{
    Overhead()
    {
        GuiRTSTSCtrl::resetOverheadTimings();
        view = new FlatView;
        view->setDataField(StringTable::get().insert("profile"), nullptr, "PlayViewTestProfile");
        if (view->addToSim())
        {
            w.world.owned.emplace_back(view);
            w.canvas->setContent(view);
        }
        // Heads 2.5 above the feet: feet at -2 put them at depth 0.5.
        unit = w.unitOn(10, 8, 8, 0.0f, 2.0f).getClientUnit(false);
        MatrixF at(true);
        at.setPosition(Point3F(0.5f, 0.5f, -2.0f));
        unit->setTransform(at);
    }
    ~Overhead()
    {
        GuiRTSTSCtrl::resetOverheadTimings();
        for (const char* name : {"$playGui_overhead_damage_fade", "$playGui_overhead_damage_delay"})
            (void)Con::removeVariable(name);
    }
    static DamageLineInfo line(const char* text, bool shortLived = false)
    {
        DamageLineInfo made;
        made.trailingText = text;
        made.shortLived = shortLived;
        return made;
    }
    /// The text draws (not shadows) of one frame's overhead pass.
    std::vector<TextDraw> frame()
    {
        w.device.draws.clear();
        view->renderOverheadInfos();
        std::vector<TextDraw> texts;
        for (const auto& draw : w.device.draws)
        {
            if (draw.vertices.empty())
                continue;
            // The text colour (200 210 220) in either byte order; the
            // shadow's is 10 20 30.
            const std::uint8_t* c = draw.vertices[0].color;
            if (!((c[0] == 200 && c[2] == 220) || (c[0] == 220 && c[2] == 200)))
                continue;
            TextDraw text;
            text.alpha = c[3];
            text.top = draw.vertices[0].y;
            for (const auto& vertex : draw.vertices)
                text.top = std::min(text.top, vertex.y);
            texts.push_back(text);
        }
        return texts;
    }
    PlayWorld w;
    FlatView* view = nullptr;
    RTSUnit* unit = nullptr;
};

TEST(GuiRTSTSCtrlOverhead, DamageLinesStackUpwardRiseAndFade)
{
    Overhead o;
    ASSERT_NE(o.unit, nullptr);
    for (const char* text : {"first", "second", "third"})
    {
        o.view->addDamageLine(Overhead::line(text), o.unit);
        Sim::advanceTime(1000);
    }
    // 3 s after the first line.
    std::vector<TextDraw> texts = o.frame();
    ASSERT_EQ(texts.size(), 3u);
    // Newest first, each older one 1.5 font heights (24) higher.
    EXPECT_FLOAT_EQ(texts[0].top - texts[1].top, 24.0f);
    EXPECT_FLOAT_EQ(texts[1].top - texts[2].top, 24.0f);
    const float oldestAt = texts[2].top;
    for (const TextDraw& text : texts)
        EXPECT_EQ(text.alpha, 255);

    Sim::advanceTime(2500); // the oldest is 5.5 s old
    texts = o.frame();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_LT(texts[2].alpha, 255) << "fading";
    EXPECT_LT(texts[2].top, oldestAt) << "rising";
    EXPECT_EQ(texts[1].alpha, 255);

    Sim::advanceTime(1000); // 6.5 s
    texts = o.frame();
    EXPECT_EQ(texts.size(), 2u) << "the oldest is gone";
}

TEST(GuiRTSTSCtrlOverhead, AShortLivedLineReplacesTheLastAndGoesAfterHalfASecond)
{
    Overhead o;
    o.view->addDamageLine(Overhead::line("one", true), o.unit);
    o.view->addDamageLine(Overhead::line("two", true), o.unit);
    ASSERT_EQ(o.view->getOverheadInfos().size(), 1u);
    ASSERT_EQ(o.view->getOverheadInfos()[0].damageLines.size(), 1u);
    EXPECT_STREQ(o.view->getOverheadInfos()[0].damageLines[0].trailingText.c_str(), "two");
    Sim::advanceTime(400);
    EXPECT_EQ(o.frame().size(), 1u);
    Sim::advanceTime(200);
    EXPECT_TRUE(o.frame().empty());
    EXPECT_TRUE(o.frame().empty());
    EXPECT_TRUE(o.view->getOverheadInfos().empty()) << "an entry with nothing left goes";
}

TEST(GuiRTSTSCtrlOverhead, ATextOfTwoLinesStandsOneAndTwoFontHeightsAboveTheAnchor)
{
    Overhead o;
    // A second unit at the same spot carries one damage line: its row 0
    // lies at the anchor itself.
    RTSUnit* other = o.w.unitOn(11, 8, 8, 0.0f, 2.0f).getClientUnit(false);
    other->setTransform(o.unit->getTransform());
    o.view->addDamageLine(Overhead::line("x"), other);
    o.view->setOverheadText(o.unit, "a<nlo>b");
    ASSERT_EQ(o.view->getOverheadInfos().size(), 2u);
    ASSERT_EQ(o.view->getOverheadInfos()[1].textLines.size(), 2u);
    const std::vector<TextDraw> texts = o.frame();
    ASSERT_EQ(texts.size(), 3u);
    // The damage line first, then the text from its upper line down.
    EXPECT_FLOAT_EQ(texts[0].top - texts[2].top, 16.0f) << "the lower line: one font height up";
    EXPECT_FLOAT_EQ(texts[0].top - texts[1].top, 32.0f) << "the upper line: two";
}

TEST(GuiRTSTSCtrlOverhead, AFadeGlobalOfNothingFallsBackToTheDefault)
{
    for (const char* fade : {"0", "abc", "-5"})
    {
        SCOPED_TRACE(fade);
        Overhead o;
        Con::setVariable("$playGui_overhead_damage_fade", fade);
        o.view->addDamageLine(Overhead::line("x"), o.unit);
        Sim::advanceTime(5750);
        const std::vector<TextDraw> texts = o.frame();
        ASSERT_EQ(texts.size(), 1u) << "still fading over the default 1.5 s";
        EXPECT_NEAR(texts[0].alpha, 127, 1) << "half way through";
    }
}

TEST(GuiRTSTSCtrlOverhead, AnEntryWhoseUnitIsGoneDisappears)
{
    Overhead o;
    o.view->addDamageLine(Overhead::line("x"), o.unit);
    o.unit->deleteObject();
    EXPECT_TRUE(o.frame().empty());
    EXPECT_TRUE(o.view->getOverheadInfos().empty());
}
TEST(GuiRTSTSCtrlOverhead, HintLinesNeedTheCurrentCursorsObjectAndSkipEmptyTexts)
{
    Overhead o;
    o.view->hintLines = {String("Orc"), String(), String("10 HP")};
    CGC::get()->mCurrentCursor = 0;
    o.w.device.draws.clear();
    o.view->renderHintLines();
    // The block's backing, then shadow and text of each line that is not
    // empty.
    EXPECT_EQ(o.w.device.draws.size(), 5u);
    CGC::get()->mCursors[0] = nullptr;
    o.w.device.draws.clear();
    o.view->renderHintLines();
    EXPECT_TRUE(o.w.device.draws.empty()) << "no cursor object, no lines";
}
} // namespace play_view_overhead_test
