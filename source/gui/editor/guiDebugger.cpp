// The object name check.
#include "gui/editor/guiDebugger.h"

#include <cstdint>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "core/fileSystemFunctions.h"
#include "core/util/path.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "platform/dialogs/platformMessageBox.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// Validates names for objects and implements a source viewer for script debugging. A name passes
// through character, uniqueness and class checks, and a refusal shows a message box. The viewer
// loads a file into a list of lines, one grid row each, and script marks the lines where breaks
// are possible or set and the line being executed. Rendering, searching, hovering and dragging
// share that list and one highlighted character range; clicks and hovering are reported to script.
// Lines count from 1 towards script and rows from 0 inside, so the code converts at that border.
constexpr const char* kInvalidNameTitle = "Invalid Object Name";

/// The longest prefix of UTF-8 text that fits units UTF-16 units with its
/// terminator, cut between whole characters.
String checkNameFitUtf16(const char* text, std::uint32_t units)
{
    std::uint32_t used = 0;
    const char* at = text;
    while (*at)
    {
        const auto lead = static_cast<unsigned char>(*at);
        std::uint32_t bytes = 1;
        if (lead >= 0xF0)
            bytes = 4;
        else if (lead >= 0xE0)
            bytes = 3;
        else if (lead >= 0xC0)
            bytes = 2;
        // Four-byte characters take a surrogate pair in UTF-16. With units 512 there are 511 to
        // fill, so such a character arriving at 510 is left out whole.
        const std::uint32_t need = bytes == 4 ? 2 : 1;
        if (used + need > units - 1)
            break;
        // Counts only the continuation bytes really present. A sequence cut short by the end of
        // the text stops at the terminator instead of stepping over it.
        std::uint32_t taken = 1;
        while (taken < bytes && (static_cast<unsigned char>(at[taken]) & 0xC0) == 0x80)
            ++taken;
        used += need;
        at += taken;
    }
    return String(text, static_cast<std::uint32_t>(at - text));
}

// Always returns false, so that a check can show its message and fail in one return statement.
// Both texts are cut to fit before they reach the box.
bool refuseName(const String& text)
{
    if (PlatformWindowManager* manager = PlatformWindowManager::find())
        if (PlatformWindow* window = manager->getFirstWindow())
            window->setCursorVisible(true);
    const String title = checkNameFitUtf16(kInvalidNameTitle, 512);
    const String body = checkNameFitUtf16(text.c_str(), 1024);
    Platform::showInfoBox(title.c_str(), body.c_str());
    return false;
}

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameRest(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}
} // namespace

// A null or empty name is accepted, meaning an unnamed object. Otherwise the first failed test
// shows its message and ends the check, so the user sees at most one box. Pass the object being
// renamed as exclude, or keeping its current name would count as a clash.
bool checkObjectName(const char* name, SimObject* exclude)
{
    if (!name || !*name)
        return true;
    bool valid = isNameStart(name[0]);
    // The loop ends at the first bad character. "2dMap" fails before it starts, as a digit may not
    // come first.
    for (const char* at = name + 1; valid && *at; ++at)
        valid = isNameRest(*at);
    if (!valid)
        return refuseName(String::format(
            "'%s' is not a valid object name.  Please choose a name that begins with a letter or "
            "underscore and is otherwise comprised exclusively of letters, digits, and/or underscores.",
            name));

    if (SimObject* found = Sim::lookupObject(name); found && found != exclude)
    {
        const char* file = found->getFilename().c_str();
        return refuseName(String::format("Object names must be unique, and there is an existing %s object "
                                         "with the name '%s' (defined in %s).  Please choose another name.",
                                         found->getClassName(), name,
                                         file && *file ? file : "an unknown file"));
    }

    // The comparison ignores case, so "guicontrol" clashes with GuiControl.
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
        if (rep->getClassName() && strcasecmp(rep->getClassName(), name) == 0)
            return refuseName(String::format(
                "'%s' is the name of an existing QuenorScript class.  Please choose another name.", name));
    return true;
}

