// Profile names from audio requests, variant counting, one-shot sounds, the
// music track with its fades, and the music script functions.
#include "qv/units/audioSystem.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "sfx/sfxProfile.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"

namespace
{
// Turns an audio request into the name of a sound object, picks one of its numbered variants and
// plays it, either as a one-shot or as the single music track. baseName builds the name from the
// request, and getAudio appends the variant number and looks the object up, remembering how many
// variants each request has. Music is a small state machine over the current source, the fading
// flag, one planned track and the id of the scheduled stop. A fade ends when the scheduled script
// call comes back into stopMusic, which then either goes silent or starts the planned track.
constexpr const char* GetAudioName = "CAudioSystem::getAudio";

/// The word of the value in the list, or null for a value outside it.
template <std::size_t N>
const char* wordOf(const char* const (&words)[N], std::int32_t value)
{
    // The sign is tested before the cast, so a negative value never becomes a large index. A null
    // entry inside a list also reads as no word.
    return value >= 0 && std::size_t(value) < N ? words[value] : nullptr;
}

/// Appends the word of the value, or warns with the complaint and fails.
template <std::size_t N>
bool appendSubKind(String& name, const char* const (&words)[N], std::int32_t value, const char* failure)
{
    // On failure the name keeps whatever was appended before, so a caller must drop it when this
    // returns false.
    const char* word = wordOf(words, value);
    if (!word)
    {
        CIO::warning("%s - %s", GetAudioName, failure);
        return false;
    }
    name += word;
    return true;
}

/// The hit material word of keys[0], or null.
const char* hitMaterialWord(std::int32_t material)
{
    switch (material)
    {
    case 1:
        return "Metal";
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
        return "Skin";
    case 3:
        return "Wood";
    default:
        return nullptr;
    }
}

// The words of these lists become parts of object names, and a request selects them by position.
// Changing a spelling or the order makes requests look for other objects.
constexpr const char* MissWords[] = {"Swing", "Fireswing"};
constexpr const char* PrepareShotWords[] = {"Draw", "Reload", "Throw"};
constexpr const char* FireWords[] = {"Arrow", "Bolt", "Throw"};
constexpr const char* ExclamationWords[] = {"Pain", "Death", "Grunt"};
constexpr const char* LevelWords[] = {"Low", "Medium", "High"};
constexpr const char* MovementWords[] = {"LightBodyFall", "ArmouredBodyFall", "Footstep"};
constexpr const char* InterfaceWords[] = {"ItemPick",     "ItemDropCoin",  "ItemDropLeather", "ItemDropMetal",
                                          "ItemDropWood", "ItemDropFlask", "ItemDropGeneric", "ContextMenu",
                                          "LockPick",     "LockPickFail",  "TrapDisarm"};
constexpr const char* MusicWords[] = {"Menu", "Ambient", "Combat", "Custom"};
// The null at position 0 makes weapon 0 fail like a number outside the list, unless the request
// names the weapon by keyword.
constexpr const char* WeaponWords[] = {nullptr, "Slash", "Blunt", "Arrow"};

/// The name of the request without its variant suffix; false (warned) for
/// an unknown kind or selector.
bool baseName(const AudioRequest& request, String& name)
{
    name = "Audio";
    const std::int32_t key0 = request.keys[0];
    switch (request.kind)
    {
    case AudioRequest::KindHit:
    {
        name += "Hit";
        // A keyword wins over the numeric key, and material and weapon are chosen independently.
        // With no keywords, keys 3 and 1 give "AudioHitWoodSlash"; a keyword is used as it stands,
        // without being checked against the known words.
        const char* material =
            request.keywords[0].isEmpty() ? hitMaterialWord(key0) : request.keywords[0].c_str();
        const char* weapon = request.keywords[1].isEmpty() ? wordOf(WeaponWords, request.keys[1])
                                                           : request.keywords[1].c_str();
        if (!material || !weapon)
        {
            CIO::warning("%s - unknown hit material type.", GetAudioName);
            return false;
        }
        name += material;
        name += weapon;
        return true;
    }
    case AudioRequest::KindMiss:
        name += "Miss";
        return appendSubKind(name, MissWords, key0, "unknown miss type.");
    case AudioRequest::KindPrepareShot:
        name += "PrepareShot";
        return appendSubKind(name, PrepareShotWords, key0, "unknown prepare shot type.");
    case AudioRequest::KindFire:
        name += "Fire";
        return appendSubKind(name, FireWords, key0, "unknown fire sound type.");
    case AudioRequest::KindExclamation:
        name += "Exclamation";
        // The keyword goes between the kind and the sub-kind, and an empty one adds nothing.
        name += request.keywords[0];
        if (!appendSubKind(name, ExclamationWords, key0, "unknown exclamation sound type."))
            return false;
        if (request.keys[1] == 2)
            return true; // no voice and no level
        // 0 is female and 2 has returned above, so all other values are male. With no keyword,
        // keys 0, 0, 2 give "AudioExclamationPainFemaleHigh".
        name += request.keys[1] == 0 ? "Female" : "Male";
        // A level outside the list is simply left off; unlike the sub-kind it neither warns nor
        // fails the request.
        if (const char* level = wordOf(LevelWords, request.keys[2]))
            name += level;
        return true;
    case AudioRequest::KindMovement:
        name += "Move";
        name += request.keywords[0];
        return appendSubKind(name, MovementWords, key0, "unknown movement sound type.");
    case AudioRequest::KindPlain:
        // The name stays just "Audio", so the first variant looked up is "Audio01".
        return true;
    case AudioRequest::KindInterface:
        // No kind word is added here: key 0 gives "AudioItemPick".
        return appendSubKind(name, InterfaceWords, key0, "unknown gui sound type.");
    case AudioRequest::KindMusic:
        name += "Music";
        return appendSubKind(name, MusicWords, key0, "unknown music type.");
    case AudioRequest::KindDoor:
    case AudioRequest::KindContainer:
        name += request.kind == AudioRequest::KindDoor ? "Door" : "Container";
        if (request.keywords[0].isEmpty())
            CIO::warning("%s - unknown door sound type.", GetAudioName); // and go on
        // An empty keyword leaves the bare "AudioDoor" or "AudioContainer", which is still looked
        // up.
        name += request.keywords[0];
        return true;
    default:
        CIO::warning("%s - unknown audio type.", GetAudioName);
        return false;
    }
}

/// The name with the variant in at least two digits.
String variantName(const String& base, std::int32_t variant)
{
    // Variant 3 becomes "03" and 12 stays "12"; 100 would take three digits.
    return base + String::format("%02d", variant);
}
} // namespace

