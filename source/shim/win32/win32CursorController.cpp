/*
 * Drives SDL's mouse cursor for one window: where it is, whether it shows and which picture it
 * has. Pictures come from standard shapes made on first use, from custom cursors read from files,
 * and from one file cursor shared by all controllers. setCursorShape tries the standard ids and
 * then the custom ones, so addCustomCursor must have run before its id can be chosen. A successful
 * choice is noted in mApplied and mAppliedCustom.
 */
#include "shim/win32/win32CursorController.h"

#include <cstdlib>

#include "console/console.h"
#include "core/fileSystemFunctions.h"
#include "shim/sdlHeaders.h"
#include "windowmanager/cursorFile.h"
#include "windowmanager/platformWindow.h"

namespace
{
// Standard shapes by id: arrow, wait, cross, west-east, north-south, move,
// text beam, the two diagonals and the hand.
constexpr SDL_SystemCursor kSystemCursors[] = {
    SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_CROSSHAIR,
    SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEALL,
    SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE,
    SDL_SYSTEM_CURSOR_HAND,
};
// The header's mStandard has ten slots indexed by the same ids, so a shape added to the table
// needs a slot there too.
constexpr std::uint32_t kStandardShapes = sizeof(kSystemCursors) / sizeof(kSystemCursors[0]);

// A cursor read from a file. A display without cursors of its own (the
// offscreen driver) still takes a valid file, as a cursor that changes
// nothing on the screen.
struct LoadedCursor
{
    // Success is told by this flag, not by the pointer: {true, nullptr} is a good file on a
    // display that made no cursor, so the pointer needs its own test before SDL gets it.
    bool valid = false;
    SDL_Cursor* cursor = nullptr;
};

// The last cursor loaded by file name, shared by every window.
LoadedCursor gFileCursor;
std::uint32_t gFileCursorLoads = 0;
// -1 means not asked yet. The first getter call fills the value for the whole program, so a hint
// changed later has no effect.
std::int32_t gDoubleClickTime = -1;
std::int32_t gDoubleClickWidth = -1;
std::int32_t gDoubleClickHeight = -1;

// A cursor file of the game's file system.
LoadedCursor loadCursorFile(const char* path)
{
    if (!path || !*path)
        return {};
    void* bytes = nullptr;
    std::uint32_t size = 0;
    CursorImage image;
    std::string error;
    const bool read = Quenor::FS::readFile(Quenor::Path(path), bytes, size) && bytes &&
                      readCursorFile(static_cast<const std::uint8_t*>(bytes), size, &image, &error);
    delete[] static_cast<char*>(bytes);
    if (!read)
        return {};
    LoadedCursor loaded{true, nullptr};
    // The surface borrows the pixels of image instead of copying them, so it has to be freed
    // before image goes out of scope. The cursor made from it stands on its own.
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32))
    {
        loaded.cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
        SDL_FreeSurface(surface);
    }
    return loaded;
}

// An SDL hint as a positive number, else the fallback.
std::int32_t hintNumber(const char* name, std::int32_t fallback)
{
    const char* text = SDL_GetHint(name);
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    // Text that is no number gives 0 and so the fallback. The upper bound keeps the cast, and the
    // doubling done by the width and height getters, within 32 bits.
    return value > 0 && value < 100000 ? std::int32_t(value) : fallback;
}
} // namespace

Win32CursorController::Win32CursorController(PlatformWindow* owner) : PlatformCursorController(owner)
{
    pushCursorShape(curArrow);
}

Win32CursorController::~Win32CursorController()
{
    // Standard and custom cursors belong to this controller. The file cursor is left alone because
    // other windows may be showing it; releaseSharedCursors frees that one.
    for (SDL_Cursor* cursor : mStandard)
        if (cursor)
            SDL_FreeCursor(cursor);
    for (const Custom& custom : mCustom)
        if (custom.cursor)
            SDL_FreeCursor(custom.cursor);
}

bool Win32CursorController::setCursorPosition(std::int32_t x, std::int32_t y)
{
    mPosition.set(x, y);
    return SDL_WarpMouseGlobal(x, y) == 0;
}