// ---- DbgFileView ----------------------------------------------------------------------------

namespace
{
constexpr const char* kDbgFileViewDoc =
    "@brief Remnant from ancient script debugger (QNG days?)\n\nPossibly useful for an editor tooltip.\n\n@internal";

// The colon lets a namespaced variable such as $Pref::Video be read as one name.
bool isVariableChar(char c)
{
    return isNameRest(c) || c == ':';
}

/// Case-blind comparison of n bytes.
bool dbgSameNoCase(const char* a, const char* b, std::size_t n)
{
    return strncasecmp(a, b, n) == 0;
}
} // namespace

ConcreteClassRep<DbgFileView> DbgFileView::sClassRep("DbgFileView", "TypeDbgFileView", &GuiArrayCtrl::sClassRep,
                                                     "Gui Editor");
std::int32_t TypeDbgFileViewRef = -1;
SimObjectRefConsoleBaseType<DbgFileView> gTypeDbgFileViewRef(&TypeDbgFileViewRef, "TypeDbgFileViewRef");

const EngineTypeInfo* DbgFileView::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<DbgFileView, _Private::_ConcreteClassBase<DbgFileView>>>
        sType("DbgFileView", &EngineExportScope::root(), kDbgFileViewDoc, GuiArrayCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(DbgFileView);
ENGINE_EXPORT_STATIC_GET_TYPE(DbgFileView);

DbgFileView::DbgFileView()
{
    // One column and no rows; the row count follows the lines once a file is loaded.
    mGridSize = Point2I(1, 0);
}

DbgFileView::~DbgFileView() = default;

// Outside removal this empties only the lines and leaves the grid of the base class as it was, so
// the caller must set the grid size afterwards, as open does.
void DbgFileView::clear()
{
    mLines.clear();
    if (mRemoving)
        Parent::clear();
}

void DbgFileView::onRemove()
{
    // Raised only around the base call, so that a clear() reached from there goes on to the base
    // class.
    mRemoving = true;
    mLines.clear();
    Parent::onRemove();
    mRemoving = false;
}

// Null when there is no profile or it holds no font; the callers test for that before measuring or
// drawing.
GFont* DbgFileView::viewFont() const
{
    return mProfile ? mProfile->mFont.getPointer() : nullptr;
}

bool DbgFileView::onWake()
{
    if (!Parent::onWake())
        return false;
    mHoverVariable = String();
    mDragging = false;
    // Lines loaded while no font was available are measured here. The grid then gets one row per
    // line.
    updateCellSize();
    setGridSize(Point2I(1, static_cast<std::int32_t>(mLines.size())));
    return true;
}

// Stores the text as it will be drawn: a tab becomes three spaces and carriage returns vanish.
// Character positions used for searching, hovering and highlighting therefore count in the stored
// text, not in the file: in "\tx" the x is at 3.
void DbgFileView::appendLine(const char* text, std::size_t length)
{
    ViewLine line;
    line.text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] == '\t')
            line.text += "   ";
        else if (text[i] != '\r')
            line.text += text[i];
    }
    mLines.push_back(std::move(line));
}

void DbgFileView::updateCellSize()
{
    GFont* font = viewFont();
    // Without a font the previous cell size stays in force.
    if (!font)
        return;
    std::int32_t widest = 0;
    for (ViewLine& line : mLines)
        widest = std::max(widest, static_cast<std::int32_t>(font->measureText(
                                      line.text.c_str(), static_cast<std::uint32_t>(line.text.size()))));
    // The width covers the widest line plus the space left of the text, and is at least 1 because
    // localCell divides by it.
    mCellSize = Point2I(std::max(1, kTextOffset + widest), static_cast<std::int32_t>(font->getHeight()) + 2);
    setGridSize(mGridSize);
}

