// The audio system on the null sound device with profiles a script defines:
// profile names formed from requests, the variant count and pick, one-shot
// sounds, the request order, the music track with its fades and waiting
// starts, and the music script functions.
#include "qv/units/audioSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "krn_common/randomSystem.h"
#include "qv/gameSystems.h"
#include "sfx/sfxSoundFixture.h"
#include "support/logCapture.h"

namespace
{
/// Random draws 0, 1, 2, ... so that picks walk through the variants.
std::int32_t gNextDraw = 0;
// Handed over as a plain function, so its state has to live in gNextDraw. The increment comes
// after the read: the first draw following a reset is 0, which makes the first random pick variant
// 01 and the next one 02.
std::int32_t countingDraw()
{
    return gNextDraw++;
}

// Ties the audio system under test to a predictable random source and one shared sound
// description. Script functions reach mAudio through CAudioSystem::get(), because constructing a
// CAudioSystem publishes it. A test that needs sources to play must create the device itself; name
// lookup works without one.
class AudioSystemTest : public test::SFXSoundFixture
{
protected:
    AudioSystemTest()
    {
        // The counter is shared by the tests in this process, so without the reset an expected
        // name such as AudioLockPick01 would depend on which tests ran before.
        gNextDraw = 0;
        CRandomSystem::setPresentationSource(&countingDraw);
        writeWav("tune.wav", 4410);
        // Profiles from define() refer to this description by name, so it has to exist before the
        // first of them is created.
        Con::evaluateText("new SFXDescription(AudioTestDesc);");
    }
    // This body runs before mAudio is destroyed and removes countingDraw, so that later tests do
    // not draw from it.
    ~AudioSystemTest() override { CRandomSystem::setPresentationSource(nullptr); }

    /// Defines profiles of the names, playing the short sound file.
    static void define(const std::vector<std::string>& names)
    {
        // The definitions are joined and evaluated in one go. Each name is put into the script
        // without quotes, so it must be a plain identifier. The profiles share tune.wav, as these
        // tests compare names and not sound.
        std::string script;
        for (const std::string& name : names)
            script += "new SFXProfile(" + name +
                      ") { description = AudioTestDesc; filename = \"sfxsounds:/tune\"; };";
        Con::evaluateText(script.c_str());
    }
    /// The numbered names base01 to base<count>.
    static std::vector<std::string> numbered(const std::string& base, std::int32_t count)
    {
        // Numbers below ten get a leading zero to match the names the lookup forms: 9 gives
        // base09, 10 gives base10. A count of zero gives an empty list.
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= count; ++i)
            names.push_back(base + (i < 10 ? "0" : "") + std::to_string(i));
        return names;
    }
    // Turns a missing track into text, so that found and failed requests can be checked by the
    // same string comparison.
    static std::string nameOf(SFXTrack* track) { return track ? track->getName() : "(null)"; }
    static AudioRequest request(std::int32_t kind, std::int32_t key0, std::int32_t key1 = 0,
                                std::int32_t key2 = 0, const char* keyword0 = "", const char* keyword1 = "")
    {
        // Sets the kind, the first three keys and the first two keywords. The remaining entries
        // keep what the constructor gave them; the ordering test sets index 7 by hand for that
        // reason.
        AudioRequest result(kind, key0);
        result.keys[1] = key1;
        result.keys[2] = key2;
        result.keywords[0] = keyword0;
        result.keywords[1] = keyword1;
        return result;
    }
    static std::int32_t countOf(const test::LogCapture& log, const std::string& text)
    {
        // Compares whole lines for equality, so the expected text must match to the last full
        // stop. Counting, rather than looking for one match, also shows a warning that is logged
        // twice.
        std::int32_t count = 0;
        for (const auto& line : log.lines())
            count += line.text == text ? 1 : 0;
        return count;
    }
    /// The names the random picks of the request give over that many draws.
    std::set<std::string> picks(const AudioRequest& wanted, std::int32_t draws)
    {
        // The variant -1 asks for a random pick. The set drops repeats, and a failed pick would
        // enter it as "(null)" and spoil the comparison with the expected names.
        std::set<std::string> names;
        for (std::int32_t i = 0; i < draws; ++i)
            names.insert(nameOf(mAudio.getAudio(wanted, -1)));
        return names;
    }