bool AudioRequest::operator<(const AudioRequest& other) const
{
    // The map of variant counts is ordered by this, so every field that can change the name has to
    // take part: kind first, then the keys, then the keywords. Two requests count as the same only
    // when neither is less than the other.
    if (kind != other.kind)
        return kind < other.kind;
    for (std::int32_t i = 0; i < KeyCount; ++i)
        if (keys[i] != other.keys[i])
            return keys[i] < other.keys[i];
    for (std::int32_t i = 0; i < KeyCount; ++i)
    {
        // Strings that share one buffer are equal, so the text comparison is skipped for them.
        if (keywords[i].c_str() == other.keywords[i].c_str())
            continue;
        if (const int order = keywords[i].compare(other.keywords[i]))
            return order < 0;
    }
    return false;
}

CAudioSystem::~CAudioSystem()
{
    withdraw();
    // A program that never played music shuts down without a trace line:
    // a plain script's output, which tools read, stays its own.
    if (mMusicSource || mMusicFading)
        stopMusic(-1.0f);
    mVariantCounts.clear();
}

SFXSource* CAudioSystem::getMusicSource() const
{
    return mMusicSource;
}

SFXTrack* CAudioSystem::getAudio(AudioRequest request, std::int32_t variant)
{
    String base;
    // baseName has already logged the reason, and the half-built name is dropped with the local
    // string.
    if (!baseName(request, base))
        return nullptr;

    // -1 asks for a random variant. Any other number is looked up as given, without counting and
    // without touching the cached counts.
    if (variant == -1)
    {
        std::int32_t count = 0;
        // The count is taken once per request and then reused, so objects registered after the
        // first successful count are not drawn. With 01, 02 and 04 present the count is 2, and 04
        // can only be reached by asking for it.
        const auto known = mVariantCounts.find(request);
        if (known != mVariantCounts.end())
            count = known->second;
        else
        {
            // Any object of the name counts; the first gap ends the count.
            while (count < MaxVariants && Sim::lookupObject(variantName(base, count + 1).c_str()))
                ++count;
            // Zero is returned before the emplace and so is not remembered; a later request counts
            // again and can find sounds defined in the meantime. It also keeps the draw below from
            // getting a range of 1 to 0.
            if (count == 0)
            {
                CIO::warning("%s - found no sounds for %s base.", GetAudioName, base.c_str());
                return nullptr;
            }
            mVariantCounts.emplace(request, count);
        }
        // Which of the variants sounds is no roll of the game's: its own draw.
        const CRandomSystem::PresentationScope presentation;
        variant = CRandomSystem::getRandInt(1, count);
    }
    // The count accepted an object of any class, but here it must be an SFXTrack; a different
    // class gives null, just as a missing object does.
    return dynamic_cast<SFXTrack*>(Sim::lookupObject(variantName(base, variant).c_str()));
}

