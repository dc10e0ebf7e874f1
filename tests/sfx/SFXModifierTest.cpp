// Markers and fades on playing sources, with play timers on the virtual
// clock.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "platform/platformTime.h"
#include "sfx/sfxModifier.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSource.h"

namespace
{
// Supplies named sources whose marker callbacks append to the script variable $markers, so a test
// can check both which markers fired and in what order.
class SFXModifierTest : public test::SFXSoundFixture
{
protected:
    // The source is returned without being started; tests call play() themselves. The callback is
    // defined in the namespace of the source's name, and $markers is emptied so that earlier calls
    // don't show.
    SFXSource* playingSource(const std::string& name)
    {
        SFXSource* source = test::plainSource(name);
        Con::evaluateText(("function " + name +
                           "::onMarkerPassed(%this, %marker) { $markers = $markers @ %marker @ \";\"; }")
                              .c_str());
        Con::setVariable("$markers", "");
        return source;
    }
};

TEST_F(SFXModifierTest, MarkersFireOnceWhenTheirTimeIsPassed)
{
    SFXSource* source = playingSource("Marked");
    ASSERT_NE(source, nullptr);
    source->addMarker("markAtStart", 0.0f);
    source->addMarker("markAtTwoSeconds", 2.0f);

    source->update(); // not playing: nothing
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "");
    source->play(0.0f);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;");
    // 1950 ms falls just short of the marker at 2 seconds, and 60 more make 2010, just past it.
    // The later second shows that a marker already passed stays silent.
    Platform::advanceTime(1950);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;");
    Platform::advanceTime(60);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;markAtTwoSeconds;");
    Platform::advanceTime(1000);
    source->update();
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;markAtTwoSeconds;");

    // A source outside the simulation reaches the time without a call.
    Con::evaluateText("new SFXDescription(LooseDesc);");
    // This source is never registered, so no script callback is made. update() still returns
    // false, which tells that the marker is finished.
    SFXSource loose(nullptr, dynamic_cast<SFXDescription*>(Sim::lookupObject("LooseDesc")));
    SFXMarkerModifier marker(&loose, StringTable::get().insert("markOfALooseSource"), 0.0f);
    EXPECT_FALSE(marker.update());
    EXPECT_EQ(std::string(Con::getVariableText("$markers")), "markAtStart;markAtTwoSeconds;");
}

TEST_F(SFXModifierTest, AFadeRampsTheVolumeAndStopsAtItsEnd)
{
    SFXSource* source = playingSource("Faded");
    ASSERT_NE(source, nullptr);
    // The fade lasts 2 seconds from second 2 and ends at volume 0.2. At 3 seconds it is half done:
    // 1 + (0.2 - 1) * 0.5 = 0.6.
    source->addModifier(new SFXFadeModifier(source, 2.0f, 0.2f, 2.0f, SFXFadeModifier::OnEndStop));
    source->play(0.0f);
    source->update();
    EXPECT_FLOAT_EQ(source->getVolume(), 1.0f);
    Platform::advanceTime(3000);
    source->update();
    EXPECT_NEAR(source->getVolume(), 0.6f, 1e-5f);
    EXPECT_TRUE(source->getCustomFlags() & SFXSource::CustomVolume);
    // This lands exactly on 4 seconds, the end of the fade. The stop needs the play time to be
    // beyond it, hence the further 10 ms.
    Platform::advanceTime(1000);
    source->update();
    EXPECT_TRUE(source->isPlaying()); // at the end, not past it
    Platform::advanceTime(10);
    source->update();
    EXPECT_TRUE(source->isStopped());
    EXPECT_FLOAT_EQ(source->getVolume(), 0.2f);

    // A fade cut short leaves the louder of its two volumes.
    SFXSource* cut = playingSource("Cut");
    ASSERT_NE(cut, nullptr);
    cut->play(0.0f);
    {
        // The inner scope destroys the fade halfway, at volume 0.5. Its destructor then sets the
        // larger of the start volume 1 and the end volume 0, so an interrupted fade out doesn't
        // leave the source quiet.
        SFXFadeModifier fade(cut, 1.0f, 0.0f, 0.0f);
        Platform::advanceTime(500);
        EXPECT_TRUE(fade.update());
        EXPECT_NEAR(cut->getVolume(), 0.5f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(cut->getVolume(), 1.0f);
}
} // namespace
