// SDL events become the windows' journaled signals here, as native window
// messages would: keys through the key translation (SDL scancodes become
// virtual keys, scan codes and the extended bit), mouse motion relative to
// the centre while the mouse is locked, buttons with mouse capture.
#pragma once

#include <cstdint>

union SDL_Event;
class Win32WindowManager;

/// Dispatches one window message, here an SDL event, into the window's
/// journaled signals. Every message answers true.
bool dispatchWindowMessage(Win32WindowManager& manager, const SDL_Event& event);
/// Drops mouse motion waiting in SDL's queue (mouse locking, resizes).
void removeQueuedMouseMoves();
/// True while a mouse button held over a window keeps the mouse captured.
bool isMouseCaptured();
/// Forgets held buttons, capture and saved cursor states.
void clearDispatchState();

/// The virtual key, scan code and extended bit of an SDL scancode; false
/// when the key has no virtual key.
bool scancodeToVirtualKey(std::int32_t scancode, std::uint32_t* virtualKey, std::uint32_t* scanCode,
                          bool* extended);
