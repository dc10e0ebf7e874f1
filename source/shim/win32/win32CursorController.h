// The cursor of a window over SDL's mouse: position, a show count like the
// system's, and the shape stack of standard and loaded cursors.
#pragma once

#include <cstdint>
#include <vector>

#include "windowManager/platformCursorController.h"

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

    /// Loads a cursor file (".cur"/".ani"-style images are not read; a
    /// BMP with its hot spot at the centre is) and makes it the shape; false
    /// with a warning when the file is unusable.
    bool setCursorShapeFromFile(const char* path);

private:
    // Screen position the engine last put the cursor at; the offscreen
    // driver has no pointer to ask.
    Point2I mPosition;
    int mShowCount = 0;
    SDL_Cursor* mCursor = nullptr;
};
