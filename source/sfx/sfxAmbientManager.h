// SFXAmbientManager: the sound system's keeper of ambient sound spaces and
// their reverb. The system makes it with itself, asks it to update every
// 128 ms and deletes it with itself; it hands a changed ambient reverb to
// the system. No ambient spaces exist yet, so an update has nothing to
// apply.
//
// Contract: main thread only; owned by the SFXSystem it was made for.
#pragma once

class SFXSystem;

class SFXAmbientManager
{
public:
    explicit SFXAmbientManager(SFXSystem* system) : mSystem(system) {}
    SFXAmbientManager(const SFXAmbientManager&) = delete;
    SFXAmbientManager& operator=(const SFXAmbientManager&) = delete;

    void update() {}
    SFXSystem* getSystem() const { return mSystem; }

private:
    SFXSystem* mSystem;
};
