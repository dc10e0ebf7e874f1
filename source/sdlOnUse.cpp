// The program's side of SDL: the program does not link SDL, whose library
// and the fifty-odd libraries it pulls in (display servers, sound servers,
// their codecs) were a third of the time a plain script takes to start. It
// is loaded the first time the engine calls it (a window, an input device,
// the clipboard, SDL's sound), and each function below hands its call to
// SDL's own. The tests and benchmarks link SDL through the engine library.
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "shim/sdlHeaders.h"

namespace
{
// The versioned runtime name, so a machine needs no development package for the load to succeed.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Ends the process alike for a library that does not open and for a function it lacks: what is
// dlerror's text in the first case and the function's name in the second. stderr is unbuffered, so
// the line is out before the exit.
[[noreturn]] void sdlMissing(const char* what)
{
    // Nothing the engine does with SDL can go on without it; the loader
    // refused the same way when the program linked it.
    std::fprintf(stderr, "vorlith - cannot load %s: %s\n", kSdlLibrary, what ? what : "unknown error");
    // _Exit runs no exit handlers or static destructors. One that called SDL could come back into
    // sdlHandle while its static is still being initialised.
    std::_Exit(1);
}

// A second copy of the handle that can be read without loading anything; asking sdlHandle would
// open the library. Null until dlopen has succeeded.
std::atomic<void*> gHandle{nullptr};

// Opens the library on the first call and returns the same handle afterwards. The static is
// initialised once even when several threads arrive together; the others wait. Nothing here closes
// the handle, and the bound function pointers depend on that.
void* sdlHandle()
{
    // Local, so that the program's names below never stand in for SDL's
    // in a lookup through this handle.
    static void* const handle = []
    {
        // RTLD_NOW resolves the library's undefined functions here, so a broken install fails at
        // this point with a message and not in the middle of a later call.
        void* opened = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!opened)
            sdlMissing(dlerror());
        // The release pairs with the acquire in sdlLoaded: a thread that sees the pointer also
        // sees the finished load.
        gHandle.store(opened, std::memory_order_release);
        return opened;
    }();
    return handle;
}

// Loads the library if need be, then looks up one name. A function the installed SDL lacks ends
// the program at its first use, not at start. The result is never null, so the binding macro does
// not test it.
void* sdlSymbol(const char* name)
{
    void* symbol = dlsym(sdlHandle(), name);
    if (!symbol)
        sdlMissing(name);
    return symbol;
}

// Asks without side effect whether some earlier call has loaded SDL, for functions that have
// nothing to do when none has.
bool sdlLoaded()
{
    return gHandle.load(std::memory_order_acquire) != nullptr;
}
} // namespace

// The function of the same name in SDL, bound on its first call.
#define QUENOR_SDL_BIND(name)                                                                                \
    (                                                                                                        \
        []                                                                                                   \
        {                                                                                                    \
            static const auto bound = reinterpret_cast<decltype(&name)>(sdlSymbol(#name));                   \
            return bound;                                                                                    \
        }())

// Variable arguments cannot be passed on to another variadic function, so this goes to
// SDL_LogMessageV, which takes a va_list, and adds the error priority itself. The other functions
// here bind the SDL function of their own name.
extern "C" void SDL_LogError(int category, SDL_PRINTF_FORMAT_STRING const char* fmt, ...)
{
    std::va_list arguments;
    va_start(arguments, fmt);
    QUENOR_SDL_BIND(SDL_LogMessageV)(category, SDL_LOG_PRIORITY_ERROR, fmt, arguments);
    va_end(arguments);
}

// The pattern of the functions below: C linkage and the header's signature make the engine's calls
// resolve here at link time. The macro uses the name only for its type and its text, so the call
// goes to the address dlsym found and not back into this function. Each expansion has its own
// static pointer, so later calls cost a guard check and an indirect call.
extern "C" int SDLCALL SDL_CaptureMouse(SDL_bool enabled)
{
    return QUENOR_SDL_BIND(SDL_CaptureMouse)(enabled);
}

extern "C" void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev)
{
    QUENOR_SDL_BIND(SDL_CloseAudioDevice)(dev);
}

extern "C" SDL_Cursor* SDLCALL SDL_CreateColorCursor(SDL_Surface* surface, int hot_x, int hot_y)
{
    return QUENOR_SDL_BIND(SDL_CreateColorCursor)(surface, hot_x, hot_y);
}

// The surface borrows the caller's pixels without a copy: they must outlive it, and
// SDL_FreeSurface does not free them. The pitch is in bytes a row, so 64 pixels of 32 bits need
// 256.
extern "C" SDL_Surface* SDLCALL SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height,
                                                                   int depth, int pitch, Uint32 format)
{
    return QUENOR_SDL_BIND(SDL_CreateRGBSurfaceWithFormatFrom)(pixels, width, height, depth, pitch, format);
}

