// The cursor of a window over SDL's mouse: position, a show count like the
// system's, and the shape stack of standard and loaded cursors.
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

    void setCursorPosition(std::int32_t x, std::int32_t y) override;
    Point2I getCursorPosition() override;
    void setCursorVisible(bool visible) override;
    bool isCursorVisible() override;
    void setCursorShape(std::uint32_t shape) override;
    void refreshCursor() override;

    /// Loads a cursor file of the game's file system as the custom cursor
    /// id; false when the id is taken or the file is unusable ("Failed to
    /// load platform cursor: %s %d").
    bool addCustomCursor(const char* path, std::uint32_t id);

private:
    // Screen position the engine last put the cursor at; the offscreen
    // driver has no pointer to ask.
    Point2I mPosition;
    int mShowCount = 0;
    SDL_Cursor* mCursor = nullptr;
    struct Custom
    {
        SDL_Cursor* cursor;
        std::uint32_t id;
    };
    std::vector<Custom> mCustom;
};