    CAudioSystem mAudio;
};

const std::string NoHitSlash =
    "Warning: CAudioSystem::getAudio - found no sounds for AudioHitMetalSlash base.";
const std::string UnknownMaterial = "Warning: CAudioSystem::getAudio - unknown hit material type.";

TEST_F(AudioSystemTest, ProfileNamesFollowTheRequest)
{
    // One request with the base name it should form. A row may carry both a base and a warning:
    // the request then complains but still finds a track.
    struct Case
    {
        AudioRequest request;
        std::string base; // empty: the request fails
        std::string warning;
    };
    // Kind 1 with keys 1 and 3 joins AudioHit, Metal and Arrow. A keyword replaces the word of its
    // key, even where the key is out of range: key 4 with "Stone" gives AudioHitStoneBlunt, while
    // key 4 alone fails. For kind 5 the second key picks Female at 0 and Male at 1 or 5, and the
    // third adds Low at 0, High at 2 and nothing at 3. Kinds 10 and 11 without a keyword warn and
    // fall back to the bare base.
    const Case cases[] = {
        {request(1, 1, 3), "AudioHitMetalArrow", ""},
        {request(1, 7, 2), "AudioHitSkinBlunt", ""},
        {request(1, 3, 3), "AudioHitWoodArrow", ""},
        {request(1, 0, 1), "", UnknownMaterial},
        {request(1, 4, 1), "", UnknownMaterial},
        {request(1, 1, 0), "", UnknownMaterial},
        {request(1, 0, 0, 0, "Glass"), "", UnknownMaterial},
        {request(1, 4, 2, 0, "Stone"), "AudioHitStoneBlunt", ""},
        {request(1, 1, 9, 0, "", "Pierce"), "AudioHitMetalPierce", ""},
        {request(2, 1), "AudioMissFireswing", ""},
        {request(2, 2), "", "Warning: CAudioSystem::getAudio - unknown miss type."},
        {request(3, 1), "AudioPrepareShotReload", ""},
        {request(3, 3), "", "Warning: CAudioSystem::getAudio - unknown prepare shot type."},
        {request(4, 1), "AudioFireBolt", ""},
        {request(4, -1), "", "Warning: CAudioSystem::getAudio - unknown fire sound type."},
        {request(5, 2, 2, 1, "Orc"), "AudioExclamationOrcGrunt", ""},
        {request(5, 0, 0, 0), "AudioExclamationPainFemaleLow", ""},
        {request(5, 1, 5, 2, "Wolf"), "AudioExclamationWolfDeathMaleHigh", ""},
        {request(5, 0, 1, 3), "AudioExclamationPainMale", ""},
        {request(5, 3, 1, 1), "", "Warning: CAudioSystem::getAudio - unknown exclamation sound type."},
        {request(6, 2, 0, 0, "Troll"), "AudioMoveTrollFootstep", ""},
        {request(6, 3), "", "Warning: CAudioSystem::getAudio - unknown movement sound type."},
        {request(7, 5), "Audio", ""},
        {request(8, 1), "AudioItemDropCoin", ""},
        {request(8, 10), "AudioTrapDisarm", ""},
        {request(8, 11), "", "Warning: CAudioSystem::getAudio - unknown gui sound type."},
        {request(9, 3), "AudioMusicCustom", ""},
        {request(9, 4), "", "Warning: CAudioSystem::getAudio - unknown music type."},
        {request(10, 0, 0, 0, "Iron"), "AudioDoorIron", ""},
        {request(10, 0), "AudioDoor", "Warning: CAudioSystem::getAudio - unknown door sound type."},
        {request(11, 0, 0, 0, "Chest"), "AudioContainerChest", ""},
        {request(11, 0), "AudioContainer", "Warning: CAudioSystem::getAudio - unknown door sound type."},
        {request(12, 0), "", "Warning: CAudioSystem::getAudio - unknown audio type."},
        {request(0, 0), "", "Warning: CAudioSystem::getAudio - unknown audio type."},
    };
    // Each expected base gets a single variant, 01, so the result does not depend on how far the
    // draw counter has moved.
    for (const Case& each : cases)
        if (!each.base.empty())
            define({each.base + "01"});

    for (const Case& each : cases)
    {
        // A new capture for each row keeps the warnings of earlier requests out of the count.
        test::LogCapture log;
        SFXTrack* track = mAudio.getAudio(each.request, -1);
        const std::string expected = each.base.empty() ? "(null)" : each.base + "01";
        EXPECT_EQ(nameOf(track), expected) << each.base << " " << each.warning;
        // A row without a warning must log nothing whatever. A row with one must log that line
        // exactly once, but other lines beside it would not fail the test.
        if (each.warning.empty())
        {
            EXPECT_TRUE(log.lines().empty()) << expected;
        }
        else
        {
            EXPECT_EQ(countOf(log, each.warning), 1) << expected;
        }
    }
}

