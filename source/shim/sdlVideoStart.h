// Who starts SDL's video system the first time something needs it.
#pragma once

namespace SdlVideoStart
{
/// The window manager's start of the video system (it also stops it), so
/// that code opening video on its own first lets the manager start it with
/// its headless fallback; null while there is no manager. True when video
/// is up.
inline bool (*gStarter)() = nullptr;

/// Starts video through the manager when there is one.
inline void startIfManaged()
{
    if (gStarter)
        gStarter();
}
} // namespace SdlVideoStart
