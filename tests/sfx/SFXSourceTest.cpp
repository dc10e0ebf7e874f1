// Sound sources: the effective volume over distance and through a parent,
// the clamps of the settings, description edits against custom settings,
// and the status machine with its fades and hierarchy on a play clock the
// tests move by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "platform/platformTime.h"
#include "sfx/sfxDescription.h"
#include "sfx/sfxModifier.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"
#include "sfxTestSupport.h"
#include "support/logCapture.h"

namespace
{
// The reading testClock hands out. It sits at namespace scope because the tick function is a plain
// function pointer and cannot carry state of its own.
std::uint32_t gClockMs = 0;

std::uint32_t testClock()
{
    return gClockMs;
}

/// A source with a finite length, as a playing sound has.
class TimedSource : public SFXSource
{
public:
    explicit TimedSource(SFXDescription* description, float length)
        : SFXSource(nullptr, description), mLength(length)
    {
    }
    float getTotalPlayTime() const override { return mLength; }

private:
    float mLength;
};

// mScript is built before the constructor body runs and torn down after the destructor body, so
// the script fixture exists for as long as the sound system does.
class SFXSourceTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;

    SFXSourceTest()
    {
        // Every test starts from the same reading, so times left over from an earlier test cannot
        // shift the fades of the next one.
        gClockMs = 1000;
        SFXPlayClock::setTickFunction(&testClock);
        SFXSystem::init();
    }
    ~SFXSourceTest() override
    {
        // testClock is taken out again here, so the play clock does not go on using this file's
        // counter after the test.
        SFXPlayClock::setTickFunction(nullptr);
        SFXSystem::destroy();
    }

    // Runs a script declaration and fetches the object by its name. The name stays usable in later
    // script text, which is how the tests edit a description after creating it. Each assignment in
    // fields has to bring its own semicolon.
    static SFXDescription* describe(const std::string& name, const std::string& fields)
    {
        return test::scriptObject<SFXDescription>("new SFXDescription(" + name + ") { " + fields + " };",
                                                  name.c_str());
    }
    // The description is given by name, so it has to be declared through describe() first. Extra
    // fields in more are pasted in after the description and need their own semicolons.
    static SFXSource* source(const std::string& name, const std::string& description,
                             const std::string& more = "")
    {
        return test::scriptObject<SFXSource>(
            "new SFXSource(" + name + ") { description = " + description + "; " + more + " };", name.c_str());
    }
    // Moves the clock without updating any source. A test has to call update() afterwards to let
    // fades and status catch up with the new time.
    static void advance(std::uint32_t ms) { gClockMs += ms; }
};

