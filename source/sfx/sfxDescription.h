// SFXDescription: how a sound plays. Only the flags that video playback
// consults exist so far; the sound system fills in the rest.
#pragma once

class SFXDescription
{
public:
    /// Starts over at the end.
    bool mIsLooping = false;
    /// Read from its file while playing rather than loaded whole.
    bool mIsStreaming = false;
};
