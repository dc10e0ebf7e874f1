// SFXModifier: an object that acts on a playing source at every update
// step (markers, range effects). The source owns its modifiers.
#pragma once

class SFXSource;

class SFXModifier
{
public:
    explicit SFXModifier(SFXSource* source) : mSource(source) {}
    virtual ~SFXModifier() = default;
    SFXModifier(const SFXModifier&) = delete;
    SFXModifier& operator=(const SFXModifier&) = delete;

    SFXSource* getSource() const { return mSource; }
    /// Acts on the source; false when done, which removes the modifier.
    virtual bool update() = 0;

private:
    SFXSource* mSource;
};
