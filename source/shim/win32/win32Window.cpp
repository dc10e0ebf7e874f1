#include "shim/win32/win32Window.h"

#include <SDL.h>

#include "core/strings/stringTable.h"
#include "shim/win32/win32CursorController.h"
#include "shim/win32/win32WindowManager.h"
#include "shim/win32/win32WindowProc.h"

Win32Window::Win32Window()
{
    mCursorController = new Win32CursorController(this);
}

Win32Window::~Win32Window()
{
    if (mWindowHandle)
        SDL_DestroyWindow(mWindowHandle);
    mWindowHandle = nullptr;
    if (mOwningManager)
        mOwningManager->unlinkWindow(this);
    mTarget = nullptr;
}

void* Win32Window::getNativeHandle(std::int32_t kind) const
{
    return kind == 1 ? mWindowHandle : nullptr;
}

void Win32Window::setVideoMode(const GFXVideoMode& mode)
{
    mVideoMode = mode;
    mModeChanging = true;
    if (mode.fullScreen && !mOffscreen)
    {
        if (mWindowHandle)
        {
            SDL_DisplayMode display{};
            const int index = SDL_GetWindowDisplayIndex(mWindowHandle);
            if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &display) == 0)
            {
                // Only the size changes; depth and refresh stay as the display has them.
                display.w = mode.resolution.x;
                display.h = mode.resolution.y;
                SDL_SetWindowDisplayMode(mWindowHandle, &display);
            }
            SDL_SetWindowFullscreen(mWindowHandle, SDL_WINDOW_FULLSCREEN);
            if (mDisplayed)
                SDL_ShowWindow(mWindowHandle);
        }
        if (mTarget)
            mTarget->resetForWindow();
        mFullscreen = true;
    }
    else
    {
        if (mWindowHandle)
            SDL_SetWindowFullscreen(mWindowHandle, 0);
        if (mTarget)
            mTarget->resetForWindow();
        setClientSizeCentered(mode.resolution);
        if (!mOffscreen && mDisplayed && mWindowHandle)
            SDL_ShowWindow(mWindowHandle);
        mFullscreen = false;
    }
    mModeChanging = false;
    if (mWindowHandle && !mOffscreen)
        SDL_RaiseWindow(mWindowHandle);
}

bool Win32Window::setTitle(const char* title)
{
    if (!mWindowHandle)
        return false;
    SDL_SetWindowTitle(mWindowHandle, title ? title : "");
    return true;
}

const char* Win32Window::getTitle() const
{
    if (!mWindowHandle)
        return nullptr;
    const char* title = SDL_GetWindowTitle(mWindowHandle);
    if (!title || !*title)
        return nullptr;
    // The caption is read into 512 bytes.
    char buffer[512];
    SDL_strlcpy(buffer, title, sizeof(buffer));
    return StringTable::get().insert(buffer);
}

void Win32Window::show()
{
    if (!mOffscreen && mWindowHandle)
        SDL_ShowWindow(mWindowHandle);
}

void Win32Window::hide()
{
    if (!mOffscreen && mWindowHandle)
        SDL_HideWindow(mWindowHandle);
}

Point2I Win32Window::getClientSize() const
{
    int width = 0, height = 0;
    if (mWindowHandle)
        SDL_GetWindowSize(mWindowHandle, &width, &height);
    return Point2I(width, height);
}

RectI Win32Window::getWindowRect() const
{
    int x = 0, y = 0, width = 0, height = 0;
    if (mWindowHandle)
    {
        SDL_GetWindowPosition(mWindowHandle, &x, &y);
        SDL_GetWindowSize(mWindowHandle, &width, &height);
    }
    return RectI(x, y, width, height);
}

bool Win32Window::setClientSizeCentered(const Point2I& size)
{
    if (!mWindowHandle)
        return false;
    const int index = SDL_GetWindowDisplayIndex(mWindowHandle);
    SDL_Rect work{0, 0, size.x, size.y};
    SDL_Rect monitor = work;
    SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &work);
    SDL_GetDisplayBounds(index < 0 ? 0 : index, &monitor);
    int width = size.x, height = size.y;
    int x = work.w / 2 - width / 2;
    int y = work.h / 2 - height / 2;
    x = x > 0 ? x : 0;
    y = y > 0 ? y : 0;
    // A window a little larger than the work area ends at its edge instead.
    if (x + width > work.w && x + width <= monitor.w + 4)
        width = work.w - x;
    if (y + height > work.h && y + height <= monitor.h + 4)
        height = work.h - y;
    SDL_SetWindowSize(mWindowHandle, width, height);
    SDL_SetWindowPosition(mWindowHandle, x, y);
    mVideoMode.resolution.set(width, height);
    if (mTarget)
        mTarget->resetForWindow();
    return true;
}

Point2I Win32Window::clientToScreen(const Point2I& point) const
{
    const RectI rect = getWindowRect();
    return point + rect.point;
}

Point2I Win32Window::screenToClient(const Point2I& point) const
{
    const RectI rect = getWindowRect();
    return point - rect.point;
}

bool Win32Window::hasFocus() const
{
    return mOffscreen || mNativeFocus;
}

void Win32Window::lockMouse(bool lock)
{
    if (mOffscreen)
        return;
    if ((!lock && !mMouseLocked && !mMouseLockRequested) || (lock && mMouseLocked && mMouseLockRequested))
        return;
    if (hasFocus() || !lock)
    {
        if (!lock)
        {
            mMouseLocked = false;
            mMouseLockRequested = false;
            if (mWindowHandle)
                SDL_SetWindowGrab(mWindowHandle, SDL_FALSE);
            setCursorPosition(mSavedCursorPos.x, mSavedCursorPos.y);
            removeQueuedMouseMoves();
            setCursorVisible(true);
            return;
        }
        mMouseLocked = true;
        mSavedCursorPos = getCursorPosition();
        setCursorVisible(false);
        if (mWindowHandle)
            SDL_SetWindowGrab(mWindowHandle, SDL_TRUE);
        removeQueuedMouseMoves();
        const RectI rect = getWindowRect();
        setCursorPosition(rect.point.x + rect.extent.x / 2, rect.point.y + rect.extent.y / 2);
    }
    mMouseLockRequested = lock;
}