TEST_F(SFXSourceTest, AttenuatedVolumeFollowsTheDistanceModel)
{
    // One row sets the description's fields, the system-wide model and rolloff, and the source's x
    // position. The expected distance equals x in the 3D rows, because the source is moved along
    // one axis, and 0 in the row that is not 3D.
    struct Case
    {
        const char* fields;
        SFXDistanceModel model;
        float rolloff;
        float x;
        float expectedVolume;
        float expectedDistance;
    };
    // Neither of the two models used in the other rows. Its row expects full volume at 20 although
    // maxDistance is 10, so an unhandled model attenuates nothing.
    const auto other = static_cast<SFXDistanceModel>(7);
    // Linear falls from 1 at the reference distance to 0 at the maximum: for 1 and 11 at x = 6
    // that is 1 - 5/10 = 0.5. Logarithmic gives reference / (reference + rolloff * (distance -
    // reference)): 1 / (1 + 2) = 1/3 at x = 3, and 2 / (2 + 0.5 * 4) = 0.5 with a rolloff of 0.5.
    // Past the maximum it stops falling: x = 20 with a maximum of 5 counts as 5 and gives 1/5,
    // while the reported distance remains 20.
    const Case cases[] = {
        {"is3D = false;", SFXDistanceModelLinear, 1.0f, 50.0f, 1.0f, 0.0f},
        {"is3D = true; referenceDistance = 1; maxDistance = 10;", SFXDistanceModelLinear, 1.0f, 0.5f, 1.0f,
         0.5f},
        {"is3D = true; referenceDistance = 1; maxDistance = 11;", SFXDistanceModelLinear, 1.0f, 6.0f, 0.5f,
         6.0f},
        {"is3D = true; referenceDistance = 1; maxDistance = 10;", SFXDistanceModelLinear, 1.0f, 20.0f, 0.0f,
         20.0f},
        {"is3D = true; referenceDistance = 1; maxDistance = 10;", SFXDistanceModelLogarithmic, 1.0f, 3.0f,
         1.0f / 3.0f, 3.0f},
        {"is3D = true; referenceDistance = 1; maxDistance = 5;", SFXDistanceModelLogarithmic, 1.0f, 20.0f,
         1.0f / 5.0f, 20.0f},
        {"is3D = true; referenceDistance = 2; maxDistance = 10;", SFXDistanceModelLogarithmic, 0.5f, 6.0f,
         0.5f, 6.0f},
        // Equal distances: full volume up to them, silence beyond, never NaN.
        {"is3D = true; referenceDistance = 4; maxDistance = 4;", SFXDistanceModelLinear, 1.0f, 3.0f, 1.0f,
         3.0f},
        {"is3D = true; referenceDistance = 4; maxDistance = 4;", SFXDistanceModelLinear, 1.0f, 5.0f, 0.0f,
         5.0f},
        {"is3D = true; referenceDistance = 1; maxDistance = 10;", other, 1.0f, 20.0f, 1.0f, 20.0f},
    };
    // Numbers the objects of each row. Those of earlier rows still exist, and both helpers look
    // objects up by name, so a repeated name could return the wrong one.
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.fields) + " x=" + std::to_string(c.x));
        const std::string name = "AttDesc" + std::to_string(index);
        ASSERT_NE(describe(name, c.fields), nullptr);
        SFXSource* s = source("AttSource" + std::to_string(index++), name);
        ASSERT_NE(s, nullptr);
        // Model and rolloff belong to the system, not to the source, so each row sets both again
        // before the update that works out the volume.
        SFXSystem::getSingleton()->setDistanceModel(c.model);
        SFXSystem::getSingleton()->setRolloffFactor(c.rolloff);
        MatrixF transform(true);
        transform.setPosition(Point3F(c.x, 0.0f, 0.0f));
        s->setTransform(transform);
        s->_update();
        EXPECT_FALSE(std::isnan(s->getAttenuatedVolume()));
        EXPECT_NEAR(s->getAttenuatedVolume(), c.expectedVolume, 1e-5f);
        EXPECT_NEAR(s->getDistanceToListener(), c.expectedDistance, 1e-5f);
        // Distance enters after this value: it remains 1 even in the rows where the attenuated
        // volume is 0.
        EXPECT_FLOAT_EQ(s->getPreAttenuatedVolume(), 1.0f);
    }
}

TEST_F(SFXSourceTest, ParentScalesVolumeAndPriorityButNotPitch)
{
    // Volumes multiply to 0.5 * 1 = 0.5 and priorities to 2 * 3 = 6. The child's pitch remains
    // 1.5, where a product would give 0.75.
    describe("HalfDesc", "volume = 0.5; pitch = 0.5; priority = 2;");
    describe("FullDesc", "volume = 1; pitch = 1.5; priority = 3;");
    SFXSource* parent = source("HalfParent", "HalfDesc");
    SFXSource* child = source("FullChild", "FullDesc");
    ASSERT_TRUE(parent && child);
    // The child is added after it was created, so the link to its parent comes from joining the
    // set and not from a field of its description.
    parent->addObject(child);
    child->_update();
    EXPECT_FLOAT_EQ(parent->getAttenuatedVolume(), 0.5f);
    EXPECT_FLOAT_EQ(child->getPreAttenuatedVolume(), 0.5f);
    EXPECT_FLOAT_EQ(child->getEffectivePitch(), 1.5f);
    EXPECT_FLOAT_EQ(child->getEffectivePriority(), 6.0f);
    EXPECT_EQ(child->getParentSource(), parent);
    // Moved into a parent that is not its description's source group.
    EXPECT_NE(child->getCustomFlags() & SFXSource::CustomGroup, 0u);
}