bool DbgFileView::open(const char* path)
{
    if (!path || !*path)
        return false;
    // Interned names can be compared directly. Opening the file already shown succeeds at once and
    // keeps its lines and break marks.
    const InternedString name = StringTable::get().insert(path);
    if (name == mFileName)
        return true;
    void* bytes = nullptr;
    std::uint32_t size = 0;
    // An empty file counts as a failure. The name and lines are replaced only after a successful
    // read, so a failed open leaves the current view intact. The buffer belongs to this method and
    // is freed on both paths.
    if (!Quenor::FS::readFile(Quenor::Path(path), bytes, size) || !bytes || size == 0)
    {
        delete[] static_cast<char*>(bytes);
        Con::printLine("DbgFileView: unable to open file %s.", path);
        return false;
    }
    mFileName = name;
    clear();
    setGridSize(Point2I(1, 0));
    // The text ends at its first zero byte.
    const char* text = static_cast<const char*>(bytes);
    const std::size_t length = strnlen(text, size);
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == '\n')
        {
            appendLine(text + start, i - start);
            start = i + 1;
        }
    // Picks up a last line that has no newline. "a\nb" and "a\nb\n" both give two lines.
    if (start < length)
        appendLine(text + start, length - start);
    delete[] static_cast<char*>(bytes);
    updateCellSize();
    setGridSize(Point2I(1, static_cast<std::int32_t>(mLines.size())));
    return true;
}

void DbgFileView::showLine(std::int32_t line)
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    const std::int32_t h = mCellSize.y;
    const std::int32_t y = getPosition().y;
    const std::int32_t parentHeight = parent->getExtent().y;
    const std::int32_t top = y + h * (line - 1);
    // Scrolls only when the row is not fully inside the parent, so stepping through visible lines
    // does not move the view.
    if (top < 0 || top >= parentHeight - h)
    {
        std::int32_t newY = h * (5 - line);
        newY = std::max(newY, parentHeight - getExtent().y);
        newY = std::min(newY, 0);
        setPosition(Point2I(getPosition().x, newY));
    }
    selectCell(Point2I(0, line - 1));
}

// With selected set, the line becomes the execution line of the current file before it is shown;
// without it the view only scrolls there and the execution mark stays. A negative line with
// selected set removes the mark and does not scroll.
void DbgFileView::setCurrentLine(std::int32_t line, bool selected)
{
    if (selected)
    {
        mExecFileName = mFileName;
        mExecLine = line;
        // A start of -1 makes renderCell highlight the whole row instead of a range.
        mBlockStart = mBlockEnd = -1;
        if (line < 0)
            return;
    }
    showLine(line);
}

String DbgFileView::getCurrentLine() const
{
    return String::format("%s\t%d", mExecFileName ? mExecFileName.c_str() : "", mExecLine);
}

// Drops both marks, so margin clicks have no effect until setBreakPosition names lines again.
void DbgFileView::clearBreakPositions()
{
    for (ViewLine& line : mLines)
        line.canBreak = line.hasBreak = false;
}

void DbgFileView::setBreakPosition(std::uint32_t line)
{
    // Lines count from 1. The parameter is unsigned, so a script's -1 arrives as a huge number and
    // fails the upper bound.
    if (line >= 1 && line <= mLines.size())
        mLines[line - 1].canBreak = true;
}

void DbgFileView::setBreak(std::uint32_t line)
{
    if (line >= 1 && line <= mLines.size())
        mLines[line - 1].hasBreak = true;
}

void DbgFileView::removeBreak(std::uint32_t line)
{
    if (line >= 1 && line <= mLines.size())
        mLines[line - 1].hasBreak = false;
}

