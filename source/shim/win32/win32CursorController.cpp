#include "shim/win32/win32CursorController.h"

#include <SDL.h>

#include "console/console.h"
#include "windowManager/platformWindow.h"

namespace
{
// Standard shapes in the order of PlatformCursorController's enumeration.
constexpr SDL_SystemCursor kSystemCursors[] = {
    SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_CROSSHAIR,
    SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZEALL,
    SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE,
    SDL_SYSTEM_CURSOR_HAND,
};
constexpr std::uint32_t kStandardShapes = sizeof(kSystemCursors) / sizeof(kSystemCursors[0]);
} // namespace

Win32CursorController::Win32CursorController(PlatformWindow* owner) : PlatformCursorController(owner)
{
    setCursorShape(curArrow);
}

Win32CursorController::~Win32CursorController()
{
    if (mCursor)
        SDL_FreeCursor(mCursor);
}

void Win32CursorController::setCursorPosition(std::int32_t x, std::int32_t y)
{
    mPosition.set(x, y);
    SDL_WarpMouseGlobal(x, y);
}

Point2I Win32CursorController::getCursorPosition()
{
    return mPosition;
}

void Win32CursorController::setCursorVisible(bool visible)
{
    mShowCount += visible ? 1 : -1;
    SDL_ShowCursor(mShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

bool Win32CursorController::isCursorVisible()
{
    return mShowCount >= 0;
}

void Win32CursorController::setCursorShape(std::uint32_t shape)
{
    if (shape >= kStandardShapes)
    {
        Con::warnLine("No resource found for cursor id %d", int(shape));
        return;
    }
    SDL_Cursor* cursor = SDL_CreateSystemCursor(kSystemCursors[shape]);
    if (!cursor)
        return;
    SDL_SetCursor(cursor);
    if (mCursor)
        SDL_FreeCursor(mCursor);
    mCursor = cursor;
}

void Win32CursorController::refreshCursor()
{
    if (mCursor)
        SDL_SetCursor(mCursor);
}

bool Win32CursorController::setCursorShapeFromFile(const char* path)
{
    SDL_Surface* image = SDL_LoadBMP(path);
    if (!image)
    {
        Con::warnLine("Win32CursorController::setCursorShapeFromFile - cannot load %s: %s", path,
                      SDL_GetError());
        return false;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, image->w / 2, image->h / 2);
    SDL_FreeSurface(image);
    if (!cursor)
        return false;
    SDL_SetCursor(cursor);
    if (mCursor)
        SDL_FreeCursor(mCursor);
    mCursor = cursor;
    return true;
}