TEST_F(SFXSourceTest, SettersClampTheirValues)
{
    describe("ClampDesc", "");
    SFXSource* s = source("ClampSource", "ClampDesc");
    ASSERT_NE(s, nullptr);

    // Pitch is held between 0.001 and 2. The lower bound is above zero, so a pitch of 0 is never
    // stored.
    s->setPitch(0.0f);
    EXPECT_FLOAT_EQ(s->getPitch(), 0.001f);
    s->setPitch(5.0f);
    EXPECT_FLOAT_EQ(s->getPitch(), 2.0f);
    // The attenuated volume follows at once, with no update() in between.
    s->setVolume(-1.0f);
    EXPECT_FLOAT_EQ(s->getVolume(), 0.0f);
    EXPECT_FLOAT_EQ(s->getAttenuatedVolume(), 0.0f);

    // The inside angle is cut from 400 to 360 first, then the outside angle is raised from 10 to
    // match it, since the outer cone may not be narrower than the inner one. The outside volume is
    // cut to 1.
    s->_setCone(400.0f, 10.0f, 2.0f);
    EXPECT_FLOAT_EQ(s->getConeInsideAngle(), 360.0f);
    EXPECT_FLOAT_EQ(s->getConeOutsideAngle(), 360.0f);
    EXPECT_FLOAT_EQ(s->getConeOutsideVolume(), 1.0f);
    // The maximum gives way to the minimum: 5 and 2 become 5 and 5. A negative minimum becomes 0.
    s->_setMinMaxDistance(5.0f, 2.0f);
    EXPECT_FLOAT_EQ(s->getMinDistance(), 5.0f);
    EXPECT_FLOAT_EQ(s->getMaxDistance(), 5.0f);
    s->_setMinMaxDistance(-3.0f, 2.0f);
    EXPECT_FLOAT_EQ(s->getMinDistance(), 0.0f);
    // An exact comparison: the two public setters mark their values as custom, while the cone and
    // distance setters with the leading underscore leave no mark.
    EXPECT_EQ(s->getCustomFlags(), SFXSource::CustomVolume | SFXSource::CustomPitch);
}