TEST_F(AudioSystemTest, VariantsAreCountedOnceUpToTheFirstGap)
{
    // Key 1 stands for Metal and key 1 in second place for Slash, which gives the base named in
    // NoHitSlash.
    const AudioRequest slash = request(1, 1, 1);

    // Without a first variant every request warns again: nothing is kept.
    {
        // Counting starts at 01, so a lone 02 amounts to no variants.
        define({"AudioHitMetalSlash02"});
        test::LogCapture log;
        EXPECT_EQ(mAudio.getAudio(slash, -1), nullptr);
        EXPECT_EQ(mAudio.playAudio(slash, nullptr, -1.0f), nullptr);
        // One warning comes from getAudio and one from playAudio, which shows that playing goes
        // through the same lookup and that the failed count was not stored.
        EXPECT_EQ(countOf(log, NoHitSlash), 2);
        EXPECT_TRUE(log.contains("Warning: CAudioSystem::playAudio - couldn't find audio profile."));
    }

    // 01 to 03: each of the three is picked; a later 04 is not seen.
    define({"AudioHitMetalSlash01", "AudioHitMetalSlash03"});
    // The 02 defined earlier now closes the gap between 01 and 03. Nine consecutive draws go round
    // three variants three times.
    EXPECT_EQ(picks(slash, 9), (std::set<std::string>{"AudioHitMetalSlash01", "AudioHitMetalSlash02",
                                                      "AudioHitMetalSlash03"}));
    // The count of 3 was stored by the first successful request. Twelve draws would reach a fourth
    // variant several times if the names were counted again.
    define({"AudioHitMetalSlash04"});
    EXPECT_EQ(picks(slash, 12).count("AudioHitMetalSlash04"), 0u);

    // 01, 02 and 04: the gap at 03 ends the count at 2.
    define({"AudioMissSwing01", "AudioMissSwing02", "AudioMissSwing04"});
    EXPECT_EQ(picks(request(2, 0), 10), (std::set<std::string>{"AudioMissSwing01", "AudioMissSwing02"}));

    // 33 variants: the count stops at 32.
    define(numbered("AudioFireArrow", 33));
    // Seventy consecutive draws are more than two rounds of 33, so variant 33 would turn up if the
    // count went past 32.
    const std::set<std::string> arrows = picks(request(4, 0), 70);
    EXPECT_EQ(arrows.size(), 32u);
    EXPECT_EQ(arrows.count("AudioFireArrow32"), 1u);
    EXPECT_EQ(arrows.count("AudioFireArrow33"), 0u);

    // An object of another class counts, but is not a track.
    Con::evaluateText("new ScriptObject(AudioMoveFootstep01);");
    // The count asks only whether an object of that name exists, so the script object makes one
    // variant. The pick then finds something that is not a track and the result is null.
    EXPECT_EQ(mAudio.getAudio(request(6, 2), -1), nullptr);
}

// A variant of zero or more skips both the count and the random pick: its number goes straight
// into the name, and a missing profile gives null without a warning.
TEST_F(AudioSystemTest, AnExplicitVariantIsUsedUnchecked)
{
    define(numbered("AudioItemPick", 5));
    // Number 00 lies outside the counted range, which begins at 01, and can be reached by asking
    // for it explicitly.
    define({"AudioItemPick00"});
    test::LogCapture log;
    EXPECT_EQ(nameOf(mAudio.getAudio(request(8, 0), 0)), "AudioItemPick00");
    EXPECT_EQ(nameOf(mAudio.getAudio(request(8, 0), 4)), "AudioItemPick04");
    EXPECT_EQ(mAudio.getAudio(request(8, 0), 40), nullptr);
    EXPECT_TRUE(log.lines().empty());
    define({"AudioItemPick40"});
    // The limit of 32 belongs to counting and does not apply here. The miss just before was not
    // remembered either, so a profile defined since is found.
    EXPECT_EQ(nameOf(mAudio.getAudio(request(8, 0), 40)), "AudioItemPick40");
}

