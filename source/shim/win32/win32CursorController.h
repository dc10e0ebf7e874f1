// The cursor of a window over SDL's mouse: position, a show count like the
// system's, standard shapes, and cursors loaded from cursor files.
#pragma once

#include <cstdint>
#include <vector>

#include "windowmanager/platformCursorController.h"

struct SDL_Cursor;

class Win32CursorController : public PlatformCursorController
{
public:
    explicit Win32CursorController(PlatformWindow* owner);
    ~Win32CursorController() override;

    bool setCursorPosition(std::int32_t x, std::int32_t y) override;
    Point2I getCursorPosition() override;
    void setCursorVisible(bool visible) override;
    bool isCursorVisible() override;
    void setCursorFromFile(const char* fileName, bool reload) override;
    void setCursorShape(std::uint32_t shapeId) override;

    std::int32_t getDoubleClickTime() override;
    std::int32_t getDoubleClickWidth() override;
    std::int32_t getDoubleClickHeight() override;

    /// "Failed to load platform cursor: %s %d" when the file is unusable.
    bool addCustomCursor(const char* fileName, std::uint32_t shapeId) override;
    bool hasCustomCursor(std::uint32_t shapeId) const override;

    /// The cursor last made current: its kind and shape id, and whether the
    /// shape was a custom cursor.
    CursorEntry getAppliedCursor() const { return mApplied; }
    bool isAppliedCursorCustom() const { return mAppliedCustom; }

    /// How many times a cursor file was read (the file cursor is shared by
    /// every window and read again only when asked to).
    static std::uint32_t getFileCursorLoadCount();
    /// Frees the cursor shared by every window; the window manager's end.
    static void releaseSharedCursors();

    /// The pointer moved to this screen point over one of the windows (their
    /// motion events tell), so getCursorPosition answers where it is.
    void notePointerAt(const Point2I& screen) { mPosition = screen; }

private:
    // Screen position the pointer last moved to or the engine last put it
    // at; the offscreen driver has no pointer to ask.
    Point2I mPosition;
    int mShowCount = 0;
    SDL_Cursor* mStandard[10] = {};
    struct Custom
    {
        SDL_Cursor* cursor;
        std::uint32_t id;
    };
    std::vector<Custom> mCustom;
    CursorEntry mApplied;
    bool mAppliedCustom = false;
};
