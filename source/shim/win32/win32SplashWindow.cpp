// The splash window over an SDL borderless window showing a BMP.

#include "core/fileSystemFunctions.h"
#include "shim/sdlHeaders.h"
#include "windowmanager/platformWindowManager.h"
#include "windowmanager/splashWindow.h"

namespace
{
SDL_Window* gSplash = nullptr;
RectI gSplashRect;
} // namespace

// A failure answers false and shows nothing; the script that asked reads
// the answer.
bool displaySplashWindow(const char* path)
{
    // A second picture replaces the first: its window would otherwise stay
    // on the screen, with no handle left to close it, until the program ends.
    closeSplashWindow();
    if (!path || !*path)
        return false;
    void* bytes = nullptr;
    std::uint32_t size = 0;
    if (!Quenor::FS::readFile(Quenor::Path(path), bytes, size) || !bytes)
    {
        delete[] static_cast<char*>(bytes);
        return false;
    }
    // The window manager starts the video system.
    PlatformWindowManager::get();
    SDL_Surface* image = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, int(size)), 1);
    delete[] static_cast<char*>(bytes);
    if (!image)
        return false;
    SDL_Rect monitor{};
    SDL_GetDisplayBounds(0, &monitor);
    const Point2I place =
        splashWindowPosition(RectI(monitor.x, monitor.y, monitor.w, monitor.h), Point2I(image->w, image->h));
    const int x = place.x, y = place.y;
    gSplash = SDL_CreateWindow("", x, y, image->w, image->h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (!gSplash)
    {
        SDL_FreeSurface(image);
        return false;
    }
    gSplashRect = RectI(x, y, image->w, image->h);
    // A still picture needs no accelerated framebuffer, and the software one
    // loads no graphics driver just for the splash.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Surface* surface = SDL_GetWindowSurface(gSplash))
    {
        SDL_BlitSurface(image, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(gSplash);
    }
    SDL_FreeSurface(image);
    return true;
}

void closeSplashWindow()
{
    if (gSplash)
        SDL_DestroyWindow(gSplash);
    gSplash = nullptr;
    gSplashRect = RectI();
}

Point2I splashWindowPosition(const RectI& monitor, const Point2I& size)
{
    return Point2I((monitor.extent.x - size.x) / 2 + monitor.point.x,
                   (monitor.extent.y - size.y) / 2 + monitor.point.y);
}

RectI getSplashWindowRect()
{
    return gSplashRect;
}