// Repeating a search with the same text, in any case, continues after the last match; a different
// text starts at the top. A miss also resets the position, so one more call begins again from the
// first line.
bool DbgFileView::findString(const char* text)
{
    if (!text || !*text)
        return false;
    const std::size_t textLength = strlen(text);
    const bool again = mFindLine >= 0 && textLength == mFindText.size() &&
                       dbgSameNoCase(text, mFindText.c_str(), textLength);
    if (!again)
        mFindLine = -1;
    const std::size_t startLine = again ? static_cast<std::size_t>(mFindLine) : 0;
    mFindText.assign(text, std::min<std::size_t>(textLength, 255));
    const std::size_t L = mFindText.size();
    for (std::size_t index = startLine; index < mLines.size(); ++index)
    {
        const std::string& line = mLines[index].text;
        std::size_t from = 0;
        // Resumes one character after the last match rather than behind it, so overlapping matches
        // are found: "aa" in "aaa" matches at 0, then at 1.
        if (static_cast<std::int32_t>(index) == mFindLine && mBlockStart >= 0)
            from = static_cast<std::size_t>(mBlockStart) + 1;
        // Written as a sum because line.size() - L would wrap around on a line shorter than the
        // search text.
        for (std::size_t at = from; at + L <= line.size(); ++at)
            if (dbgSameNoCase(line.c_str() + at, mFindText.c_str(), L))
            {
                mFindLine = static_cast<std::int32_t>(index);
                showLine(static_cast<std::int32_t>(index) + 1);
                mBlockStart = static_cast<std::int32_t>(at);
                // The end is exclusive: three characters found at 4 are stored as 4 and 7.
                mBlockEnd = static_cast<std::int32_t>(at + L);
                return true;
            }
    }
    mBlockStart = mBlockEnd = mFindLine = -1;
    selectCell(Point2I(-1, -1));
    return false;
}

// Finds the shortest prefix wider than x and returns its last character. With characters 8 wide in
// a long line, x = 20 is passed first by the prefix of 3 (24), which gives index 2. A negative x
// gives 0, and an x beyond the measured prefixes gives -1.
std::int32_t DbgFileView::charIndexAt(const char* text, std::int32_t x) const
{
    GFont* font = viewFont();
    if (!text || !*text || !font)
        return -1;
    // Only the first 511 characters can be pointed at.
    const std::uint32_t n = static_cast<std::uint32_t>(strnlen(text, 511));
    for (std::uint32_t k = 1; k < n; ++k)
        if (static_cast<std::int32_t>(font->measureText(text, k)) > x)
            return static_cast<std::int32_t>(k) - 1;
    return -1;
}

bool DbgFileView::localCell(const Point2I& local, std::int32_t& row) const
{
    // The sign is tested before dividing because integer division rounds towards zero: y = -5
    // would otherwise land in row 0. The row is set even when the result is false.
    row = local.y < 0 || mCellSize.y <= 0 ? -1 : local.y / mCellSize.y;
    if (local.x < 0 || mCellSize.x <= 0)
        return false;
    const std::int32_t column = local.x / mCellSize.x;
    // Both limits are needed, since the grid may still have its old row count after clear() has
    // emptied the lines.
    return column < mGridSize.x && row >= 0 && row < mGridSize.y &&
           row < static_cast<std::int32_t>(mLines.size());
}

bool DbgFileView::viewCell(const Point2I& canvasPoint, Point2I& local, std::int32_t& row) const
{
    local = toLocalCoord(canvasPoint);
    return localCell(local, row);
}

bool DbgFileView::findHoveredVariable()
{
    GuiCanvas* root = getRoot();
    // Without a canvas there is no cursor; the point (-1, -1) lies in no cell, so the search fails
    // and also empties the hovered name.
    if (!root)
        return findVariableAt(Point2I(-1, -1));
    return findVariableAt(toLocalCoord(root->getCursorPosInCanvas()));
}

bool DbgFileView::findVariableAt(const Point2I& local)
{
    std::int32_t row = -1;
    std::int32_t k = -1;
    if (localCell(local, row))
        k = charIndexAt(mLines[row].text.c_str(), local.x - kTextOffset);
    if (k >= 0)
    {
        const std::string& text = mLines[row].text;
        // Walks back from the pointed character to the sign that starts a variable, then forward
        // to its end. In "x = %obj.pos", pointing at b reaches the % at 4 and ends before the dot
        // at 8, giving "%obj". Pointing at the p of pos meets the dot first and finds nothing.
        for (std::int32_t at = k; at >= 0; --at)
        {
            const char c = text[at];
            if (c == '$' || c == '%')
            {
                std::size_t end = static_cast<std::size_t>(at) + 1;
                while (end < text.size() && isVariableChar(text[end]))
                    ++end;
                mHoverStart = at;
                mHoverEnd = static_cast<std::int32_t>(end);
                mHoverVariable = String(text.c_str() + at, static_cast<std::uint32_t>(end - at));
                return true;
            }
            if (!isVariableChar(c))
                break;
        }
    }
    mHoverVariable = String();
    return false;
}