TEST_F(AudioSystemTest, PlayAudioPlaysOnceAtTheTransform)
{
    // Playing needs a device to create sources on; the null device provides one without sound
    // hardware.
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    define(numbered("AudioLockPick", 2));
    MatrixF place(true);
    place.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    SFXSource* placed = mAudio.playAudio(request(8, 8), &place, 0.25f);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->isPlaying());
    // The first draw of the test is 0, hence variant 01. The second call below draws 1 and gets
    // 02, so each playAudio takes one draw.
    EXPECT_EQ(nameOf(placed->getTrack()), "AudioLockPick01");
    EXPECT_EQ(placed->getTransform().getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(placed->getFadeInPoint(), 0.25f);

    // A null transform is allowed for a sound without a place, and -1 stands for no fade-in.
    SFXSource* flat = mAudio.playAudio(request(8, 8), nullptr, -1.0f);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(nameOf(flat->getTrack()), "AudioLockPick02");
    EXPECT_EQ(system().getPlayOnceSources().size(), 2u);
}

TEST_F(AudioSystemTest, RequestsAreOrderedByKindKeysThenKeywords)
{
    // A pair whose first member must sort before its second. Each pair is tested both ways round,
    // since an order that answers true in both directions would break a sorted container.
    struct Case
    {
        AudioRequest less;
        AudioRequest more;
    };
    // Index 7 is set, for the keys here and the keywords below, to show that the comparison
    // reaches that far. If it stopped earlier, two different requests would count as the same.
    AudioRequest lastKey;
    lastKey.keys[7] = 1;
    AudioRequest lastWord;
    lastWord.keywords[7] = "a";
    // Earlier fields outweigh later ones: kind -1 with key 9 precedes kind 1 with key 0, and
    // second key 1 with "Z" precedes second key 2 with "A". Keywords compare with case, so "Axe"
    // precedes "axe", and a prefix such as "Ax" precedes the longer word.
    const Case cases[] = {
        {request(-1, 9), request(1, 0)},
        {request(1, -5), request(1, 2)},
        {request(1, 1, 1), request(1, 1, 2)},
        {AudioRequest(), lastKey},
        {request(1, 1, 1, 0, "Axe"), request(1, 1, 1, 0, "axe")},
        {request(1, 1, 1, 0, "Ax"), request(1, 1, 1, 0, "Axe")},
        {AudioRequest(), lastWord},
        {request(1, 1, 1, 0, "Z"), request(1, 1, 2, 0, "A")},
    };
    for (const Case& each : cases)
    {
        EXPECT_TRUE(each.less < each.more) << each.less.kind << " " << each.less.keywords[0].c_str();
        EXPECT_FALSE(each.more < each.less) << each.more.kind << " " << each.more.keywords[0].c_str();
    }
    // Equal requests must not be less than each other, whether copied or built separately.
    const AudioRequest same = request(5, 1, 2, 3, "Orc", "x");
    const AudioRequest copy = same;
    EXPECT_FALSE(same < copy);
    EXPECT_FALSE(request(5, 1, 2, 3, "Orc") < request(5, 1, 2, 3, "Orc"));
}

