#include "windowmanager/platformCursorController.h"

void PlatformCursorController::applyEntry(const CursorEntry& entry, bool reload)
{
    if (entry.kind == CursorEntry::StandardShape)
        setCursorShape(entry.shapeId);
    else if (entry.kind == CursorEntry::CursorFile)
        setCursorFromFile(entry.fileName.c_str(), reload);
}

void PlatformCursorController::pushCursorFile(const char* fileName)
{
    CursorEntry entry;
    entry.kind = CursorEntry::CursorFile;
    entry.fileName = String(fileName ? fileName : "");
    mCursors.push_back(entry);
    setCursorFromFile(entry.fileName.c_str(), true);
}

void PlatformCursorController::pushCursorShape(std::uint32_t shapeId)
{
    CursorEntry entry;
    entry.shapeId = shapeId;
    mCursors.push_back(entry);
    setCursorShape(shapeId);
}

void PlatformCursorController::popCursor()
{
    if (mCursors.size() < 2)
        return;
    mCursors.pop_back();
    applyEntry(mCursors.last(), true);
}

void PlatformCursorController::refreshCursor()
{
    if (!mCursors.empty())
        applyEntry(mCursors.last(), false);
}
