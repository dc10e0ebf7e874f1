#include "shim/win32/win32CursorController.h"

#include <SDL.h>

#include "console/console.h"
#include "core/fileSystemFunctions.h"
#include "windowmanager/cursorFile.h"
#include "windowmanager/platformWindow.h"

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
    for (const Custom& custom : mCustom)
        SDL_FreeCursor(custom.cursor);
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
        for (const Custom& custom : mCustom)
            if (custom.id == shape)
            {
                SDL_SetCursor(custom.cursor);
                return;
            }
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

bool Win32CursorController::addCustomCursor(const char* path, std::uint32_t id)
{
    for (const Custom& custom : mCustom)
        if (custom.id == id)
            return false;
    void* bytes = nullptr;
    std::uint32_t size = 0;
    CursorImage image;
    std::string error;
    const bool read = path && Quenor::FS::readFile(Quenor::Path(path), bytes, size) && bytes &&
                      readCursorFile(static_cast<const std::uint8_t*>(bytes), size, &image, &error);
    delete[] static_cast<char*>(bytes);
    SDL_Cursor* cursor = nullptr;
    if (read)
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface)
        {
            cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
            SDL_FreeSurface(surface);
        }
    }
    if (!cursor)
    {
        Con::warnLine("Failed to load platform cursor: %s %d", path ? path : "", int(id));
        return false;
    }
    mCustom.push_back({cursor, id});
    return true;
}
