// The game's one entry point for sound effects and music. Game code never
// names a sound profile: it describes the sound it wants in an AudioRequest,
// and the audio system forms the profile name from it by a fixed rule, picks
// one of the numbered variants of that name ("...01" to at most "...32",
// defined in script) at random and plays it through the sound system.
//
// The same object runs the single music track, which can fade out; a start
// that arrives during a fade-out waits for its end.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "math/mMatrix.h"
#include "qv/publishedManager.h"

class SFXSource;
class SFXTrack;

/// One sound wanted, as a value: the kind of event and the selectors and
/// words the profile name is made of. Requests are strictly ordered (kind,
/// then the keys, then the keywords) so that they can key a map.
struct AudioRequest
{
    enum Kind : std::int32_t
    {
        KindHit = 1,
        KindMiss = 2,
        KindPrepareShot = 3,
        KindFire = 4,
        KindExclamation = 5,
        KindMovement = 6,
        KindPlain = 7,
        KindInterface = 8,
        KindMusic = 9,
        KindDoor = 10,
        KindContainer = 11,
    };
    static constexpr std::int32_t KeyCount = 8;

    AudioRequest() = default;
    AudioRequest(std::int32_t requestKind, std::int32_t key0) : kind(requestKind) { keys[0] = key0; }

    /// Kinds, keys and keywords compared in turn; keywords with case.
    bool operator<(const AudioRequest& other) const;

    std::int32_t kind = 0;
    /// keys[0]: sub-kind or material; keys[1]: weapon kind or voice;
    /// keys[2]: level. The others only take part in the ordering.
    std::int32_t keys[KeyCount] = {};
    /// keywords[0]: a creature, door or container word, or a word in place
    /// of the material; keywords[1]: a word in place of the weapon kind.
    /// Empty means not given.
    String keywords[KeyCount];
};

class CAudioSystem : public PublishedManager<CAudioSystem>
{
public:
    /// The highest variant number counted for a name.
    static constexpr std::int32_t MaxVariants = 32;

    enum MusicKind : std::int32_t
    {
        MusicMenu = 0,
        MusicAmbient = 1,
        MusicCombat = 2,
        MusicCustom = 3,
    };

    CAudioSystem() = default;
    virtual ~CAudioSystem();

    /// The track named after the request with the variant (-1 picks one at
    /// random among those defined), or null; unknown selectors warn.
    SFXTrack* getAudio(AudioRequest request, std::int32_t variant);
    /// Plays a random variant once at the transform (null for an
    /// unpositioned sound) with the fade-in time (-1: the description's).
    /// The sound system deletes the source when it stops; null (warned)
    /// when there is no such track.
    virtual SFXSource* playAudio(AudioRequest request, const MatrixF* transform, float fadeInTime);

    /// Starts the music track of the kind, replacing the current one; while
    /// a fade-out runs the start waits for its end.
    void playMusic(std::int32_t kind, float fadeInTime, std::int32_t variant);
    /// Stops the music at once (0 or less), or fades it out over that many
    /// seconds and schedules the final stop.
    void stopMusic(float fadeOutTime);

    SFXSource* getMusicSource() const;
    bool isMusicFading() const { return mMusicFading; }
    bool isMusicPlanned() const { return mMusicPlanned; }

private:
    /// A stop that ends a fade-out also takes back the fade's scheduled
    /// stop, so that a track started afterwards is not cut at once.
    void cancelFadeStop();

    /// The number of variants found for each request's name; filled on
    /// first use and kept for the whole run.
    std::map<AudioRequest, std::int32_t> mVariantCounts;
    /// Owned; weak so that a source deleted elsewhere reads as none.
    SimObjectPtr<SFXSource> mMusicSource;
    bool mMusicFading = false;
    bool mMusicPlanned = false;
    std::int32_t mPlannedKind = MusicCustom;
    float mPlannedFadeIn = 0.0f;
    std::int32_t mPlannedVariant = 0;
    /// The event of the scheduled stop of the running fade-out, or 0.
    std::uint32_t mFadeStopEvent = 0;
};
