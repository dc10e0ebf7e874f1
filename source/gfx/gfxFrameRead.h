// Frames that are read back after they are shown.
#pragma once

/// A screenshot and the video capture read a frame's picture once the frame
/// has been presented. A device whose swap discards the window's picture
/// keeps a readable copy of each frame presented while a hold is taken;
/// frames presented without one pay nothing for it.
namespace GFXFrameRead
{
inline int gHolds = 0;

inline void hold()
{
    ++gHolds;
}

inline void release()
{
    if (gHolds > 0)
        --gHolds;
}

/// A frame presented now is to stay readable after the present.
inline bool held()
{
    return gHolds > 0;
}

/// Holds for its lifetime: the frames rendered inside it are read after them.
struct Scope
{
    Scope() { hold(); }
    ~Scope() { release(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};
} // namespace GFXFrameRead