extern "C" SDL_Cursor* SDLCALL SDL_CreateSystemCursor(SDL_SystemCursor id)
{
    return QUENOR_SDL_BIND(SDL_CreateSystemCursor)(id);
}

// Null means failure and is passed on as it is. The functions here check no results of SDL's; that
// is left to their callers, who find the reason in SDL_GetError.
extern "C" SDL_Window* SDLCALL SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    return QUENOR_SDL_BIND(SDL_CreateWindow)(title, x, y, w, h, flags);
}

// There is no sdlLoaded test here: a window to destroy can only have come from SDL, so the library
// is loaded already. The same holds for the other functions that take back an object SDL made.
extern "C" void SDLCALL SDL_DestroyWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_DestroyWindow)(window);
}

extern "C" void SDLCALL SDL_FlushEvent(Uint32 type)
{
    QUENOR_SDL_BIND(SDL_FlushEvent)(type);
}

extern "C" void SDLCALL SDL_FreeCursor(SDL_Cursor* cursor)
{
    QUENOR_SDL_BIND(SDL_FreeCursor)(cursor);
}

extern "C" void SDLCALL SDL_FreeSurface(SDL_Surface* surface)
{
    QUENOR_SDL_BIND(SDL_FreeSurface)(surface);
}

extern "C" SDL_GLContext SDLCALL SDL_GL_CreateContext(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_GL_CreateContext)(window);
}

extern "C" void SDLCALL SDL_GL_DeleteContext(SDL_GLContext context)
{
    QUENOR_SDL_BIND(SDL_GL_DeleteContext)(context);
}

// Answers for the current OpenGL context, so one must have been made current before.
extern "C" SDL_bool SDLCALL SDL_GL_ExtensionSupported(const char* extension)
{
    return QUENOR_SDL_BIND(SDL_GL_ExtensionSupported)(extension);
}

// In pixels, which on a high-density display can be more than SDL_GetWindowSize tells: a window of
// 800 by 600 may have 1600 by 1200 to draw on.
extern "C" void SDLCALL SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h)
{
    QUENOR_SDL_BIND(SDL_GL_GetDrawableSize)(window, w, h);
}

// Loads the system's OpenGL library, a separate step from loading SDL itself. A null path takes
// the default one.
extern "C" int SDLCALL SDL_GL_LoadLibrary(const char* path)
{
    return QUENOR_SDL_BIND(SDL_GL_LoadLibrary)(path);
}

extern "C" int SDLCALL SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context)
{
    return QUENOR_SDL_BIND(SDL_GL_MakeCurrent)(window, context);
}

// Attributes count for windows and contexts created afterwards, so they have to be set before
// SDL_CreateWindow.
extern "C" int SDLCALL SDL_GL_SetAttribute(SDL_GLattr attr, int value)
{
    return QUENOR_SDL_BIND(SDL_GL_SetAttribute)(attr, value);
}