void DbgFileView::beforeRender()
{
    invalidate();
    // Copied first, because the search below overwrites the name it has to be compared with.
    const String before = mHoverVariable;
    const bool found = findHoveredVariable();
    const char* watch = nullptr;
    // Three outcomes: an empty text when nothing is hovered or no line is being executed, the name
    // when it differs from the previous one, and null, meaning no call, while the same variable
    // stays under the cursor.
    if (!found || mExecLine < 0)
        watch = "";
    else if (strcasecmp(before.c_str(), mHoverVariable.c_str()) != 0)
        watch = mHoverVariable.c_str();
    if (watch)
    {
        // The script may change the hovered name while it runs, so the call gets a copy of its
        // own.
        const String argument(watch);
        const char* argv[2] = {"DbgSetCursorWatch", argument.c_str()};
        Con::executeFunctionTexts(2, argv);
    }
}

void DbgFileView::raiseLineCallback(const char* name, const char* argument)
{
    // Copied because the callback can change the viewer's state while the argument is still in
    // use.
    const String copy(argument);
    const char* argv[3] = {name, "", copy.c_str()};
    Con::executeTexts(this, 3, argv);
}

// Null when no row is selected, as after a failed search. The pointer refers into mLines and is
// invalid once that list changes.
DbgFileView::ViewLine* DbgFileView::selectedLine()
{
    const std::int32_t row = mSelectedCell.y;
    return row >= 0 && row < static_cast<std::int32_t>(mLines.size()) ? &mLines[row] : nullptr;
}

void DbgFileView::onMouseDown(const GuiInputEvent& event)
{
    if (!mActive)
        return;
    Point2I local;
    std::int32_t row = -1;
    if (!viewCell(event.mousePoint, local, row))
        return;
    // A press in the margin concerns breakpoints only and leaves the highlighted range alone.
    if (local.x <= kMarginWidth)
    {
        const ViewLine& line = mLines[row];
        if (!line.canBreak)
            return;
        const String number = String::format("%d", row + 1);
        // The mark itself does not change here; script gets the line number, counted from 1, and
        // the mark follows when setBreak or removeBreak is called.
        raiseLineCallback(line.hasBreak ? "onRemoveBreakPoint" : "onSetBreakPoint", number.c_str());
        return;
    }
    mBlockStart = mBlockEnd = -1;
    // A double click uses the variable that the hover search in beforeRender last found, not one
    // looked up at the click.
    if (event.mouseClickCount >= 2 && !mHoverVariable.isEmpty())
    {
        const String watch = mHoverVariable;
        raiseLineCallback("onSetWatch", watch.c_str());
        // Highlights the variable after the callback, using the bounds stored with the hovered
        // name.
        mBlockStart = mHoverStart;
        mBlockEnd = mHoverEnd;
        return;
    }
    if (ViewLine* line = selectedLine())
    {
        const std::int32_t k = charIndexAt(line->text.c_str(), local.x - kTextOffset);
        if (k >= 0)
        {
            // Holds the mouse so that the drag continues outside the control; onMouseUp releases
            // it.
            lockMouse();
            setFirstResponder();
            mDragging = true;
            mDragStartChar = k;
        }
    }
}

