// Sound modifiers: objects attached to one source that act on it as its
// play time advances. A one-shot fires once at a trigger time (the marker
// raises the source's onMarkerPassed); a range acts between a start and an
// end time (the fade ramps the source's volume). Play time is the source's
// position in seconds: for a sound, the cursor within the current pass.
//
// Contract: main thread only. The source owns its modifiers; update
// answers false when the source is to detach and destroy the modifier.
// keep tells whether a modifier stays attached after firing or ending;
// markers do not (they fire once).
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"

class SFXSource;

class SFXModifier
{
public:
    SFXModifier(SFXSource* source, bool keep = false) : mSource(source), mKeep(keep) {}
    virtual ~SFXModifier() = default;
    SFXModifier(const SFXModifier&) = delete;
    SFXModifier& operator=(const SFXModifier&) = delete;

    SFXSource* getSource() const { return mSource; }
    bool keeps() const { return mKeep; }
    /// Acts on the source; false when done, which removes the modifier.
    virtual bool update() = 0;

protected:
    /// The source's position in seconds.
    float playTime() const;

    SFXSource* mSource;
    bool mKeep;
};

/// Fires onTrigger once the play time reaches the trigger time.
class SFXOneShotModifier : public SFXModifier
{
public:
    SFXOneShotModifier(SFXSource* source, float triggerTime, bool keep = false)
        : SFXModifier(source, keep), mTriggerTime(triggerTime)
    {
    }
    bool update() override;

protected:
    virtual void onTrigger() = 0;

    float mTriggerTime;
};

/// Calls the source's script method onMarkerPassed with its name.
class SFXMarkerModifier : public SFXOneShotModifier
{
public:
    SFXMarkerModifier(SFXSource* source, InternedString name, float position, bool keep = false)
        : SFXOneShotModifier(source, position, keep), mMarkerName(name)
    {
    }
    InternedString getMarkerName() const { return mMarkerName; }

protected:
    void onTrigger() override;

private:
    InternedString mMarkerName;
};

/// Acts from the start time to the end time while the source plays.
class SFXRangeModifier : public SFXModifier
{
public:
    SFXRangeModifier(SFXSource* source, float startTime, float endTime, bool keep = false)
        : SFXModifier(source, keep), mStartTime(startTime), mEndTime(endTime)
    {
    }
    bool update() override;
    bool isActive() const { return mIsActive; }

protected:
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onEnd() {}

    bool mIsActive = false;
    float mStartTime;
    float mEndTime;
};

/// Ramps the source's volume from its volume at the start to the target.
class SFXFadeModifier : public SFXRangeModifier
{
public:
    enum EndAction : std::uint32_t
    {
        OnEndDoNothing = 0,
        OnEndStop = 1,
        OnEndPause = 2,
    };

    SFXFadeModifier(SFXSource* source, float time, float targetVolume, float startTime,
                    std::uint32_t endAction = OnEndDoNothing, bool keep = false)
        : SFXRangeModifier(source, startTime, startTime + time, keep), mTargetVolume(targetVolume),
          mEndAction(endAction)
    {
    }
    /// A fade cut short leaves the louder of its two volumes.
    ~SFXFadeModifier() override;

protected:
    void onStart() override;
    void onUpdate() override;
    void onEnd() override;

private:
    float mStartVolume = 0.0f;
    float mTargetVolume;
    float mCurrentVolume = 0.0f;
    std::uint32_t mEndAction;
};