// Applies to the current context: 0 swaps at once, 1 waits for the display's refresh.
extern "C" int SDLCALL SDL_GL_SetSwapInterval(int interval)
{
    return QUENOR_SDL_BIND(SDL_GL_SetSwapInterval)(interval);
}

extern "C" void SDLCALL SDL_GL_SwapWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_GL_SwapWindow)(window);
}

// Gives back what SDL_GL_LoadLibrary loaded. Only OpenGL's library is let go; SDL stays loaded.
extern "C" void SDLCALL SDL_GL_UnloadLibrary(void)
{
    QUENOR_SDL_BIND(SDL_GL_UnloadLibrary)();
}

extern "C" void SDLCALL SDL_GameControllerClose(SDL_GameController* gamecontroller)
{
    QUENOR_SDL_BIND(SDL_GameControllerClose)(gamecontroller);
}

extern "C" SDL_bool SDLCALL SDL_GameControllerGetAttached(SDL_GameController* gamecontroller)
{
    return QUENOR_SDL_BIND(SDL_GameControllerGetAttached)(gamecontroller);
}

// Sticks range from -32768 to 32767, so dividing by 32767 goes slightly past -1 at the low end.
extern "C" Sint16 SDLCALL SDL_GameControllerGetAxis(SDL_GameController* gamecontroller,
                                                    SDL_GameControllerAxis axis)
{
    return QUENOR_SDL_BIND(SDL_GameControllerGetAxis)(gamecontroller, axis);
}

extern "C" Uint8 SDLCALL SDL_GameControllerGetButton(SDL_GameController* gamecontroller,
                                                     SDL_GameControllerButton button)
{
    return QUENOR_SDL_BIND(SDL_GameControllerGetButton)(gamecontroller, button);
}

// The index is a place in the present device list, below SDL_NumJoysticks, and not the instance id
// that later events carry.
extern "C" SDL_GameController* SDLCALL SDL_GameControllerOpen(int joystick_index)
{
    return QUENOR_SDL_BIND(SDL_GameControllerOpen)(joystick_index);
}

extern "C" int SDLCALL SDL_GameControllerRumble(SDL_GameController* gamecontroller,
                                                Uint16 low_frequency_rumble, Uint16 high_frequency_rumble,
                                                Uint32 duration_ms)
{
    return QUENOR_SDL_BIND(SDL_GameControllerRumble)(gamecontroller, low_frequency_rumble,
                                                     high_frequency_rumble, duration_ms);
}

// Needed by code that reads controller state without running the event loop, which refreshes it as
// well.
extern "C" void SDLCALL SDL_GameControllerUpdate(void)
{
    QUENOR_SDL_BIND(SDL_GameControllerUpdate)();
}

// The text is the caller's and must go back through SDL_free: it comes from SDL's allocator, not
// from new.
extern "C" char* SDLCALL SDL_GetClipboardText(void)
{
    return QUENOR_SDL_BIND(SDL_GetClipboardText)();
}

extern "C" int SDLCALL SDL_GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode)
{
    return QUENOR_SDL_BIND(SDL_GetCurrentDisplayMode)(displayIndex, mode);
}

extern "C" const char* SDLCALL SDL_GetCurrentVideoDriver(void)
{
    return QUENOR_SDL_BIND(SDL_GetCurrentVideoDriver)();
}

// Gives the desktop's own mode even while a fullscreen window has switched the display, when
// SDL_GetCurrentDisplayMode gives the switched one.
extern "C" int SDLCALL SDL_GetDesktopDisplayMode(int displayIndex, SDL_DisplayMode* mode)
{
    return QUENOR_SDL_BIND(SDL_GetDesktopDisplayMode)(displayIndex, mode);
}

extern "C" int SDLCALL SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect)
{
    return QUENOR_SDL_BIND(SDL_GetDisplayBounds)(displayIndex, rect);
}

extern "C" const char* SDLCALL SDL_GetDisplayName(int displayIndex)
{
    return QUENOR_SDL_BIND(SDL_GetDisplayName)(displayIndex);
}