void DbgFileView::onMouseDragged(const GuiInputEvent& event)
{
    if (!mDragging)
        return;
    ViewLine* line = selectedLine();
    if (!line)
        return;
    const Point2I local = toLocalCoord(event.mousePoint);
    const std::int32_t k = charIndexAt(line->text.c_str(), local.x - kTextOffset);
    // The range has an exclusive end and includes the character where the drag began in both
    // directions: from 5 back to 2 gives 2 to 6, from 5 on to 8 gives 5 to 9.
    if (k >= 0 && k < mDragStartChar)
    {
        mBlockStart = k;
        mBlockEnd = mDragStartChar + 1;
    }
    else if (k >= 0)
    {
        mBlockStart = mDragStartChar;
        mBlockEnd = k + 1;
    }
    else
    {
        mBlockStart = mDragStartChar;
        // Past the measured text the range runs to one beyond the length. renderCell accepts that
        // value and limits it again when measuring.
        mBlockEnd = static_cast<std::int32_t>(line->text.size()) + 1;
    }
}

void DbgFileView::onMouseUp(const GuiInputEvent&)
{
    unlockMouse();
    mDragging = false;
}

void DbgFileView::renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool)
{
    GFXDrawHelper* draw = guiDrawHelper();
    GFont* font = viewFont();
    if (!draw || !font || !mProfile || cell.y < 0 || cell.y >= static_cast<std::int32_t>(mLines.size()))
        return;
    const ViewLine& line = mLines[cell.y];
    const ColorI& normal = mProfile->mFontColors[0];
    const ColorI& highlight = mProfile->mFontColors[1];
    if (line.hasBreak)
    {
        draw->setModulationColor(highlight);
        draw->drawTextN(font, Point2I(offset.x + 4, offset.y), "#", 1);
    }
    else if (line.canBreak)
    {
        draw->setModulationColor(normal);
        draw->drawTextN(font, Point2I(offset.x + 4, offset.y), "-", 1);
    }
    // The name test keeps the arrow away when no file is open, as two unset names would compare
    // equal. The row is counted from 0 and the execution line from 1.
    if (mExecFileName == mFileName && mFileName && cell.y + 1 == mExecLine)
    {
        draw->setModulationColor(highlight);
        draw->drawTextN(font, Point2I(offset.x + kMarginWidth, offset.y), "=>", 2);
    }
    const std::int32_t tx = offset.x + kTextOffset;
    if (selected)
    {
        const std::int32_t length = static_cast<std::int32_t>(line.text.size());
        auto widthOf = [&](std::int32_t k)
        {
            // Limits k to the text, so the end value of length + 1 left by a drag measures the
            // full line.
            if (k <= 0)
                return 0;
            return static_cast<std::int32_t>(
                font->measureText(line.text.c_str(), static_cast<std::uint32_t>(std::min(k, length))));
        };
        // Either the whole row or a valid range is filled. The upper bound skips a range that does
        // not fit this line, such as one left from a longer line. The fill comes before the text,
        // which would otherwise be covered.
        if (mBlockStart == -1)
            draw->fillRect(Point2I(tx - 2, offset.y - 3),
                           Point2I(tx + 1 + mCellSize.x, offset.y + mCellSize.y + 2), mProfile->mFillColorHL);
        else if (mBlockStart >= 0 && mBlockStart < mBlockEnd && mBlockEnd <= length + 1)
            draw->fillRect(Point2I(tx + widthOf(mBlockStart), offset.y - 3),
                           Point2I(tx + widthOf(mBlockEnd) + 1, offset.y + mCellSize.y + 2),
                           mProfile->mFillColorHL);
    }
    // Set again because the markers above may have left another colour active.
    draw->setModulationColor(line.hasBreak ? highlight : normal);
    draw->drawTextN(font, Point2I(tx, offset.y), line.text.c_str(), static_cast<std::uint32_t>(line.text.size()));
}

// ---- Script methods -------------------------------------------------------------------------