TEST_F(SFXSourceTest, DescriptionEditsMoveOnlyWhatWasNotSetExplicitly)
{
    SFXDescription* description = describe("EditDesc", "volume = 0.5; pitch = 1; fadeOutTime = 2;");
    SFXSource* s = source("EditSource", "EditDesc");
    ASSERT_TRUE(description && s);
    EXPECT_FLOAT_EQ(s->getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(s->getFadeOutTime(), 2.0f);

    // Setting the volume and the fade times on the source detaches them from the description.
    // Pitch is left alone so that it can show the opposite case.
    s->setVolume(0.25f);
    s->setFadeTimes(-1.0f, 3.0f);
    Con::evaluateText("EditDesc.volume = 0.9; EditDesc.pitch = 1.5; EditDesc.fadeOutTime = 1;");
    // Carries the edited fields to the sources that use this description. Volume remains 0.25
    // instead of 0.9 and the fade-out 3 instead of 1, while pitch follows to 1.5.
    description->inspectPostApply();
    EXPECT_FLOAT_EQ(s->getVolume(), 0.25f);
    EXPECT_FLOAT_EQ(s->getPitch(), 1.5f);
    EXPECT_FLOAT_EQ(s->getEffectivePitch(), 1.5f);
    EXPECT_FLOAT_EQ(s->getFadeOutTime(), 3.0f);
}

TEST_F(SFXSourceTest, DescriptionFieldTakesOnlyDescriptions)
{
    describe("FieldDesc", "");
    SFXSource* s = source("FieldSource", "FieldDesc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(test::fieldText(s, "description"), "FieldDesc");

    test::LogCapture log;
    // The name resolves to an existing object, but one of the wrong class. The old description is
    // not kept: the field ends up empty and the pointer null.
    Con::evaluateText("FieldSource.description = FieldSource;");
    EXPECT_EQ(test::fieldText(s, "description"), "");
    EXPECT_EQ(s->getDescription(), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SFXSource::_setDescription - No SFXDescription 'FieldSource'"));

    // Without a description to fade by, playing stops and the values stay.
    const float volume = s->getAttenuatedVolume();
    // The volume was read before this call, so the check below shows that neither play() nor
    // update() recomputes it without a description.
    s->play(0.0f);
    s->update();
    EXPECT_TRUE(s->isStopped());
    EXPECT_FLOAT_EQ(s->getAttenuatedVolume(), volume);
}

TEST_F(SFXSourceTest, RegistrationNeedsADescriptionAndChildrenDieWithTheParent)
{
    test::LogCapture log;
    // The object is refused during registration, so its name cannot be found afterwards.
    Con::evaluateText("new SFXSource(NoDescSource);");
    EXPECT_EQ(Sim::lookupObject("NoDescSource"), nullptr);
    bool logged = false;
    // The message is matched in two pieces, its start and the name in brackets, because the text
    // between them is not fixed by the test. Calling rfind with position 0 tests for a prefix.
    for (const test::LoggedLine& line : log.lines())
        logged = logged || (line.text.rfind("SFXSource::onAdd() - no description set on source ", 0) == 0 &&
                            line.text.find(" (NoDescSource)") != std::string::npos);
    EXPECT_TRUE(logged);

    // Counted relative to this value, so sources that exist already do not matter. Deleting the
    // parent has to bring the count down by two, one for each source of the tree.
    const std::int32_t before = SFXSystem::getSingleton()->statNumSources;
    describe("TreeDesc", "");
    SFXSource* parent = source("TreeParent", "TreeDesc");
    SFXSource* child = source("TreeChild", "TreeDesc");
    ASSERT_TRUE(parent && child);
    parent->addObject(child);
    EXPECT_EQ(SFXSystem::getSingleton()->statNumSources, before + 2);
    parent->deleteObject();
    EXPECT_EQ(Sim::lookupObject("TreeChild"), nullptr);
    EXPECT_EQ(SFXSystem::getSingleton()->statNumSources, before);
}

TEST_F(SFXSourceTest, StopWithFadeEasesDownThenStopsOnce)
{
    describe("StopFadeDesc", "");
    // The callback appends each status word and a space to one string, so a repeated or missing
    // call shows up as well as a wrong order.
    Con::evaluateText("$stopCalls = \"\"; function stopFadeCallback(%id, %word) { $stopCalls = $stopCalls @ "
                      "%word @ \" \"; }");
    SFXSource* s = source("StopFadeSource", "StopFadeDesc", "statusCallback = stopFadeCallback;");
    ASSERT_NE(s, nullptr);
    s->play(0.0f);
    advance(1000);
    s->update();
    EXPECT_FLOAT_EQ(s->getAttenuatedVolume(), 1.0f);

    // The fade starts at clock 2000 and ends at 2500. The source counts as playing for all of that
    // time: at 2250 half the fade is over and the volume is 0.5, and the update at 2500 makes the
    // change to stopped.
    s->stop(0.5f);
    EXPECT_TRUE(s->isPlaying());
    advance(250);
    s->update();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->getAttenuatedVolume(), 0.5f, 1e-4f);
    advance(250);
    s->update();
    EXPECT_TRUE(s->isStopped());
    EXPECT_EQ(std::string(Con::getVariableText("$stopCalls")), "playing stopped ");
    // Stopping clears the fade segment. The volume before fading is still 1, so a later play does
    // not start from the faded value.
    EXPECT_EQ(s->getFadeSegmentType(), 0u);
    EXPECT_FLOAT_EQ(s->getPreFadeVolume(), 1.0f);
}

TEST_F(SFXSourceTest, PlayDuringAFadeOutRisesAgain)
{
    describe("RiseDesc", "");
    SFXSource* s = source("RiseSource", "RiseDesc");
    ASSERT_NE(s, nullptr);
    // The stop follows at the same clock reading of 1000, so its fade would end at 2000. The
    // update at 1500 finds it halfway, at 0.5.
    s->play(0.0f);
    s->stop(1.0f);
    advance(500);
    s->update();
    const float low = s->getAttenuatedVolume();
    EXPECT_NEAR(low, 0.5f, 1e-4f);

    // Replaces the running fade-out by a fade-in. The clock then moves on to 2750, well past 2000,
    // and the source is still playing, which shows that the pending stop was dropped.
    s->play();
    EXPECT_EQ(s->getFadeSegmentType(), SFXSource::FadeSegmentPlay);
    advance(250);
    s->update();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(s->getAttenuatedVolume(), low);
    advance(1000);
    s->update();
    // A second update at the same reading checks that the state holds once the fade is over.
    s->update();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->getAttenuatedVolume(), 1.0f);
}

TEST_F(SFXSourceTest, PauseAndPlayKeepTheClockAndStartTime)
{
    describe("PauseDesc", "");
    SFXSource* s = source("PauseSource", "PauseDesc");
    ASSERT_NE(s, nullptr);
    // Platform time is a different clock from gClockMs. Moving it by 5 during the pause would show
    // up if resuming took a new start time.
    Platform::advanceTime(7);
    s->play(0.0f);
    const std::uint32_t started = s->getPlayStartTime();
    advance(400);
    s->pause(0.0f);
    EXPECT_TRUE(s->isPaused());
    advance(5000);
    Platform::advanceTime(5);
    s->play(0.0f);
    EXPECT_EQ(s->getPlayStartTime(), started);
    // Elapsed time adds up the stretches spent playing: 400 ms before the pause and 100 ms after
    // it give 0.5 s. The 5000 ms of the pause are left out.
    advance(100);
    EXPECT_NEAR(s->getElapsedPlayTime(), 0.5f, 1e-6f);

    s->stop(0.0f);
    EXPECT_FLOAT_EQ(s->getElapsedPlayTime(), 0.0f);
}

TEST_F(SFXSourceTest, ChildrenFollowTheParent)
{
    describe("TreeFadeDesc", "");
    SFXSource* parent = source("FadeParent", "TreeFadeDesc");
    SFXSource* waiting = source("WaitingChild", "TreeFadeDesc");
    SFXSource* playing = source("PlayingChild", "TreeFadeDesc");
    SFXSource* idle = source("IdleChild", "TreeFadeDesc");
    ASSERT_TRUE(parent && waiting && playing && idle);
    for (SFXSource* child : {waiting, playing, idle})
        parent->addObject(child);

    // The parent has to be playing before the child starts. Pausing it then carries the one
    // playing child along and leaves the idle one stopped.
    parent->play(0.0f);
    playing->play(0.0f);
    parent->pause(0.0f);
    EXPECT_TRUE(playing->isPaused());
    EXPECT_TRUE(idle->isStopped());

    // Under a paused parent the request is stored instead of carried out: the child remains
    // stopped with a saved status of playing. The fade-in time of 2 is kept too and takes effect
    // when the parent plays.
    waiting->play(2.0f);
    EXPECT_TRUE(waiting->isStopped());
    EXPECT_EQ(waiting->getSavedStatus(), SFXStatusPlaying);

    // Resuming starts the children that were waiting or paused. The idle child was never asked to
    // play, so it does not start.
    parent->play(0.0f);
    EXPECT_TRUE(waiting->isPlaying());
    EXPECT_FLOAT_EQ(waiting->getFadeInPoint(), 2.0f);
    EXPECT_TRUE(playing->isPlaying());
    EXPECT_EQ(playing->getFadeSegmentType(), 0u);
    EXPECT_TRUE(idle->isStopped());

    parent->stop(0.0f);
    for (SFXSource* child : {waiting, playing, idle})
        EXPECT_TRUE(child->isStopped());
}

TEST_F(SFXSourceTest, FadePointsOfAShortSoundMeetPastTheMiddle)
{
    // A fade-in of 1 s would end at 1, and a fade-out of 1 s would begin at 1.5 - 1 = 0.5, so the
    // two overlap. Both points are expected at 1.25, not at the middle, 0.75.
    SFXDescription* description = describe("ShortDesc", "fadeInTime = 1; fadeOutTime = 1;");
    ASSERT_NE(description, nullptr);
    // Created in C++ because the length comes from the getTotalPlayTime() override, so the test
    // has to register the object and delete it by itself.
    auto* s = new TimedSource(description, 1.5f);
    ASSERT_TRUE(s->addToSim());
    s->play();
    EXPECT_FLOAT_EQ(s->getFadeInPoint(), 1.25f);
    EXPECT_FLOAT_EQ(s->getFadeOutPoint(), 1.25f);
    s->deleteObject();
}

TEST_F(SFXSourceTest, ModifiersRunWhilePlayingUntilDone)
{
    // Returning true asks for another run. The first update counts to 1 and returns true, the
    // second counts to 2 and returns false, so four updates of the source make two runs. The
    // counter belongs to the test and can be read after the modifier is done.
    struct CountDown : SFXModifier
    {
        CountDown(SFXSource* source, int* runs) : SFXModifier(source), mRuns(runs) {}
        bool update() override { return ++*mRuns < 2; }
        int* mRuns;
    };
    describe("ModDesc", "");
    SFXSource* s = source("ModSource", "ModDesc");
    ASSERT_NE(s, nullptr);
    int runs = 0;
    s->addModifier(new CountDown(s, &runs));
    // The source is not playing yet, so its modifiers do not run.
    s->update();
    EXPECT_EQ(runs, 0);
    s->play(0.0f);
    for (int i = 0; i < 4; ++i)
        s->update();
    EXPECT_EQ(runs, 2);
}
} // namespace

namespace
{
TEST_F(SFXSourceTest, DeletingTheTrackDeletesTheSource)
{
    SFXDescription* description = describe("TrackGoneDesc", "");
    ASSERT_NE(description, nullptr);
    auto* track = new SFXTrack(description);
    ASSERT_TRUE(track->addToSim());
    // With no description of its own, the source takes the one of its track.
    auto* s = new SFXSource(track, nullptr);
    ASSERT_TRUE(s->addToSim());
    EXPECT_EQ(s->getDescription(), description);
    // Saved beforehand, because s must not be used once the track has taken the source down with
    // it.
    const SimObjectId id = s->getId();
    track->deleteObject();
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
}

TEST_F(SFXSourceTest, StatusWordsOfEveryStatus)
{
    const std::pair<SFXStatus, const char*> words[] = {
        {SFXStatusNull, "null"},     {SFXStatusPlaying, "playing"}, {SFXStatusStopped, "stopped"},
        {SFXStatusPaused, "paused"}, {SFXStatusBlocked, "blocked"}, {SFXStatusTransition, "transition"}};
    for (const auto& [status, word] : words)
        EXPECT_STREQ(SFXSource::statusWord(status), word);
}
} // namespace