// Adds a device and music profiles with a sound file each, so that the logged file name tells
// which track started. There is no Menu profile, which one test relies on to provoke a failed
// start.
class AudioMusicTest : public AudioSystemTest
{
protected:
    AudioMusicTest()
    {
        // The ASSERT macros of GoogleTest return from the function and so cannot be used in a
        // constructor.
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        writeWav("combat1.wav", 44100);
        writeWav("combat2.wav", 44100);
        writeWav("ambient1.wav", 44100);
        Con::evaluateText("new SFXProfile(AudioMusicCombat01) { description = AudioTestDesc; "
                          "filename = \"sfxsounds:/combat1\"; };"
                          "new SFXProfile(AudioMusicCombat02) { description = AudioTestDesc; "
                          "filename = \"sfxsounds:/combat2\"; };"
                          "new SFXProfile(AudioMusicAmbient01) { description = AudioTestDesc; "
                          "filename = \"sfxsounds:/ambient1\"; };");
    }
    // "(none)" means that there is no music source; "(null)" from nameOf would mean a source
    // without a track.
    std::string musicName() const
    {
        SFXSource* source = mAudio.getMusicSource();
        return source ? nameOf(source->getTrack()) : "(none)";
    }
    // Comparing the complete list checks the order of the log lines and that nothing else was
    // logged.
    static std::vector<std::string> texts(const test::LogCapture& log)
    {
        std::vector<std::string> result;
        for (const auto& line : log.lines())
            result.push_back(line.text);
        return result;
    }
    // Moves simulation time by hand, which runs the events that fall due. The scheduled stops can
    // therefore be tested to the millisecond without waiting.
    static void advance(SimTime milliseconds) { Sim::advanceTime(milliseconds); }
};

TEST_F(AudioMusicTest, AStartDuringAFadeWaitsForTheScheduledStop)
{
    test::LogCapture log;
    mAudio.playMusic(CAudioSystem::MusicCombat, 0.0f, 1);
    // Every successful start logs a stop first, even when nothing was playing.
    EXPECT_EQ(texts(log),
              (std::vector<std::string>{"Test: Music stop.", "Test: Music play: sfxsounds:/combat1"}));
    SFXSource* first = mAudio.getMusicSource();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isPlaying());

    log.clear();
    mAudio.stopMusic(2.5f);
    EXPECT_TRUE(mAudio.isMusicFading());
    EXPECT_EQ(mAudio.getMusicSource(), first); // kept until the stop runs
    mAudio.stopMusic(3.0f);                    // ignored while fading
    // There is one place for a waiting start, so the later call wins. Both calls log the delay,
    // but only the Combat track with its 1.5 second fade-in is heard afterwards.
    mAudio.playMusic(CAudioSystem::MusicAmbient, 0.5f, -1);
    mAudio.playMusic(CAudioSystem::MusicCombat, 1.5f, 2); // replaces the waiting start
    EXPECT_EQ(texts(log), (std::vector<std::string>{"Test: Music fade out.",
                                                    "Test: Music play - delaying because of current fade.",
                                                    "Test: Music play - delaying because of current fade."}));
    EXPECT_TRUE(mAudio.isMusicPlanned());
    EXPECT_EQ(musicName(), "AudioMusicCombat01");

    log.clear();
    // The fade of 2.5 seconds schedules its stop at 2500 ms. At 2499 the old track is still there,
    // and the single step that follows reaches the stop.
    advance(2499);
    EXPECT_EQ(musicName(), "AudioMusicCombat01");
    advance(1);
    // The scheduled stop finds the waiting request and starts it in the ordinary way, which logs
    // its own stop before the play line.
    EXPECT_EQ(texts(log), (std::vector<std::string>{"Test: Music stop -> planned music.", "Test: Music stop.",
                                                    "Test: Music play: sfxsounds:/combat2"}));
    EXPECT_EQ(musicName(), "AudioMusicCombat02");
    EXPECT_FLOAT_EQ(mAudio.getMusicSource()->getFadeInPoint(), 1.5f);
    EXPECT_FALSE(mAudio.isMusicFading());
    EXPECT_FALSE(mAudio.isMusicPlanned());
}