namespace
{
// Null for an object of another class; the methods below then do nothing, or return false or an
// empty text.
DbgFileView* dbgFileViewSelf(SimObject* object)
{
    return dynamic_cast<DbgFileView*>(object);
}

const ConsoleFunctionHeader kDbgSetCurrentLineHeader{"void", "(S32 line, bool selected)", ""};
const ConsoleFunctionHeader kDbgGetCurrentLineHeader{"const char*", "()", ""};
const ConsoleFunctionHeader kDbgOpenHeader{"bool", "(const char * filename)", ""};
const ConsoleFunctionHeader kDbgClearBreakPositionsHeader{"void", "()", ""};
const ConsoleFunctionHeader kDbgSetBreakPositionHeader{"void", "(U32 line)", ""};
const ConsoleFunctionHeader kDbgSetBreakHeader{"void", "(U32 line)", ""};
const ConsoleFunctionHeader kDbgRemoveBreakHeader{"void", "(U32 line)", ""};
const ConsoleFunctionHeader kDbgFindStringHeader{"bool", "(const char * findThis)", ""};
} // namespace

// The limits of 4 include the two leading slots, so script passes two arguments, starting at
// argv[2].
ConsoleMethod(DbgFileView, setCurrentLine, void, 4, 4, "(int line, bool selected)Set the current highlighted line.",
              false, &kDbgSetCurrentLineHeader)
{
    if (DbgFileView* self = dbgFileViewSelf(object))
        self->setCurrentLine(static_cast<std::int32_t>(argv[2].getInt()), EngineAPI::textToBool(argv[3].getText()));
}

ConsoleMethod(DbgFileView, getCurrentLine, const char*, 0, 0,
              "()Get the currently executing file and line, if any.\n\n@returns A string containing the file, a "
              "tab, and then the line number. Use getField() with this.",
              false, &kDbgGetCurrentLineHeader)
{
    DbgFileView* self = dbgFileViewSelf(object);
    // The String is a temporary that dies with this statement, so its text is copied to scratch
    // memory before it is returned.
    return self ? Con::copyToScratchText(self->getCurrentLine().c_str()) : "";
}

ConsoleMethod(DbgFileView, open, bool, 3, 3,
              "(string filename)Open a file for viewing.\n\n@note This loads the file from the local system.", false,
              &kDbgOpenHeader)
{
    DbgFileView* self = dbgFileViewSelf(object);
    return self && self->open(argv[2].getText());
}

ConsoleMethod(DbgFileView, clearBreakPositions, void, 0, 0, "()Clear all break points in the current file.", false,
              &kDbgClearBreakPositionsHeader)
{
    if (DbgFileView* self = dbgFileViewSelf(object))
        self->clearBreakPositions();
}

// Marks the line as one where a break is possible, shown as "-" and clickable in the margin. The
// break itself is set with setBreak and shown as "#".
ConsoleMethod(DbgFileView, setBreakPosition, void, 3, 3, "(int line)Set a breakpoint at the specified line.", false,
              &kDbgSetBreakPositionHeader)
{
    if (DbgFileView* self = dbgFileViewSelf(object))
        self->setBreakPosition(argv[2].getInt());
}

ConsoleMethod(DbgFileView, setBreak, void, 3, 3, "(int line)Set a breakpoint at the specified line.", false,
              &kDbgSetBreakHeader)
{
    if (DbgFileView* self = dbgFileViewSelf(object))
        self->setBreak(argv[2].getInt());
}

// The line stays marked as a possible break position, so its "-" shows again and another click can
// ask for the break.
ConsoleMethod(DbgFileView, removeBreak, void, 3, 3, "(int line)Remove a breakpoint from the specified line.", false,
              &kDbgRemoveBreakHeader)
{
    if (DbgFileView* self = dbgFileViewSelf(object))
        self->removeBreak(argv[2].getInt());
}

// Calling it again with the same text moves on to the next match; false means there was none from
// that position to the end of the file.
ConsoleMethod(DbgFileView, findString, bool, 3, 3,
              "(string findThis)Find the specified string in the currently viewed file and scroll it into view.",
              false, &kDbgFindStringHeader)
{
    DbgFileView* self = dbgFileViewSelf(object);
    return self && self->findString(argv[2].getText());
}
