// The script debugger's pieces on the GUI side, and the name check editors
// run before they rename an object.
//
// Contract: main thread only.
#pragma once

class SimObject;

/// True when name may be given to exclude (or to a new object when exclude
/// is null): empty or null, made of letters, digits and underscores not
/// starting with a digit, held by no other object and by no class. On false
/// the user has already been told why in an information box. Changes nothing.
bool checkObjectName(const char* name, SimObject* exclude);

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "gui/core/guiArrayCtrl.h"

class GFont;

/// DbgFileView: one script source file, one row a line, for a debugger whose
/// logic lives in script. It shows which lines take a breakpoint and which
/// have one, an arrow at the execution line, reports margin presses, the
/// variable under the mouse ("DbgSetCursorWatch") and double-clicked
/// variables ("onSetWatch"), selects characters by dragging and finds text.
/// The marks are set by script; the view never changes them itself.
class DbgFileView : public GuiArrayCtrl
{
    using Parent = GuiArrayCtrl;

public:
    static ConcreteClassRep<DbgFileView> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { Parent::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// The text area starts this far right of the cell.
    static constexpr std::int32_t kTextOffset = 44;
    /// Presses up to this x (inclusive) are in the margin.
    static constexpr std::int32_t kMarginWidth = 12;

    DbgFileView();
    ~DbgFileView() override;

    /// Empties the line list; child controls stay, but go with the view
    /// when it leaves the simulation.
    void clear() override;
    void onRemove() override;
    bool onWake() override;
    void beforeRender() override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override;

    /// False for an empty path or a file that cannot be read (the view then
    /// keeps what it had); true without reading for the file already open.
    bool open(const char* path);
    void setCurrentLine(std::int32_t line, bool selected);
    /// "file\tline" of the execution line; "\t-1" before there is one.
    String getCurrentLine() const;
    void clearBreakPositions();
    void setBreakPosition(std::uint32_t line);
    void setBreak(std::uint32_t line);
    void removeBreak(std::uint32_t line);
    /// Steps through the matches of text, ignoring case; false after the
    /// last, and the next call starts again at the top.
    bool findString(const char* text);

    std::uint32_t getLineCount() const { return static_cast<std::uint32_t>(mLines.size()); }
    const std::string& getLineText(std::uint32_t index) const { return mLines[index].text; }
    bool lineCanBreak(std::uint32_t index) const { return mLines[index].canBreak; }
    bool lineHasBreak(std::uint32_t index) const { return mLines[index].hasBreak; }
    std::int32_t getBlockStart() const { return mBlockStart; }
    std::int32_t getBlockEnd() const { return mBlockEnd; }
    const String& getHoverVariable() const { return mHoverVariable; }
    /// The variable under the canvas cursor, into the hover state.
    bool findHoveredVariable();
    /// The same for a point relative to the view.
    bool findVariableAt(const Point2I& local);
    /// The character of text under pixel x from its start; -1 over the last
    /// character, past the text, or past its 511th character.
    std::int32_t charIndexAt(const char* text, std::int32_t x) const;

private:
    struct ViewLine
    {
        bool canBreak = false;
        bool hasBreak = false;
        std::string text;
    };

    void appendLine(const char* text, std::size_t length);
    void updateCellSize();
    void showLine(std::int32_t line);
    GFont* viewFont() const;
    /// The point relative to this view, -1 row above it; false outside the grid.
    bool viewCell(const Point2I& canvasPoint, Point2I& local, std::int32_t& row) const;
    bool localCell(const Point2I& local, std::int32_t& row) const;
    ViewLine* selectedLine();
    void raiseLineCallback(const char* name, const char* argument);

    std::vector<ViewLine> mLines;
    InternedString mFileName;
    InternedString mExecFileName;
    std::int32_t mExecLine = -1;
    bool mDragging = false;
    std::int32_t mDragStartChar = 0;
    std::int32_t mBlockStart = -1;
    std::int32_t mBlockEnd = -1;
    String mHoverVariable;
    std::int32_t mHoverStart = 0;
    std::int32_t mHoverEnd = 0;
    std::string mFindText;
    std::int32_t mFindLine = -1;
    bool mRemoving = false;
};