TEST_F(AudioMusicTest, FadeOutsScheduleTheirStopInWholeMilliseconds)
{
    struct Case
    {
        float fadeOut;
        SimTime stillPlaying; // after this many milliseconds
    };
    // 2.5 seconds become 2500 ms and 1.0 becomes 1000, so the music lasts through 2499 and 999.
    // Half a millisecond becomes 0, and the music is gone without the clock moving.
    for (const Case& each : {Case{2.5f, 2499}, Case{0.0005f, 0}, Case{1.0f, 999}})
    {
        mAudio.playMusic(CAudioSystem::MusicAmbient, 0.0f, -1);
        mAudio.stopMusic(each.fadeOut);
        advance(each.stillPlaying > 0 ? each.stillPlaying : 0);
        if (each.stillPlaying > 0)
        {
            EXPECT_TRUE(mAudio.isMusicFading()) << each.fadeOut;
            EXPECT_NE(mAudio.getMusicSource(), nullptr) << each.fadeOut;
            advance(1);
        }
        EXPECT_FALSE(mAudio.isMusicFading()) << each.fadeOut;
        EXPECT_EQ(mAudio.getMusicSource(), nullptr) << each.fadeOut;
    }

    // A second fade during a fade changes nothing: the first one's stop runs.
    mAudio.playMusic(CAudioSystem::MusicAmbient, 0.0f, -1);
    test::LogCapture log;
    mAudio.stopMusic(2.0f);
    mAudio.stopMusic(3.0f);
    EXPECT_EQ(countOf(log, "Test: Music fade out."), 1);
    // The first fade ends at 2000 ms. Had the second call replaced it, the music would last until
    // 3000.
    advance(2000);
    EXPECT_EQ(mAudio.getMusicSource(), nullptr);

    // Fades from script: one too long for the clock waits at the longest
    // delay; one of no number stops at once.
    mAudio.playMusic(CAudioSystem::MusicAmbient, 0.0f, -1);
    // 1e12 seconds exceed what the clock can hold. The music must still be fading after 100
    // seconds, which rules out a delay that wrapped round to a small value.
    Con::evaluateText("apmsStopMusic(\"1e12\");");
    EXPECT_TRUE(mAudio.isMusicFading());
    advance(100000);
    EXPECT_NE(mAudio.getMusicSource(), nullptr);
    // A fade is running at this point, and a positive length would be ignored. Being no number,
    // this one counts as an immediate stop and ends the fade too.
    Con::evaluateText("apmsStopMusic(\"nan\");");
    EXPECT_FALSE(mAudio.isMusicFading());
    EXPECT_EQ(mAudio.getMusicSource(), nullptr);
}

TEST_F(AudioMusicTest, AnImmediateStopTakesBackTheFadesScheduledStop)
{
    mAudio.playMusic(CAudioSystem::MusicCombat, 0.0f, 1);
    mAudio.stopMusic(1.0f);
    // Unlike a second fade, a stop of length zero takes effect during a fade.
    mAudio.stopMusic(0.0f);
    EXPECT_FALSE(mAudio.isMusicFading());
    EXPECT_EQ(mAudio.getMusicSource(), nullptr);
    mAudio.playMusic(CAudioSystem::MusicAmbient, 0.0f, 1);
    // The withdrawn stop was due at 1000 ms. If it were still queued, it would silence the new
    // track before this point.
    advance(1500);
    EXPECT_EQ(musicName(), "AudioMusicAmbient01");

    // A missing track leaves silence after the old one has stopped.
    test::LogCapture log;
    // The old track is stopped before the new one is looked up, so a failed lookup does not leave
    // it playing.
    mAudio.playMusic(CAudioSystem::MusicMenu, 0.0f, -1);
    EXPECT_TRUE(log.contains("Warning: CAudioSystem::playMusic - couldn't find a music profile."));
    EXPECT_EQ(mAudio.getMusicSource(), nullptr);
}

