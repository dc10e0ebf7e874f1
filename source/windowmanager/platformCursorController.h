// The cursor of one window: its position, visibility and a stack of cursor
// choices, so that a caller can push a cursor and later return to the one
// before it.
//
// Contract: the stack never empties; its bottom entry, pushed by the
// concrete controller's constructor, is never popped. The top entry is the
// current cursor. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "math/mPoint2.h"

class PlatformWindow;

/// One choice of the cursor stack.
struct CursorEntry
{
    enum Kind : std::uint32_t
    {
        StandardShape = 0,
        CursorFile = 1,
    };
    std::uint32_t kind = StandardShape;
    std::uint32_t shapeId = 0;
    String fileName;
};

class PlatformCursorController
{
public:
    /// Standard cursor shapes.
    enum
    {
        curArrow = 0,
        curWait,
        curPlus,
        curResizeVert,
        curResizeHorz,
        curResizeAll,
        curIBeam,
        curResizeNESW,
        curResizeNWSE,
        curHand,
    };

    explicit PlatformCursorController(PlatformWindow* owner) : mOwner(owner) {}
    virtual ~PlatformCursorController() = default;

    /// Moves the cursor to screen coordinates; true on success.
    virtual bool setCursorPosition(std::int32_t x, std::int32_t y) = 0;
    virtual Point2I getCursorPosition() = 0;
    /// Shown raises the show count once; hidden lowers it until negative.
    virtual void setCursorVisible(bool visible) = 0;
    virtual bool isCursorVisible() = 0;
    /// Makes the cursor of the file current, loading it again when reload
    /// is set or nothing was loaded yet.
    virtual void setCursorFromFile(const char* fileName, bool reload) = 0;
    /// A standard shape, else a custom cursor of that id; else a warning and
    /// the cursor stays.
    virtual void setCursorShape(std::uint32_t shapeId) = 0;

    void applyEntry(const CursorEntry& entry, bool reload);
    void pushCursorFile(const char* fileName);
    void pushCursorShape(std::uint32_t shapeId);
    /// Drops the top entry and applies the one below; never pops the bottom.
    void popCursor();
    /// Applies the top entry again without reloading its file.
    void refreshCursor();
    std::uint32_t getCursorStackSize() const { return mCursors.size(); }
    const CursorEntry& getTopCursor() const { return mCursors.last(); }

    virtual std::int32_t getDoubleClickTime() = 0;
    virtual std::int32_t getDoubleClickWidth() = 0;
    virtual std::int32_t getDoubleClickHeight() = 0;

    /// Loads a cursor file as the custom cursor id; false when the id is
    /// taken or the file is unusable.
    virtual bool addCustomCursor(const char* fileName, std::uint32_t shapeId) = 0;
    virtual bool hasCustomCursor(std::uint32_t shapeId) const = 0;

protected:
    Vector<CursorEntry> mCursors;
    PlatformWindow* mOwner;
};