SFXSource* CAudioSystem::playAudio(AudioRequest request, const MatrixF* transform, float fadeInTime)
{
    SFXTrack* track = getAudio(std::move(request), -1);
    if (!track)
    {
        CIO::warning("%s - couldn't find audio profile.", "CAudioSystem::playAudio");
        return nullptr;
    }
    SFXSystem* sfx = SFXSystem::getSingleton();
    // A missing sound system also gives null, but without a warning.
    return sfx ? sfx->playOnce(track, transform, fadeInTime) : nullptr;
}

void CAudioSystem::playMusic(std::int32_t kind, float fadeInTime, std::int32_t variant)
{
    // During a fade the request is only noted. There is one slot, so a second request replaces the
    // first and the last one asked for is played when the fade ends.
    if (mMusicFading)
    {
        CIO::test("Music play - delaying because of current fade.");
        mMusicPlanned = true;
        mPlannedKind = kind;
        mPlannedFadeIn = fadeInTime;
        mPlannedVariant = variant;
        return;
    }

    // No fade is running at this point, so this call takes the immediate branch: it removes the
    // old source and any scheduled stop. It happens before the lookup, so a kind without a profile
    // ends in silence rather than in the old track playing on.
    stopMusic(-1.0f);
    SFXTrack* track = getAudio(AudioRequest(AudioRequest::KindMusic, kind), variant);
    if (!track)
    {
        CIO::warning("%s - couldn't find a music profile.", "CAudioSystem::playMusic");
        return;
    }
    // Without a sound system the member stays null from the stop above, and nothing is played.
    if (SFXSystem* sfx = SFXSystem::getSingleton())
        mMusicSource = sfx->createSource(track);
    if (SFXSource* source = mMusicSource)
        source->play(fadeInTime);
    if (auto* profile = dynamic_cast<SFXProfile*>(track))
        CIO::test("Music play: %s", profile->getFilename().c_str());
}

