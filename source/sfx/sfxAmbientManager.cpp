// The ambience stack: insertion and removal of ambient spaces, the hand-over
// of their sounds, and the per-update reverb, sound and state changes.
#include "sfx/sfxAmbientManager.h"

#include "sfx/sfxAmbience.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"

namespace
{
// Undoes one activate made by update. If the state object has already gone, the slot reads null
// and is only cleared.
void releaseState(WeakRefPtr<SFXState>& slot)
{
    if (SFXState* state = slot.getPointer())
        state->deactivate();
    slot = nullptr;
}
} // namespace

SFXAmbientManager::SFXAmbientManager(SFXSystem* system)
    : mSystem(system), mGlobalAmbience(std::make_unique<SFXAmbience>())
{
    // Entry 0 holds the global ambience. insert never places anything below it and remove never
    // takes it out, so the stack is never empty.
    SFXAmbienceStackEntry* bottom = newEntry();
    bottom->ambience = mGlobalAmbience.get();
    mStack.push_back(bottom);
}

SFXAmbientManager::~SFXAmbientManager() = default;

// mPool owns the entries, while the stack, the fading list and the free list hold plain pointers
// to them. An entry stays at its address for the manager's life. A reused one is reset to defaults
// first, so no flags or states carry over.
SFXAmbienceStackEntry* SFXAmbientManager::newEntry()
{
    if (!mFree.empty())
    {
        SFXAmbienceStackEntry* entry = mFree.back();
        mFree.pop_back();
        *entry = SFXAmbienceStackEntry();
        return entry;
    }
    mPool.push_back(std::make_unique<SFXAmbienceStackEntry>());
    return mPool.back().get();
}

// The caller must already have taken the entry out of the stack or the fading list, or it could be
// handed out twice.
void SFXAmbientManager::recycle(SFXAmbienceStackEntry* entry)
{
    entry->sound = nullptr;
    entry->ambience = nullptr;
    mFree.push_back(entry);
}

// Searches from the top, so the highest entry with an environment wins and those above it without
// one are passed over; -1 if there is none.
std::int32_t SFXAmbientManager::findEnvironmentIndex() const
{
    for (std::int32_t i = static_cast<std::int32_t>(mStack.size()) - 1; i >= 0; --i)
        if (SFXAmbience* ambience = mStack[i]->getAmbience(); ambience && ambience->getEnvironment())
            return i;
    return -1;
}

SFXAmbienceStackEntry* SFXAmbientManager::insert(std::uint32_t index, SFXAmbience* ambience)
{
    // Keeps the index between 1 and the stack size. With 3 entries, 0 becomes 1 and 9 becomes 3,
    // which appends.
    if (index < 1)
        index = 1;
    if (index > mStack.size())
        index = mStack.size();

    // Finds the topmost entry with the same ambience, which is the one that holds the sound when
    // there are several.
    std::int32_t found = -1;
    for (std::int32_t i = static_cast<std::int32_t>(mStack.size()) - 1; i >= 0; --i)
        if (mStack[i]->getAmbience() == ambience)
        {
            found = i;
            break;
        }

    SFXAmbienceStackEntry* entry = nullptr;
    if (found < 0)
    {
        // Re-entering a space whose sound still fades out takes it back.
        for (std::int32_t i = static_cast<std::int32_t>(mFading.size()) - 1; i >= 0; --i)
            if (mFading[i]->getAmbience() == ambience)
            {
                entry = mFading[i];
                mFading[i] = mFading.back();
                mFading.pop_back();
                // Makes the next update play the sound again and activate the states, which remove
                // had released.
                entry->dirty = 1;
                break;
            }
    }
    if (!entry)
    {
        entry = newEntry();
        entry->ambience = ambience;
    }
    mStack.insert(index, entry);

    if (found >= 0)
    {
        // The insertion moved entries at or above index up by one. With found 2 and index 1 the
        // old entry is now at 3; with found 1 and index 2 it is still at 1.
        const bool foundAbove = static_cast<std::uint32_t>(found) >= index;
        SFXAmbienceStackEntry* other = mStack[foundAbove ? found + 1 : found];
        other->flags &= ~SFXAmbienceStackEntry::FlagUnique;
        entry->flags &= ~SFXAmbienceStackEntry::FlagUnique;
        if (foundAbove)
            entry->flags |= SFXAmbienceStackEntry::FlagSuppressed;
        else
        {
            // The new entry is now the topmost of its ambience, so it takes over a playing sound
            // instead of starting a second one. The old entry drops its reference, leaving one
            // owner.
            other->flags |= SFXAmbienceStackEntry::FlagSuppressed;
            SFXSource* sound = other->sound.getPointer();
            if (sound && sound->isPlaying())
                entry->sound = sound;
            other->sound = nullptr;
        }
    }
    return entry;
}

