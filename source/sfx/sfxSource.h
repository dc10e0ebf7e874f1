// SFXSource: the playback controller behind every sound. It keeps the
// playback status, the set volume, pitch and priority with the chain of
// factors that lead to the effective ones, the 3D placement, distances and
// cone and the fade state. A plain source plays nothing itself: it serves as
// a parent that scales the volume and priority of the sources it holds and
// passes play, pause and stop on to them. SFXSound and SFXController derive
// from it and override the underscore hooks.
//
// Also here: membership of "SFXSourceSet", the console type
// "TypeSFXSourceName" and the network form of a source reference.
//
// Contract: main thread only. A source holds its track and description
// weakly; a source whose description is gone stops and keeps its last
// values. The play timer runs on SFXPlayClock, which tests may drive.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simGroup.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/video/timeSource.h"
#include "math/mEase.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "sfx/sfxCommon.h"
#include "sfx/sfxParameter.h"

class BitStream;
class SFXDescription;
class SFXModifier;
class SFXParameter;
class SFXTrack;

/// The millisecond clock of source play timers: the system tick count,
/// unless a test installed a clock of its own.
struct SFXPlayClock
{
    using TickFn = std::uint32_t (*)();
    static std::uint32_t getTick();
    /// Null restores the system tick count.
    static void setTickFunction(TickFn tick);
};

/// Console type of a reference to one by name or id.
extern std::int32_t TypeSFXSourceRef;

class SFXSource : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<SFXSource> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Settings set explicitly, which a description change leaves alone.
    enum CustomFlags : std::uint32_t
    {
        CustomVolume = 0x01,
        CustomPitch = 0x02,
        CustomPriority = 0x04,
        CustomRadius = 0x08,
        CustomCone = 0x10,
        CustomFadeTimes = 0x20,
        CustomGroup = 0x40,
    };

    /// Fade segment types.
    enum FadeSegment : std::uint32_t
    {
        FadeSegmentNone = 0,
        FadeSegmentPlay = 1,
        FadeSegmentStop = 2,
        FadeSegmentPause = 3,
    };

    SFXSource() = default;
    /// Without a description, the track's own is used.
    SFXSource(SFXTrack* track, SFXDescription* description);
    ~SFXSource() override;

    /// Only a plain SFXSource may be created from script.
    bool processArguments(std::int32_t argc, const char** argv) override;
    /// Takes the settings of the description (fails without one), joins the
    /// description's source group and "SFXSourceSet".
    bool onAdd() override;
    /// Stops the source; the children go with it.
    void onRemove() override;
    void onGroupAdd() override;
    /// The track dying deletes the source.
    void onDeleteNotify(SimObject* object) override;

    SFXDescription* getDescription() const;
    /// Stores the description (no re-apply; see notifyDescriptionChanged).
    void setDescription(SFXDescription* description);
    SFXTrack* getTrack() const;

    /// Re-applies from the description every setting not set explicitly.
    virtual void notifyDescriptionChanged();
    /// The track was edited; nothing to do at this level.
    virtual void notifyTrackChanged() {}

    // Playback control.
    virtual void play(float fadeInTime = -1.0f);
    virtual void stop(float fadeOutTime = -1.0f);
    virtual void pause(float fadeOutTime = -1.0f);

    /// The per-update step: refreshes the status and, while playing, the
    /// effective values and the modifiers.
    void update();

    // Setters; the explicit ones mark their setting custom.
    void setVolume(float volume);
    void setPitch(float pitch);
    void setModulativeVolume(float volume);
    void setModulativePitch(float pitch);
    void setModulativePriority(float priority);
    void setMinMaxDistance(float minDistance, float maxDistance);
    void setCone(float innerAngle, float outerAngle, float outerVolume);
    void setFadeTimes(float fadeInTime, float fadeOutTime);
    virtual void setTransform(const MatrixF& transform) { mTransform = transform; }
    virtual void setVelocity(const Point3F& velocity) { mVelocity = velocity; }

    // Queries.
    SFXStatus getStatus() const;
    bool isPlaying() const { return getStatus() == SFXStatusPlaying; }
    bool isPaused() const { return getStatus() == SFXStatusPaused; }
    bool isStopped() const { return getStatus() == SFXStatusStopped; }
    SFXStatus getSavedStatus() const { return mSavedStatus; }
    virtual bool isVirtualized() const { return false; }
    /// Playback position in seconds.
    virtual float getPosition() const;
    float getElapsedPlayTime() const;
    /// Length of one playback in seconds; infinite here.
    virtual float getTotalPlayTime() const;

    float getVolume() const { return mVolume; }
    float getPreFadeVolume() const { return mPreFadeVolume; }
    float getFadedVolume() const { return mFadedVolume; }
    float getPreAttenuatedVolume() const { return mPreAttenuatedVolume; }
    float getAttenuatedVolume() const { return mAttenuatedVolume; }
    float getPitch() const { return mPitch; }
    float getEffectivePitch() const { return mEffectivePitch; }
    float getPriority() const { return mPriority; }
    float getEffectivePriority() const { return mEffectivePriority; }
    float getMinDistance() const { return mMinDistance; }
    float getMaxDistance() const { return mMaxDistance; }
    float getConeInsideAngle() const { return mConeInsideAngle; }
    float getConeOutsideAngle() const { return mConeOutsideAngle; }
    float getConeOutsideVolume() const { return mConeOutsideVolume; }
    float getDistanceToListener() const { return mDistanceToListener; }
    float getFadeInTime() const { return mFadeInTime; }
    float getFadeOutTime() const { return mFadeOutTime; }
    float getFadeInPoint() const { return mFadeInPoint; }
    float getFadeOutPoint() const { return mFadeOutPoint; }
    std::uint32_t getFadeSegmentType() const { return mFadeSegmentType; }
    std::uint32_t getCustomFlags() const { return mCustomFlags; }
    std::uint32_t getPlayStartTime() const { return mPlayStartTime; }
    const MatrixF& getTransform() const { return mTransform; }
    const Point3F& getVelocity() const { return mVelocity; }
    InternedString getStatusCallback() const { return mStatusCallback; }

    /// Takes ownership; the modifier is asked to update while playing and
    /// destroyed when it answers false.
    void addModifier(SFXModifier* modifier);
    /// A marker that calls onMarkerPassed(name) once the play time reaches
    /// position seconds.
    void addMarker(const String& name, float position);

    /// Binds the parameter (once) and takes over its current value.
    void addParameter(SFXParameter* parameter);
    /// Unbinds the parameter; nothing when it is not bound.
    void removeParameter(SFXParameter* parameter);
    std::uint32_t getParameterCount() const { return static_cast<std::uint32_t>(mParameters.size()); }
    /// The bound parameter at that place; null out of range.
    SFXParameter* getParameter(std::uint32_t index) const
    {
        return index < mParameters.size() ? mParameters[index] : nullptr;
    }
    /// A bound parameter changed (the callback first, then its channel's
    /// effect) or is being deleted (it is unbound).
    virtual void _onParameterEvent(SFXParameter* parameter, SFXParameterEvent event);
    /// Raises onParameterValueChange (the native slot, else the script).
    virtual void onParameterValueChange(SFXParameter* parameter);

    static bool isSource(SimObject* object);

    /// The words a status callback receives.
    static const char* statusWord(SFXStatus status);

    /// Child sources, in member order.
    std::vector<SFXSource*> childSources() const;
    SFXSource* getParentSource() const;

    // The hooks the subclasses extend; public so that a parent reaches its
    // children's.
    virtual void _setStatus(SFXStatus status);
    virtual void _updateStatus() {}
    /// The listener is the first listener's position.
    virtual void _updateVolume(const MatrixF& listener);
    virtual void _updatePriority();
    virtual void _updatePitch();
    virtual void _setMinMaxDistance(float minDistance, float maxDistance);
    virtual void _setCone(float innerAngle, float outerAngle, float outerVolume);
    virtual void _setFadeTimes(float fadeInTime, float fadeOutTime);
    virtual void _play();
    virtual void _pause();
    virtual void _stop();
    /// Raises onStatusChange (the native slot, else the script with the
    /// status's name).
    virtual void onStatusChange(SFXStatus status);
    /// _updateVolume with the first listener, then pitch and priority.
    virtual void _update();

