// The platform layer's start-up and shutdown, run inside the main loop's.
#pragma once

namespace Platform
{
/// Prints "Initializing platform...", sets $platform, binds the message-box
/// result constants, prints "Done".
void init();
/// Releases the single-instance lock and closes every window.
void shutdown();
} // namespace Platform