void SFXAmbientManager::remove(SFXAmbienceStackEntry* entry)
{
    std::uint32_t position = 0;
    // Starts at 1, so position 0 means not found: the global entry, or one that is already fading,
    // is left alone.
    for (std::uint32_t i = 1; i < mStack.size(); ++i)
        if (mStack[i] == entry)
        {
            position = i;
            break;
        }
    if (position == 0)
        return;

    // Taken before the erase, while position and this index still refer to the same layout.
    const std::int32_t environmentIndex = findEnvironmentIndex();
    mStack.erase(position);
    if (static_cast<std::int32_t>(position) == environmentIndex)
    {
        const std::int32_t next = findEnvironmentIndex();
        // The next environment below takes over at once. If there is none, the change is left to
        // update.
        if (next >= 0)
            mSystem->setReverb(mStack[next]->getAmbience()->getEnvironment()->getReverb());
    }

    for (WeakRefPtr<SFXState>& state : entry->states)
        releaseState(state);

    SFXSource* sound = entry->sound.getPointer();
    // The last entry of its ambience fades its sound out. It is kept in mFading so that insert can
    // take it back, and update recycles it once the sound is gone.
    if ((entry->flags & SFXAmbienceStackEntry::FlagUnique) && sound)
    {
        sound->stop(-1.0f);
        mFading.push_back(entry);
        return;
    }

    SFXAmbience* ambience = entry->getAmbience();
    SFXAmbienceStackEntry* lastSame = nullptr;
    std::uint32_t sameCount = 0;
    for (std::uint32_t i = 0; i < mStack.size(); ++i)
        if (mStack[i]->getAmbience() == ambience)
        {
            ++sameCount;
            lastSame = mStack[i];
        }
    // Neither flag set means this entry held the sound for several of the same ambience. With A at
    // 1, 2 and 3, removing 3 passes the sound to 2, while 1 stays suppressed.
    if (!(entry->flags & (SFXAmbienceStackEntry::FlagUnique | SFXAmbienceStackEntry::FlagSuppressed)))
    {
        for (std::int32_t i = static_cast<std::int32_t>(position) - 1; i >= 0; --i)
            if (mStack[i]->getAmbience() == ambience)
            {
                // The entry below owns the sound now, so it no longer
                // leaves it to a higher one.
                mStack[i]->sound = entry->sound;
                mStack[i]->flags &= ~SFXAmbienceStackEntry::FlagSuppressed;
                break;
            }
    }
    // The count was made after the erase, so 1 means a single entry is left and its sound may fade
    // when it goes.
    if (sameCount == 1)
        lastSame->flags |= SFXAmbienceStackEntry::FlagUnique;
    recycle(entry);
}

void SFXAmbientManager::update()
{
    const std::int32_t top = findEnvironmentIndex();
    // Compares positions in the stack, so the settings are applied when the deciding index moves,
    // not on every update.
    if (top != mEnvironmentIndex)
    {
        if (top < 0)
            mSystem->setReverb(SFXReverbSettings());
        else
        {
            SFXAmbience* ambience = mStack[top]->getAmbience();
            if (ambience->getRolloffFactor() != mSystem->getRolloffFactor())
                mSystem->setRolloffFactor(ambience->getRolloffFactor());
            if (ambience->getDopplerFactor() != mSystem->getDopplerFactor())
                mSystem->setDopplerFactor(ambience->getDopplerFactor());
            mSystem->setReverb(ambience->getEnvironment()->getReverb());
        }
        mEnvironmentIndex = top;
    }

    for (std::uint32_t i = 0; i < mStack.size(); ++i)
    {
        SFXAmbienceStackEntry* entry = mStack[i];
        if (!entry->dirty)
            continue;
        SFXAmbience* ambience = entry->getAmbience();
        // A suppressed entry leaves the sound to a higher one with the same ambience; its states
        // are still handled below.
        if (!(entry->flags & SFXAmbienceStackEntry::FlagSuppressed))
        {
            SFXTrack* track = ambience ? ambience->getSoundTrack() : nullptr;
            SFXSource* sound = entry->sound.getPointer();
            if (sound && track && sound->getTrack() == track)
                sound->play(-1.0f); // resumes a sound that was fading out
            else
            {
                if (sound)
                    sound->stop(-1.0f);
                entry->sound = nullptr;
                if (track)
                    entry->sound = mSystem->playOnce(track, nullptr, -1.0f);
            }
        }
        for (std::uint32_t s = 0; s < SFXAmbienceStackEntry::kNumStates; ++s)
        {
            SFXState* wanted = ambience ? ambience->getState(s) : nullptr;
            // Skipping an unchanged state keeps activations paired: one activate per filled slot,
            // undone by one releaseState.
            if (wanted == entry->states[s].getPointer())
                continue;
            releaseState(entry->states[s]);
            if (wanted)
                wanted->activate();
            entry->states[s] = wanted;
        }
        entry->dirty = 0;
    }

    for (std::uint32_t i = 0; i < mFading.size();)
    {
        SFXAmbienceStackEntry* entry = mFading[i];
        if (entry->sound.getPointer())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved entry is checked next. From
        // X, Y, Z with X finished the list becomes Z, Y, and Z is looked at.
        mFading[i] = mFading.back();
        mFading.pop_back();
        recycle(entry);
    }
}