void CAudioSystem::stopMusic(float fadeOutTime)
{
    // Any stop request that arrives while a track is planned starts that track, whatever fade time
    // it carries. This is also how the scheduled stop hands over at the end of a fade.
    if (mMusicFading && mMusicPlanned)
    {
        CIO::test("Music stop -> planned music.");
        cancelFadeStop();
        // Both flags must be cleared before playMusic: with the fading flag still set it would
        // only plan the same track again. The planned values themselves stay in their members for
        // the call.
        mMusicFading = false;
        mMusicPlanned = false;
        playMusic(mPlannedKind, mPlannedFadeIn, mPlannedVariant);
    }
    else if (!(fadeOutTime > 0.0f)) // a fade of no number stops at once too
    {
        CIO::test("Music stop.");
        if (SFXSource* source = mMusicSource)
        {
            // The member is cleared before the source is stopped and deleted, so it does not go on
            // pointing at a deleted object.
            mMusicSource = nullptr;
            source->stop(-1.0f);
            source->deleteObject();
        }
        cancelFadeStop();
        mMusicFading = false;
        mMusicPlanned = false;
    }
    else if (!mMusicFading)
    {
        CIO::test("Music fade out.");
        // A further fade request during this fade, with nothing planned, matches none of the
        // branches: the first fade keeps its length and its scheduled end. The flag is set even
        // with no source playing, so a play request then waits out the fade time too.
        mMusicFading = true;
        if (SFXSource* source = mMusicSource)
            source->stop(fadeOutTime);
        // Whole milliseconds, bounded for any fade a script asks for.
        const double milliseconds = double(fadeOutTime) * 1000.0;
        // A fade of 2.5 seconds gives 2500. One of 3000000 seconds would be 3000000000, beyond 32
        // bits, and becomes INT32_MAX; comparing as double before the cast avoids an out-of-range
        // conversion.
        const std::int32_t delay = milliseconds < double(INT32_MAX) ? std::int32_t(milliseconds) : INT32_MAX;
        // The event calls apmsStopMusic without an argument, which arrives as stopMusic(-1). Its
        // id is kept so that cancelFadeStop can withdraw it if the fade ends in another way.
        mFadeStopEvent = Con::evaluateFormatted("return schedule(%d, 0, \"apmsStopMusic\");", delay).getInt();
    }
}

void CAudioSystem::cancelFadeStop()
{
    // The fade's own stop is taken back once the fade has ended otherwise:
    // left queued it would cut off, at once, a track started after it.
    if (mFadeStopEvent != 0)
        Sim::cancelQueuedEvent(mFadeStopEvent);
    // 0 stands for no scheduled stop, so calling this again does nothing.
    mFadeStopEvent = 0;
}

ConsoleFunction(apmsPlayMusic, void, 2, 4, "")
{
    CAudioSystem* audio = CAudioSystem::get();
    if (!audio)
    {
        CIO::warning("%s - The Audio System singleton does not currently exist!", "capmsPlayMusic");
        return;
    }
    // The position becomes the music kind and selects from MusicWords, so both lists need the same
    // order. Case is ignored: "Combat" and "combat" both give 2.
    static constexpr const char* KindWords[] = {"menu", "ambient", "combat", "custom"};
    const char* word = argv[1].getText();
    std::int32_t kind = -1;
    for (std::int32_t i = 0; i < 4; ++i)
        if (String(word).compare(KindWords[i], 0, String::NoCase) == 0)
            kind = i;
    if (kind < 0)
    {
        CIO::warning("%s - unknown music type.", "capmsPlayMusic");
        return;
    }
    // An empty variant text reads as 0.
    const std::int32_t variant = argc > 2 ? std::atoi(argv[2].getText()) : -1;
    // argc counts the function name, so the variant is present from 3 and the fade-in from 4. A
    // script that wants a fade-in with a random variant passes -1 as the variant.
    const float fadeIn = argc > 3 ? float(std::atof(argv[3].getText())) : 0.0f;
    audio->playMusic(kind, fadeIn, variant);
}

ConsoleFunction(apmsStopMusic, void, 1, 2, "")
{
    CAudioSystem* audio = CAudioSystem::get();
    if (!audio)
    {
        CIO::warning("%s - The Audio System singleton does not currently exist!", "capmsStopMusic");
        return;
    }
    // Text that is not a number reads as 0 and stops at once, like a call without an argument.
    audio->stopMusic(argc > 1 ? float(std::atof(argv[1].getText())) : -1.0f);
}