extern "C" int SDLCALL SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect)
{
    return QUENOR_SDL_BIND(SDL_GetDisplayUsableBounds)(displayIndex, rect);
}

// Called before any other SDL function, this loads the library too. The text is SDL's and a later
// error may overwrite it, so copy it to keep it.
extern "C" const char* SDLCALL SDL_GetError(void)
{
    return QUENOR_SDL_BIND(SDL_GetError)();
}

extern "C" const char* SDLCALL SDL_GetHint(const char* name)
{
    return QUENOR_SDL_BIND(SDL_GetHint)(name);
}

// The answer follows the keyboard layout: the scancode of the US Q key gives the key code for a on
// a French layout.
extern "C" SDL_Keycode SDLCALL SDL_GetKeyFromScancode(SDL_Scancode scancode)
{
    return QUENOR_SDL_BIND(SDL_GetKeyFromScancode)(scancode);
}

extern "C" SDL_Keymod SDLCALL SDL_GetModState(void)
{
    return QUENOR_SDL_BIND(SDL_GetModState)();
}

extern "C" SDL_Window* SDLCALL SDL_GetMouseFocus(void)
{
    return QUENOR_SDL_BIND(SDL_GetMouseFocus)();
}

extern "C" Uint32 SDLCALL SDL_GetMouseState(int* x, int* y)
{
    return QUENOR_SDL_BIND(SDL_GetMouseState)(x, y);
}

extern "C" int SDLCALL SDL_GetNumVideoDisplays(void)
{
    return QUENOR_SDL_BIND(SDL_GetNumVideoDisplays)();
}

// Returns the motion since the previous call and starts counting anew, so two readers would each
// get only part of it.
extern "C" Uint32 SDLCALL SDL_GetRelativeMouseState(int* x, int* y)
{
    return QUENOR_SDL_BIND(SDL_GetRelativeMouseState)(x, y);
}

extern "C" int SDLCALL SDL_GetWindowDisplayIndex(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_GetWindowDisplayIndex)(window);
}

extern "C" Uint32 SDLCALL SDL_GetWindowFlags(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_GetWindowFlags)(window);
}

// Events name their window by id. Null comes back when that window is gone, which can happen while
// its events are still queued.
extern "C" SDL_Window* SDLCALL SDL_GetWindowFromID(Uint32 id)
{
    return QUENOR_SDL_BIND(SDL_GetWindowFromID)(id);
}

extern "C" Uint32 SDLCALL SDL_GetWindowID(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_GetWindowID)(window);
}

extern "C" void SDLCALL SDL_GetWindowPosition(SDL_Window* window, int* x, int* y)
{
    QUENOR_SDL_BIND(SDL_GetWindowPosition)(window, x, y);
}

extern "C" void SDLCALL SDL_GetWindowSize(SDL_Window* window, int* w, int* h)
{
    QUENOR_SDL_BIND(SDL_GetWindowSize)(window, w, h);
}

// The surface belongs to the window and must not go to SDL_FreeSurface. A resize makes it invalid,
// so fetch it again afterwards.
extern "C" SDL_Surface* SDLCALL SDL_GetWindowSurface(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_GetWindowSurface)(window);
}

extern "C" const char* SDLCALL SDL_GetWindowTitle(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_GetWindowTitle)(window);
}

extern "C" SDL_bool SDLCALL SDL_HasClipboardText(void)
{
    return QUENOR_SDL_BIND(SDL_HasClipboardText)();
}

extern "C" void SDLCALL SDL_HideWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_HideWindow)(window);
}

// SDL counts the starts of each subsystem, so a successful call wants its own SDL_QuitSubSystem
// with the same flags. Zero is success, a negative value failure.
extern "C" int SDLCALL SDL_InitSubSystem(Uint32 flags)
{
    return QUENOR_SDL_BIND(SDL_InitSubSystem)(flags);
}

