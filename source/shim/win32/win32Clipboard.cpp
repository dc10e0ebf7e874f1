// The clipboard over SDL's, which needs the video system the window manager starts.

#include "platform/platformClipboard.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32WindowManager.h"

namespace Platform
{
std::string getClipboard()
{
    if (!static_cast<Win32WindowManager*>(PlatformWindowManager::get())->isVideoReady() ||
        !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

bool setClipboard(const char* text)
{
    if (!text || !static_cast<Win32WindowManager*>(PlatformWindowManager::get())->isVideoReady())
        return false;
    return SDL_SetClipboardText(text) == 0;
}
} // namespace Platform