Point2I Win32CursorController::getCursorPosition()
{
    // While the pointer is over one of the program's windows the display
    // knows where it is, moved or not; elsewhere the last noted position.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* focus = SDL_GetMouseFocus())
        {
            // SDL gives the pointer relative to the window, so the window's position is added: a
            // window at (100, 50) with the pointer at (20, 30) in it answers (120, 80).
            int x = 0, y = 0, left = 0, top = 0;
            SDL_GetMouseState(&x, &y);
            SDL_GetWindowPosition(focus, &left, &top);
            mPosition.set(left + x, top + y);
        }
    return mPosition;
}

void Win32CursorController::setCursorVisible(bool visible)
{
    // Showing adds one, but a single hide drops the count to -1 however high it was. After two
    // shows the count is 2, one hide makes it -1, and one more show brings the cursor back at 0.
    if (visible)
        ++mShowCount;
    else
        while (mShowCount >= 0)
            --mShowCount;
    SDL_ShowCursor(mShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

bool Win32CursorController::isCursorVisible()
{
    return mShowCount >= 0;
}

void Win32CursorController::setCursorFromFile(const char* fileName, bool reload)
{
    // Once a valid cursor is held, fileName is not looked at unless reload is set. After a failed
    // load the next call tries again, and each try counts as a load.
    if (!gFileCursor.valid || reload)
    {
        releaseSharedCursors();
        gFileCursor = loadCursorFile(fileName);
        ++gFileCursorLoads;
    }
    if (!gFileCursor.valid)
        return;
    if (gFileCursor.cursor)
        SDL_SetCursor(gFileCursor.cursor);
    mApplied.kind = CursorEntry::CursorFile;
    mApplied.shapeId = 0;
    mAppliedCustom = false;
}

void Win32CursorController::setCursorShape(std::uint32_t shapeId)
{
    if (shapeId < kStandardShapes)
    {
        // Made on first use and kept until the destructor. If SDL makes none, the shape is still
        // noted as applied and the next call tries again.
        if (!mStandard[shapeId])
            mStandard[shapeId] = SDL_CreateSystemCursor(kSystemCursors[shapeId]);
        if (mStandard[shapeId])
            SDL_SetCursor(mStandard[shapeId]);
        mApplied.kind = CursorEntry::StandardShape;
        mApplied.shapeId = shapeId;
        mAppliedCustom = false;
        return;
    }
    for (const Custom& custom : mCustom)
        if (custom.id == shapeId)
        {
            if (custom.cursor)
                SDL_SetCursor(custom.cursor);
            mApplied.kind = CursorEntry::StandardShape;
            mApplied.shapeId = shapeId;
            mAppliedCustom = true;
            return;
        }
    Con::warnLine("No resource found for cursor id %d", int(shapeId));
}

std::int32_t Win32CursorController::getDoubleClickTime()
{
    if (gDoubleClickTime < 0)
        gDoubleClickTime = hintNumber(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, 500);
    return gDoubleClickTime;
}

std::int32_t Win32CursorController::getDoubleClickWidth()
{
    if (gDoubleClickWidth < 0)
        gDoubleClickWidth = hintNumber(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, 2) * 2;
    return gDoubleClickWidth;
}

std::int32_t Win32CursorController::getDoubleClickHeight()
{
    if (gDoubleClickHeight < 0)
        gDoubleClickHeight = hintNumber(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, 2) * 2;
    return gDoubleClickHeight;
}

bool Win32CursorController::addCustomCursor(const char* fileName, std::uint32_t shapeId)
{
    if (hasCustomCursor(shapeId))
        return false;
    const LoadedCursor loaded = loadCursorFile(fileName);
    if (!loaded.valid)
    {
        Con::warnLine("Failed to load platform cursor: %s %d", fileName ? fileName : "", int(shapeId));
        return false;
    }
    // From here mCustom owns the cursor. A null one is stored too, so the id counts as known on a
    // display without cursors.
    mCustom.push_back({loaded.cursor, shapeId});
    return true;
}

bool Win32CursorController::hasCustomCursor(std::uint32_t shapeId) const
{
    for (const Custom& custom : mCustom)
        if (custom.id == shapeId)
            return true;
    return false;
}

std::uint32_t Win32CursorController::getFileCursorLoadCount()
{
    return gFileCursorLoads;
}

void Win32CursorController::releaseSharedCursors()
{
    if (gFileCursor.cursor)
        SDL_FreeCursor(gFileCursor.cursor);
    gFileCursor = LoadedCursor();
}