extern "C" SDL_bool SDLCALL SDL_IsGameController(int joystick_index)
{
    return QUENOR_SDL_BIND(SDL_IsGameController)(joystick_index);
}

extern "C" void SDLCALL SDL_JoystickClose(SDL_Joystick* joystick)
{
    QUENOR_SDL_BIND(SDL_JoystickClose)(joystick);
}

extern "C" SDL_bool SDLCALL SDL_JoystickGetAttached(SDL_Joystick* joystick)
{
    return QUENOR_SDL_BIND(SDL_JoystickGetAttached)(joystick);
}

extern "C" Sint16 SDLCALL SDL_JoystickGetAxis(SDL_Joystick* joystick, int axis)
{
    return QUENOR_SDL_BIND(SDL_JoystickGetAxis)(joystick, axis);
}

extern "C" Uint8 SDLCALL SDL_JoystickGetButton(SDL_Joystick* joystick, int button)
{
    return QUENOR_SDL_BIND(SDL_JoystickGetButton)(joystick, button);
}

// Turns a place in the device list, which shifts as devices come and go, into the id a device
// keeps while it is connected.
extern "C" SDL_JoystickID SDLCALL SDL_JoystickGetDeviceInstanceID(int device_index)
{
    return QUENOR_SDL_BIND(SDL_JoystickGetDeviceInstanceID)(device_index);
}

// The directions are bits, up 1, right 2, down 4 and left 8, so up and right together read 3.
extern "C" Uint8 SDLCALL SDL_JoystickGetHat(SDL_Joystick* joystick, int hat)
{
    return QUENOR_SDL_BIND(SDL_JoystickGetHat)(joystick, hat);
}

extern "C" SDL_bool SDLCALL SDL_JoystickHasRumble(SDL_Joystick* joystick)
{
    return QUENOR_SDL_BIND(SDL_JoystickHasRumble)(joystick);
}

extern "C" const char* SDLCALL SDL_JoystickNameForIndex(int device_index)
{
    return QUENOR_SDL_BIND(SDL_JoystickNameForIndex)(device_index);
}

extern "C" int SDLCALL SDL_JoystickNumAxes(SDL_Joystick* joystick)
{
    return QUENOR_SDL_BIND(SDL_JoystickNumAxes)(joystick);
}

extern "C" int SDLCALL SDL_JoystickNumButtons(SDL_Joystick* joystick)
{
    return QUENOR_SDL_BIND(SDL_JoystickNumButtons)(joystick);
}

extern "C" int SDLCALL SDL_JoystickNumHats(SDL_Joystick* joystick)
{
    return QUENOR_SDL_BIND(SDL_JoystickNumHats)(joystick);
}

extern "C" SDL_Joystick* SDLCALL SDL_JoystickOpen(int device_index)
{
    return QUENOR_SDL_BIND(SDL_JoystickOpen)(device_index);
}

// Strengths run from 0 to 65535. A new call replaces the rumble still running, and zero for both
// stops it.
extern "C" int SDLCALL SDL_JoystickRumble(SDL_Joystick* joystick, Uint16 low_frequency_rumble,
                                          Uint16 high_frequency_rumble, Uint32 duration_ms)
{
    return QUENOR_SDL_BIND(SDL_JoystickRumble)(joystick, low_frequency_rumble, high_frequency_rumble,
                                               duration_ms);
}

extern "C" void SDLCALL SDL_JoystickUpdate(void)
{
    QUENOR_SDL_BIND(SDL_JoystickUpdate)();
}

// A nonzero freesrc makes SDL close the stream, on failure as well, so src must not be used
// afterwards. The SDL_LoadBMP macro expands to this call.
extern "C" SDL_Surface* SDLCALL SDL_LoadBMP_RW(SDL_RWops* src, int freesrc)
{
    return QUENOR_SDL_BIND(SDL_LoadBMP_RW)(src, freesrc);
}

