// SFXAmbientManager: the sound system's ambience stack, which decides the
// ambient sound settings in force. Its bottom entry is the global ambience;
// every space the listener is in pushes its SFXAmbience above it. The
// topmost ambience with a reverb environment supplies the reverb and the
// rolloff and doppler factors; every ambience on the stack keeps its track
// playing once (one sound per ambience however often it is stacked) and its
// states active. An entry taken off lets its sound fade out before it is
// recycled. The system makes the stack with itself, updates it every
// 128 ms and deletes it with itself; insert and remove come from the scene.
//
// Contract: main thread only; owned by the SFXSystem it was made for.
// Entries are owned by the stack: a pointer from insert stays valid until
// it is passed to remove.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxState.h"

class SFXSystem;

struct SFXAmbienceStackEntry
{
    enum : std::uint32_t
    {
        /// A higher entry of the same ambience owns the sound.
        FlagSuppressed = 1,
        /// The only entry of its ambience on the stack.
        FlagUnique = 2,
    };
    static constexpr std::uint32_t kNumStates = 4;

    std::uint32_t flags = FlagUnique;
    /// The sound and states are applied at the next update.
    std::uint32_t dirty = 1;
    WeakRefPtr<SFXSource> sound;
    WeakRefPtr<SFXAmbience> ambience;
    WeakRefPtr<SFXState> states[kNumStates];

    SFXAmbience* getAmbience() const { return ambience.getPointer(); }
    /// A changed ambience of the same place, applied at the next update.
    void setAmbience(SFXAmbience* newAmbience)
    {
        ambience = newAmbience;
        dirty = 1;
    }
};

class SFXAmbientManager
{
public:
    explicit SFXAmbientManager(SFXSystem* system);
    ~SFXAmbientManager();
    SFXAmbientManager(const SFXAmbientManager&) = delete;
    SFXAmbientManager& operator=(const SFXAmbientManager&) = delete;

    /// Pushes the ambience at stack position index (1 and above, clamped to
    /// the stack); returns the entry to pass to remove later.
    SFXAmbienceStackEntry* insert(std::uint32_t index, SFXAmbience* ambience);
    /// Takes the entry off the stack; an entry that is not on it (or the
    /// bottom one) is left alone.
    void remove(SFXAmbienceStackEntry* entry);
    /// Applies the reverb, sounds and states that changed.
    void update();

    SFXSystem* getSystem() const { return mSystem; }
    SFXAmbience* getGlobalAmbience() const { return mGlobalAmbience.get(); }
    const Vector<SFXAmbienceStackEntry*>& getStack() const { return mStack; }
    const Vector<SFXAmbienceStackEntry*>& getFading() const { return mFading; }
    std::int32_t getEnvironmentIndex() const { return mEnvironmentIndex; }

private:
    SFXAmbienceStackEntry* newEntry();
    void recycle(SFXAmbienceStackEntry* entry);
    /// The topmost entry whose ambience has an environment, or -1.
    std::int32_t findEnvironmentIndex() const;

    SFXSystem* mSystem;
    Vector<SFXAmbienceStackEntry*> mStack;
    Vector<SFXAmbienceStackEntry*> mFading;
    std::int32_t mEnvironmentIndex = -1;
    /// Every entry ever made; the free list holds those not in use.
    Vector<std::unique_ptr<SFXAmbienceStackEntry>> mPool;
    Vector<SFXAmbienceStackEntry*> mFree;
    std::unique_ptr<SFXAmbience> mGlobalAmbience;
};