protected:
    void _setupFadeOut(std::uint32_t type, float time);
    /// Position of the first listener, or the origin when there is none.
    static MatrixF firstListener();

    std::uint32_t mCustomFlags = 0;
    SFXStatus mStatus = SFXStatusStopped;
    SFXStatus mSavedStatus = SFXStatusNull;
    InternedString mStatusCallback;
    WeakRefPtr<SFXTrack> mTrack;
    WeakRefPtr<SFXDescription> mDescription;

    float mVolume = 1.0f;
    float mPreFadeVolume = 1.0f;
    float mFadedVolume = 1.0f;
    float mModulativeVolume = 1.0f;
    float mPreAttenuatedVolume = 1.0f;
    float mAttenuatedVolume = 1.0f;
    float mPriority = 0.0f;
    float mModulativePriority = 1.0f;
    float mEffectivePriority = 0.0f;
    float mPitch = 1.0f;
    float mModulativePitch = 1.0f;
    float mEffectivePitch = 1.0f;
    MatrixF mTransform{true};
    Point3F mVelocity{0.0f, 0.0f, 0.0f};
    float mMinDistance = 1.0f;
    float mMaxDistance = 100.0f;
    float mConeInsideAngle = 360.0f;
    float mConeOutsideAngle = 360.0f;
    float mConeOutsideVolume = 1.0f;
    float mDistanceToListener = 0.0f;
    float mFadeInTime = 0.0f;
    float mFadeOutTime = 0.0f;
    float mFadeInPoint = -1.0f;
    float mFadeOutPoint = -1.0f;
    std::uint32_t mFadeSegmentType = FadeSegmentNone;
    EaseF mFadeSegmentEase;
    float mFadeSegmentStart = 0.0f;
    float mFadeSegmentEnd = 0.0f;
    float mSavedFadeInTime = -1.0f;
    std::uint32_t mPlayStartTime = 0;
    mutable GenericTimeSource<SFXPlayClock, std::uint32_t> mPlayTimer;
    std::vector<SFXModifier*> mModifiers;
    std::vector<SFXParameter*> mParameters;

private:
    /// Binds the description's parameters, then the track's, by name.
    void bindNamedParameters();

    static bool setDescriptionField(void* object, const char* index, const char* data);
    static const char* getDescriptionField(void* object, const char* data);
};

/// Console type of a WeakRefPtr<SFXSource> given by name or id.
extern std::int32_t TypeSFXSourceName;

/// A flag, then (when source is set) its name as a string (empty when
/// unnamed).
void sfxWrite(BitStream* stream, SFXSource* source);
/// Reads what sfxWrite wrote and looks the name up as an SFXSource. True
/// with *source set (null for no source); false with *source unchanged and
/// errorText "sfxReadAndResolve - no SFXSource '<name>'" when nothing of
/// that name is a source.
bool sfxReadAndResolve(BitStream* stream, SFXSource** source, String& errorText);