extern "C" void SDLCALL SDL_MaximizeWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_MaximizeWindow)(window);
}

extern "C" void SDLCALL SDL_MinimizeWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_MinimizeWindow)(window);
}

extern "C" int SDLCALL SDL_NumJoysticks(void)
{
    return QUENOR_SDL_BIND(SDL_NumJoysticks)();
}

// Returns 0 on failure, which is never a valid id here. A new device is paused: no sound is asked
// for until SDL_PauseAudioDevice is called with 0.
extern "C" SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture,
                                                         const SDL_AudioSpec* desired,
                                                         SDL_AudioSpec* obtained, int allowed_changes)
{
    return QUENOR_SDL_BIND(SDL_OpenAudioDevice)(device, iscapture, desired, obtained, allowed_changes);
}

extern "C" void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on)
{
    QUENOR_SDL_BIND(SDL_PauseAudioDevice)(dev, pause_on);
}

// Works on the queue as it stands and, unlike SDL_PollEvent, does not collect new events from the
// system first.
extern "C" int SDLCALL SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action,
                                      Uint32 minType, Uint32 maxType)
{
    return QUENOR_SDL_BIND(SDL_PeepEvents)(events, numevents, action, minType, maxType);
}

// With a null event it only tells whether one is waiting and leaves it in the queue.
extern "C" int SDLCALL SDL_PollEvent(SDL_Event* event)
{
    return QUENOR_SDL_BIND(SDL_PollEvent)(event);
}

extern "C" void SDLCALL SDL_QuitSubSystem(Uint32 flags)
{
    // Shutdown may run in a program that never used SDL; without this test it would load the
    // library just to stop nothing.
    if (!sdlLoaded())
        return;
    QUENOR_SDL_BIND(SDL_QuitSubSystem)(flags);
}

// The stream reads the caller's memory in place, so the memory must live until the stream is
// closed.
extern "C" SDL_RWops* SDLCALL SDL_RWFromConstMem(const void* mem, int size)
{
    return QUENOR_SDL_BIND(SDL_RWFromConstMem)(mem, size);
}

extern "C" void SDLCALL SDL_RaiseWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_RaiseWindow)(window);
}

extern "C" void SDLCALL SDL_RestoreWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_RestoreWindow)(window);
}

extern "C" int SDLCALL SDL_SetClipboardText(const char* text)
{
    return QUENOR_SDL_BIND(SDL_SetClipboardText)(text);
}

extern "C" void SDLCALL SDL_SetCursor(SDL_Cursor* cursor)
{
    QUENOR_SDL_BIND(SDL_SetCursor)(cursor);
}

// Some hints are read only when a subsystem starts, so set those before SDL_InitSubSystem. This
// may well be the call that loads SDL.
extern "C" SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value)
{
    return QUENOR_SDL_BIND(SDL_SetHint)(name, value);
}

extern "C" void SDLCALL SDL_SetWindowBordered(SDL_Window* window, SDL_bool bordered)
{
    QUENOR_SDL_BIND(SDL_SetWindowBordered)(window, bordered);
}

// The mode counts only while the window is truly fullscreen; null goes back to the window's size
// and the desktop's format.
extern "C" int SDLCALL SDL_SetWindowDisplayMode(SDL_Window* window, const SDL_DisplayMode* mode)
{
    return QUENOR_SDL_BIND(SDL_SetWindowDisplayMode)(window, mode);
}

// Flags of 0 return the window to windowed mode.
extern "C" int SDLCALL SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags)
{
    return QUENOR_SDL_BIND(SDL_SetWindowFullscreen)(window, flags);
}

extern "C" void SDLCALL SDL_SetWindowGrab(SDL_Window* window, SDL_bool grabbed)
{
    QUENOR_SDL_BIND(SDL_SetWindowGrab)(window, grabbed);
}

extern "C" int SDLCALL SDL_SetWindowInputFocus(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_SetWindowInputFocus)(window);
}