TEST_F(AudioMusicTest, ScriptFunctionsReadTheirWordsAndNumbers)
{
    // The rows run in order on one audio system, so each starts with the music the previous row
    // left.
    struct Case
    {
        const char* script;
        std::string music; // the track afterwards
        float fadeInPoint; // -1 without a fade-in
        std::string warning;
    };
    // An empty variant argument is read as 0 and not as a random pick, so the row that passes one
    // needs a profile numbered 00.
    define({"AudioMusicCombat00"});
    // A missing variant means a random pick, here 01 from the first draw. Ambient with an empty
    // variant asks for 00, which does not exist, and leaves silence. "battle" is rejected before
    // anything is stopped, so Combat00 plays on.
    const Case cases[] = {
        {"apmsPlayMusic(\"COMBAT\");", "AudioMusicCombat01", -1.0f, ""},
        {"apmsPlayMusic(\"combat\", 2, 1.5);", "AudioMusicCombat02", 1.5f, ""},
        {"apmsPlayMusic(\"Ambient\", \"\", 0.25);", "(none)", 0.0f,
         "Warning: CAudioSystem::playMusic - couldn't find a music profile."},
        {"apmsPlayMusic(\"combat\", \"\");", "AudioMusicCombat00", -1.0f, ""},
        {"apmsPlayMusic(\"battle\");", "AudioMusicCombat00", -1.0f,
         "Warning: capmsPlayMusic - unknown music type."},
        {"apmsStopMusic();", "(none)", 0.0f, ""},
        {"apmsPlayMusic(\"ambient\"); apmsStopMusic(0);", "(none)", 0.0f, ""},
    };
    for (const Case& each : cases)
    {
        test::LogCapture log;
        Con::evaluateText(each.script);
        EXPECT_EQ(musicName(), each.music) << each.script;
        // Rows that end in silence have no source to ask, so their fade-in value is not compared.
        if (SFXSource* music = mAudio.getMusicSource())
        {
            EXPECT_FLOAT_EQ(music->getFadeInPoint(), each.fadeInPoint) << each.script;
        }
        if (!each.warning.empty())
        {
            EXPECT_TRUE(log.contains(each.warning)) << each.script;
        }
    }
}

TEST_F(AudioMusicTest, DestructionWithdrawsFirstAndStopsTheMusic)
{
    // This pointer becomes null when its object is deleted, so it can show after the block that
    // the source went with its audio system.
    SimObjectPtr<SFXSource> music;
    {
        CAudioSystem second; // published over the fixture's
        EXPECT_EQ(CAudioSystem::get(), &second);
        second.playMusic(CAudioSystem::MusicCombat, 0.0f, 1);
        music = second.getMusicSource();
        ASSERT_FALSE(music.isNull());
    }
    EXPECT_TRUE(music.isNull());
    // The destructor leaves nothing published; it does not bring back the fixture's system,
    // although that one still exists.
    EXPECT_EQ(CAudioSystem::get(), nullptr);
}

TEST_F(AudioMusicTest, EnteringAndLeavingALocationStopTheMusic)
{
    CGC controller;
    // The state of the game flag before the call, the controller method to call, and the expected
    // effects on the music and the flag.
    struct Case
    {
        bool running;
        void (CGC::*step)();
        bool stops;
        bool runningAfter;
    };
    // Music stops only when the call fits the state: starting while not running, or ending while
    // running. In this setup startGame leaves the flag off, whereas endGame clears it.
    const Case cases[] = {
        {false, &CGC::startGame, true, false},
        {true, &CGC::startGame, false, true}, // already in a location
        {true, &CGC::endGame, true, false},
        {false, &CGC::endGame, false, false}, // no location to leave
    };
    for (const Case& each : cases)
    {
        // Started anew for each row, since the row before may have stopped it. The explicit
        // variant 1 keeps the name independent of the draw counter.
        mAudio.playMusic(CAudioSystem::MusicCombat, 0.0f, 1);
        Con::setVariableText("Qel::GameRunning", each.running ? "1" : "0");
        test::LogCapture log;
        (controller.*each.step)();
        EXPECT_EQ(musicName(), each.stops ? "(none)" : "AudioMusicCombat01") << each.running;
        // The object lists' population is logged on the way in and out.
        EXPECT_EQ(log.contains("Test: --- KrnRegistry::printStats ---"), each.stops) << each.running;
        EXPECT_EQ(Con::getVariableBool("Qel::GameRunning", false), each.runningAfter) << each.running;
    }
    Con::setVariableText("Qel::GameRunning", "0");
}

// A plain TEST, because the fixtures above would construct an audio system and publish it.
TEST(AudioScriptFunctions, WarnWithoutAnAudioSystem)
{
    test::SFXScriptFixture script;
    test::LogCapture log;
    // Both calls stand in one script: the first one's warning does not keep the second from
    // running.
    Con::evaluateText("apmsPlayMusic(\"combat\"); apmsStopMusic(1);");
    EXPECT_TRUE(
        log.contains("Warning: capmsPlayMusic - The Audio System singleton does not currently exist!"));
    EXPECT_TRUE(
        log.contains("Warning: capmsStopMusic - The Audio System singleton does not currently exist!"));
}
} // namespace