extern "C" void SDLCALL SDL_SetWindowMaximumSize(SDL_Window* window, int max_w, int max_h)
{
    QUENOR_SDL_BIND(SDL_SetWindowMaximumSize)(window, max_w, max_h);
}

extern "C" void SDLCALL SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h)
{
    QUENOR_SDL_BIND(SDL_SetWindowMinimumSize)(window, min_w, min_h);
}

extern "C" void SDLCALL SDL_SetWindowPosition(SDL_Window* window, int x, int y)
{
    QUENOR_SDL_BIND(SDL_SetWindowPosition)(window, x, y);
}

extern "C" void SDLCALL SDL_SetWindowSize(SDL_Window* window, int w, int h)
{
    QUENOR_SDL_BIND(SDL_SetWindowSize)(window, w, h);
}

extern "C" void SDLCALL SDL_SetWindowTitle(SDL_Window* window, const char* title)
{
    QUENOR_SDL_BIND(SDL_SetWindowTitle)(window, title);
}

// A negative toggle changes nothing and only asks whether the cursor is shown.
extern "C" int SDLCALL SDL_ShowCursor(int toggle)
{
    return QUENOR_SDL_BIND(SDL_ShowCursor)(toggle);
}

// The box is SDL's own, so it cannot report that SDL is missing; sdlMissing writes to stderr
// instead.
extern "C" int SDLCALL SDL_ShowMessageBox(const SDL_MessageBoxData* messageboxdata, int* buttonid)
{
    return QUENOR_SDL_BIND(SDL_ShowMessageBox)(messageboxdata, buttonid);
}

extern "C" void SDLCALL SDL_ShowWindow(SDL_Window* window)
{
    QUENOR_SDL_BIND(SDL_ShowWindow)(window);
}

extern "C" void SDLCALL SDL_StartTextInput(void)
{
    QUENOR_SDL_BIND(SDL_StartTextInput)();
}

extern "C" void SDLCALL SDL_StopTextInput(void)
{
    QUENOR_SDL_BIND(SDL_StopTextInput)();
}

// Makes visible what was drawn on the surface from SDL_GetWindowSurface; until then the drawing
// does not show.
extern "C" int SDLCALL SDL_UpdateWindowSurface(SDL_Window* window)
{
    return QUENOR_SDL_BIND(SDL_UpdateWindowSurface)(window);
}

// SDL's header makes SDL_BlitSurface a macro for this name, so callers that blit arrive here
// without naming it. A dstrect that is given is overwritten with the clipped area.
extern "C" int SDLCALL SDL_UpperBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                                     SDL_Rect* dstrect)
{
    return QUENOR_SDL_BIND(SDL_UpperBlit)(src, srcrect, dst, dstrect);
}

extern "C" int SDLCALL SDL_VideoInit(const char* driver_name)
{
    return QUENOR_SDL_BIND(SDL_VideoInit)(driver_name);
}

extern "C" int SDLCALL SDL_WarpMouseGlobal(int x, int y)
{
    return QUENOR_SDL_BIND(SDL_WarpMouseGlobal)(x, y);
}

extern "C" Uint32 SDLCALL SDL_WasInit(Uint32 flags)
{
    // Nothing is started in a library that is not loaded: asking must not load it.
    if (!sdlLoaded())
        return 0;
    return QUENOR_SDL_BIND(SDL_WasInit)(flags);
}

extern "C" void SDLCALL SDL_free(void* mem)
{
    QUENOR_SDL_BIND(SDL_free)(mem);
}

// Returns the full length of src, so a result of maxlen or more means the copy was cut: "window"
// into 4 bytes stores "win" and returns 6.
extern "C" size_t SDLCALL SDL_strlcpy(char* dst, const char* src, size_t maxlen)
{
    return QUENOR_SDL_BIND(SDL_strlcpy)(dst, src, maxlen);
}
