// The text edit's keyboard: the key table, typing with its filters and
// limits, deletion, moves by character and word, selection by keys, the
// clipboard, the one-level undo, Return and the history.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "core/strings/unicode.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "platform/platformClipboard.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"

namespace
{
// Engine key codes the edit reacts to.
enum TextEditKey : std::uint32_t
{
    kTextKeyBackspace = 1,
    kTextKeyTab = 2,
    kTextKeyReturn = 3,
    kTextKeyEscape = 9,
    kTextKeyEnd = 13,
    kTextKeyHome = 14,
    kTextKeyLeft = 15,
    kTextKeyUp = 16,
    kTextKeyRight = 17,
    kTextKeyDown = 18,
    kTextKeyInsert = 20,
    kTextKeyDelete = 21,
    kTextKeyA = 33,
    kTextKeyC = 35,
    kTextKeyV = 54,
    kTextKeyX = 56,
    kTextKeyZ = 58,
    kTextKeyNumpadEnter = 86,
};
// Each mask covers two bits and dispatchKey tests it with != 0, so either bit alone counts as the
// modifier.
constexpr std::uint8_t kTextShift = 1 | 2;
constexpr std::uint8_t kTextCtrl = 4 | 8;

// The range test must come first: the cast alone would fold a wide unit onto ASCII, so 0x0120
// would read as 0x20, a space.
bool isBlankUnit(char16_t ch)
{
    return ch < 128 && std::isspace(static_cast<unsigned char>(ch));
}

// Units from 128 up are neither word nor blank, so word moves stop beside an accented letter just
// as they do beside punctuation.
bool isWordUnit(char16_t ch)
{
    return ch < 128 && std::isalnum(static_cast<unsigned char>(ch));
}

bool isSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDFFF;
}
} // namespace

// ---- Undo, deletion and the clipboard ----------------------------------------------------

void GuiTextEditCtrl::snapshotForUndo()
{
    // There is a single undo slot, so each snapshot replaces the last. Callers take it before they
    // touch text, selection or cursor.
    mUndoText.set(mEditText);
    mUndoSelStart = mSelStart;
    mUndoSelEnd = mSelEnd;
    mUndoCursor = mCursorIndex;
}

// Undo exchanges the live state with the saved one instead of discarding it, so a second Ctrl+Z
// brings the undone edit back.
void GuiTextEditCtrl::swapUndo()
{
    const WideTextBuffer current(mEditText);
    mEditText.set(mUndoText);
    mUndoText.set(current);
    std::swap(mSelStart, mUndoSelStart);
    std::swap(mSelEnd, mUndoSelEnd);
    std::swap(mCursorIndex, mUndoCursor);
    // An undo state from before a script replaced the text may point past it.
    mCursorIndex = std::clamp(mCursorIndex, 0, getEditLength());
}

// Needs a selection, and takes no snapshot itself, so callers save the undo state first. With [1,
// 3) selected in "hello" it cuts two units, leaving "hlo" with the cursor at 1.
void GuiTextEditCtrl::deleteSelection()
{
    mEditText.cut(static_cast<std::uint32_t>(mSelStart), static_cast<std::uint32_t>(mSelEnd - mSelStart));
    // Must precede clearSelection, which zeroes mSelStart.
    mCursorIndex = mSelStart;
    clearSelection();
}

void GuiTextEditCtrl::copySelection(bool cut)
{
    // A password edit refuses both copy and cut, so the masked text does not reach the clipboard.
    if (mPassword || mSelEnd <= 0)
        return;
    snapshotForUndo();
    // The substring is a new array that this function owns and must release with delete[].
    char* text = mEditText.createSubstring8(static_cast<std::uint32_t>(mSelStart),
                                            static_cast<std::uint32_t>(mSelEnd - mSelStart));
    (void)Platform::setClipboard(text);
    delete[] text;
    if (cut)
    {
        mEditText.cut(static_cast<std::uint32_t>(mSelStart), static_cast<std::uint32_t>(mSelEnd - mSelStart));
        mCursorIndex = mSelStart;
    }
    clearSelection();
}

void GuiTextEditCtrl::pasteText(const char* utf8)
{
    if (!utf8 || !*utf8)
        return;
    // Typed and pasted text pass one filter: no control codes, and for a
    // numbers-only profile nothing a key could not have typed there.
    const WideTextBuffer clip(utf8);
    const bool numbersOnly = mProfile && mProfile->mNumbersOnly;
    // Worked out before the selection is deleted, because the filter looks at the cursor and
    // selection as they stand when the paste begins.
    const bool minusFirst = numbersOnly && passesNumberFilter(u'-');
    std::u16string units;
    units.reserve(clip.length());
    for (std::uint32_t i = 0; i < clip.length(); ++i)
    {
        const char16_t ch = clip.getChar(i);
        if (ch < 10)
            continue;
        const bool digit = (ch >= u'0' && ch <= u'9') || ch == u'.';
        // A minus counts only as the first unit kept. Pasting "-1a2-3" at the start of an empty
        // numeric edit yields "-123": the letter and the second minus are dropped.
        if (numbersOnly && !digit && !(ch == u'-' && minusFirst && units.empty()))
            continue;
        units.push_back(ch);
    }
    // Leaving before the snapshot means a paste with nothing usable in it keeps the undo state and
    // the selection.
    if (units.empty())
        return;
    snapshotForUndo();
    if (hasSelection())
        deleteSelection();
    // Measured after the deletion, so the space of the replaced selection counts as room. With a
    // limit of 10 and 3 of 8 units selected, 5 units may come in.
    const std::int32_t length = getEditLength();
    std::int32_t room = mMaxLength - length;
    if (room <= 0)
        return;
    // What does not fit is dropped from the end. If the cut falls between the halves of a
    // surrogate pair, the first half goes too: "a" plus a pair with room for 2 keeps just "a".
    std::int32_t count = std::min(static_cast<std::int32_t>(units.size()), room);
    // Never keep half of a pair.
    if (count > 0 && count < static_cast<std::int32_t>(units.size()) && units[count - 1] >= 0xD800 &&
        units[count - 1] <= 0xDBFF)
        --count;
    // Pasting inserts in overwrite mode as well; the units after the cursor are pushed along, not
    // replaced.
    if (mCursorIndex >= length)
        mEditText.append(units.data(), static_cast<std::uint32_t>(count));
    else
        mEditText.insert(static_cast<std::uint32_t>(mCursorIndex), units.data(),
                         static_cast<std::uint32_t>(count));
    mCursorIndex += count;
}

void GuiTextEditCtrl::pasteClipboard()
{
    const std::string clip = Platform::getClipboard();
    pasteText(clip.c_str());
}

void GuiTextEditCtrl::refuseInput()
{
    // Without a denied sound, or without a sound system, the refusal is silent.
    if (SFXTrack* track = mDeniedSound.getPointer())
        if (SFXSystem* sfx = SFXSystem::getSingleton())
            (void)sfx->playOnce(track, nullptr, -1.0f);
}

// ---- Typing -------------------------------------------------------------------------------

bool GuiTextEditCtrl::passesNumberFilter(char16_t ch) const
{
    // Judges one unit at a time and does not parse the number that results.
    if ((ch >= u'0' && ch <= u'9') || ch == u'.')
        return true;
    if (ch != u'-')
        return false;
    // A minus may also replace a fully selected text, wherever the cursor is, since the selection
    // is deleted before the unit goes in.
    const bool atStart = mCursorIndex == 0 || (mSelStart == 0 && mSelEnd == getEditLength());
    // With the cursor at 0 in "-5", insert mode refuses a second minus, while overwrite mode takes
    // it because it replaces the first.
    return atStart && !(mInsertMode && mEditText.getChar(0) == u'-');
}

void GuiTextEditCtrl::insertChar(char16_t ch)
{
    // Units arrive one by one, so half of a surrogate pair could not be kept whole; it is ignored
    // without a sound.
    if (ch < 10 || isSurrogate(ch))
        return;
    // Filtering comes before the snapshot, so a refused unit leaves undo, selection and text as
    // they were.
    if (mProfile && mProfile->mNumbersOnly && !passesNumberFilter(ch))
    {
        refuseInput();
        return;
    }
    snapshotForUndo();
    // Remembered because deleteSelection clears the selection. In overwrite mode, typing x over
    // [1, 3) of "abcd" must give "axd"; without this flag the d would be overwritten too.
    const bool replaced = hasSelection();
    if (replaced)
        deleteSelection();
    const std::int32_t length = getEditLength();
    // Insert mode lengthens the text, so the length is what counts; overwrite mode needs only a
    // cursor below the limit. At a limit of 4, "abcd" with the cursor at 2 refuses an insert but
    // accepts an overwrite.
    const bool fits = mInsertMode ? length < mMaxLength : mCursorIndex < mMaxLength;
    if (!fits)
        refuseInput();
    else
    {
        // At the end there is no unit to overwrite, so both modes append.
        if (mCursorIndex >= length)
            mEditText.append(&ch, 1);
        else if (mInsertMode || replaced)
            mEditText.insert(static_cast<std::uint32_t>(mCursorIndex), &ch, 1);
        else
        {
            mEditText.cut(static_cast<std::uint32_t>(mCursorIndex), 1);
            mEditText.insert(static_cast<std::uint32_t>(mCursorIndex), &ch, 1);
        }
        ++mCursorIndex;
    }
    // Makes the next Up or Down store this line in the history before it shows another.
    mEditedSinceHistory = true;
    notifyEdit();
}

// ---- Word starts and selection by keys ----------------------------------------------------

std::int32_t GuiTextEditCtrl::prevWordStart() const
{
    if (mCursorIndex <= 1)
        return 0;
    // Walks back over blanks, then over word units, until the unit before n is no longer part of a
    // word. In "foo bar" the cursor goes from 7 to 4, and from 4 to 0.
    std::int32_t n = mCursorIndex - 1;
    while (n > 0 && (isBlankUnit(mEditText.getChar(static_cast<std::uint32_t>(n))) ||
                     isWordUnit(mEditText.getChar(static_cast<std::uint32_t>(n - 1)))))
        --n;
    return n;
}

std::int32_t GuiTextEditCtrl::nextWordStart() const
{
    const std::int32_t length = getEditLength();
    // Passes the rest of the word, then the blanks behind it: in "foo bar" 0 leads to 4, and 4 to
    // 7.
    std::int32_t n = mCursorIndex + 1;
    while (n < length && (isBlankUnit(mEditText.getChar(static_cast<std::uint32_t>(n))) ||
                          isWordUnit(mEditText.getChar(static_cast<std::uint32_t>(n - 1)))))
        ++n;
    // With the cursor already at the end, n starts at length + 1 and has to be brought back.
    return std::min(n, length);
}

// The cursor sits at one end of the selection and moves to w, while the other end stays as the
// anchor. Moving outwards grows the selection, moving inwards shrinks it, and passing the anchor
// turns it over.
void GuiTextEditCtrl::selectWord(bool left)
{
    const std::int32_t w = left ? prevWordStart() : nextWordStart();
    if (!hasSelection())
    {
        mSelStart = left ? w : mCursorIndex;
        mSelEnd = left ? mCursorIndex : w;
    }
    else if (left && mCursorIndex == mSelStart)
        mSelStart = w;
    else if (!left && mCursorIndex == mSelEnd)
        mSelEnd = w;
    else if (left)
    {
        // The cursor is at the right end and moves left. In "foo bar" with [5, 7) selected, w is
        // 4, beyond the anchor 5, so the selection becomes [4, 5).
        if (w > mSelStart)
            mSelEnd = w;
        else if (w == mSelStart)
            clearSelection();
        else
        {
            mSelEnd = mSelStart;
            mSelStart = w;
        }
    }
    else
    {
        // The mirror case, with the anchor at mSelEnd: in "foo bar" with [0, 2) selected and the
        // cursor at 0, w is 4 and the selection becomes [2, 4).
        if (w < mSelEnd)
            mSelStart = w;
        else if (w == mSelEnd)
            clearSelection();
        else
        {
            mSelStart = mSelEnd;
            mSelEnd = w;
        }
    }
    // At the end of a 7-unit text a move right gives [7, 7), which hasSelection would take for a
    // selection because mSelEnd is above 0.
    if (mSelStart == mSelEnd)
        clearSelection();
    mCursorIndex = w;
}

void GuiTextEditCtrl::selectByChar(bool left)
{
    if (left)
    {
        if (getEditLength() == 0 || mCursorIndex <= 0)
            return;
        const std::int32_t old = mCursorIndex--;
        // Cursor at the right end: the selection shrinks. [2, 4) becomes [2, 3), and the next
        // press empties and clears it.
        if (hasSelection() && old == mSelEnd)
        {
            if (--mSelEnd == mSelStart)
                clearSelection();
        }
        else
        {
            if (!hasSelection())
                mSelEnd = old;
            mSelStart = mCursorIndex;
        }
        return;
    }
    if (mCursorIndex >= getEditLength())
        return;
    // Cursor at the left end: moving right gives up the first selected unit.
    if (hasSelection() && mCursorIndex == mSelStart)
    {
        ++mCursorIndex;
        if (++mSelStart >= mSelEnd)
            clearSelection();
        return;
    }
    // Opens an empty range at the cursor, which the increments below stretch over one unit.
    if (!hasSelection())
    {
        mSelStart = mCursorIndex;
        mSelEnd = mCursorIndex;
    }
    ++mCursorIndex;
    ++mSelEnd;
}

// ---- History and Return --------------------------------------------------------------------

void GuiTextEditCtrl::pushHistory(const char16_t* line, bool resetBrowse)
{
    // The vector's size is the capacity. Slots 0 to mHistoryNewest hold lines, oldest first; -1
    // means none yet.
    const std::int32_t capacity = static_cast<std::int32_t>(mHistory.size());
    if (capacity == 0 || !line || !*line)
        return;
    // Shortened before the comparison, so a long line is matched by the part that would be stored.
    std::u16string entry(line);
    if (entry.size() > static_cast<std::size_t>(HistoryEntryUnits))
        entry.resize(HistoryEntryUnits);
    // Only the newest entry is compared, so A, B, A is kept as three entries.
    if (!(mHistoryNewest >= 0 && mHistory[static_cast<std::size_t>(mHistoryNewest)] == entry))
    {
        // When full, the rotation brings the oldest entry to the last slot, where it is
        // overwritten: A B C plus D becomes B C D. The browse position moves down with the
        // entries, so it still means the same line.
        if (mHistoryNewest == capacity - 1)
        {
            std::rotate(mHistory.begin(), mHistory.begin() + 1, mHistory.end());
            if (mHistoryCursor > 0)
                --mHistoryCursor;
        }
        else
            ++mHistoryNewest;
        mHistory[static_cast<std::size_t>(mHistoryNewest)] = std::move(entry);
    }
    // One past the newest, so the first Up shows the newest entry.
    if (resetBrowse)
        mHistoryCursor = mHistoryNewest + 1;
}

void GuiTextEditCtrl::historyStep(bool back)
{
    if (mHistory.empty())
        return;
    // Saves the unfinished line without moving the browse position. With A and B stored and the
    // position at 2, typing x and pressing Up stores x at 2 and shows B; Down then returns to x.
    if (mEditedSinceHistory)
    {
        pushHistory(mEditText.getPtr(), false);
        mEditedSinceHistory = false;
    }
    if (back)
    {
        // At the oldest entry the position stays at 0 and the text is left alone.
        if (--mHistoryCursor < 0)
        {
            mHistoryCursor = 0;
            return;
        }
    }
    else if (++mHistoryCursor > mHistoryNewest)
    {
        // Stepping down past the newest entry empties the edit and parks the position where Up
        // finds the newest again.
        mHistoryCursor = mHistoryNewest + 1;
        setText(u"");
        return;
    }
    if (mHistoryCursor <= mHistoryNewest)
        setText(mHistory[static_cast<std::size_t>(mHistoryCursor)].c_str());
}

void GuiTextEditCtrl::returnAction(bool loseFocus)
{
    // With mReturnTab set, the focus-loss work runs first, so the history, the alt command and
    // onReturn come after validation.
    const bool returnTab = mProfile && mProfile->mReturnTab;
    if (returnTab)
        runFocusLoss();
    // A password is never kept where Up could show it again.
    if (!mPassword)
        pushHistory(mEditText.getPtr(), true);
    mEditedSinceHistory = false;
    (void)execAltCommand();
    onReturn();
    // Without a canvas there is nowhere to tab to, and control falls through to the loseFocus
    // case.
    if (returnTab)
        if (GuiCanvas* canvas = getRoot())
        {
            (void)canvas->tabToNext();
            return;
        }
    if (loseFocus)
        clearFirstResponder();
}

// ---- The key table ---------------------------------------------------------------------------

bool GuiTextEditCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mActive || !mAwake)
        return false;
    invalidate();
    // A key the table declines goes straight to GuiControl's handler.
    if (dispatchKey(event))
        return true;
    return GuiControl::onKeyDown(event);
}

// Returns true when the key is used up. The order of the blocks matters: deletion first, then the
// modifier tables, then Tab and typed characters for whatever no row returned on.
bool GuiTextEditCtrl::dispatchKey(const GuiInputEvent& event)
{
    const bool shift = (event.modifier & kTextShift) != 0;
    const bool ctrl = (event.modifier & kTextCtrl) != 0;
    const std::uint32_t key = event.keyCode;
    const std::int32_t length = getEditLength();

    // Backspace works under any modifier. Delete is taken here only when bare, because Ctrl+Delete
    // has its own row that clears the whole text.
    if (key == kTextKeyBackspace || (key == kTextKeyDelete && !ctrl && !shift))
    {
        snapshotForUndo();
        const bool back = key == kTextKeyBackspace;
        if (hasSelection())
            deleteSelection();
        else if (back ? mCursorIndex == 0 : mCursorIndex >= length)
            return true;
        else
        {
            // Stepping back first lets one cut serve both keys: in "abc" with the cursor at 2,
            // Backspace leaves "ac" and Delete leaves "ab".
            if (back)
                --mCursorIndex;
            mEditText.cut(static_cast<std::uint32_t>(mCursorIndex), 1);
        }
        mEditedSinceHistory = true;
        notifyEdit();
        return true;
    }
    // Must come before the Shift table, whose arrow rows ignore Ctrl and would select a single
    // unit.
    if (shift && ctrl && (key == kTextKeyLeft || key == kTextKeyRight))
    {
        selectWord(key == kTextKeyLeft);
        return true;
    }
    if (shift)
        switch (key)
        {
        case kTextKeyTab:
            if (!mTabComplete)
                return false;
            onTabComplete("1");
            return true;
        case kTextKeyReturn:
        case kTextKeyNumpadEnter:
            returnAction(false);
            return true;
        case kTextKeyEnd:
            // Selects from the cursor, replacing an earlier selection. At the end of the text the
            // range is empty but mSelEnd is not 0, hence the check below.
            mSelStart = mCursorIndex;
            mSelEnd = length;
            if (mSelStart == mSelEnd)
                clearSelection();
            mCursorIndex = length;
            return true;
        case kTextKeyHome:
            // Needs no such check: with the cursor at 0 the range is [0, 0), which already means
            // no selection.
            mSelStart = 0;
            mSelEnd = mCursorIndex;
            mCursorIndex = 0;
            return true;
        case kTextKeyLeft:
        case kTextKeyRight:
            selectByChar(key == kTextKeyLeft);
            return true;
        default:
            break;
        }
    if (ctrl && !shift)
        switch (key)
        {
        case kTextKeyLeft:
        case kTextKeyRight:
            mCursorIndex = key == kTextKeyLeft ? prevWordStart() : nextWordStart();
            clearSelection();
            return true;
        case kTextKeyA:
            selectAllText();
            return true;
        case kTextKeyC:
        case kTextKeyX:
            copySelection(key == kTextKeyX);
            return true;
        case kTextKeyV:
            pasteClipboard();
            // pasteText does not notify by itself, so this row does.
            notifyEdit();
            return true;
        case kTextKeyZ:
            // A drag in progress owns the selection; undoing under it would
            // leave the drag anchored in a text that is gone.
            if (!mDragActive)
                swapUndo();
            return true;
        case kTextKeyDelete:
            snapshotForUndo();
            // The cast selects the overload of set that takes UTF-16 text.
            mEditText.set(static_cast<const char16_t*>(nullptr));
            mCursorIndex = 0;
            clearSelection();
            notifyEdit();
            return true;
        default:
            break;
        }
    if (!shift && !ctrl)
        switch (key)
        {
        case kTextKeyReturn:
        case kTextKeyNumpadEnter:
            returnAction(true);
            return true;
        case kTextKeyEscape:
            if (mEscapeCommand.isEmpty())
                return false;
            (void)evaluateAsThisControl(mEscapeCommand.c_str());
            return true;
        case kTextKeyEnd:
        case kTextKeyHome:
            mCursorIndex = key == kTextKeyEnd ? length : 0;
            clearSelection();
            return true;
        case kTextKeyLeft:
            // With a selection the arrow only collapses it: from [2, 5) Left goes to 2 and Right
            // to 5. The end is read before clearSelection zeroes it.
            mCursorIndex = hasSelection() ? mSelStart : std::max(0, mCursorIndex - 1);
            clearSelection();
            return true;
        case kTextKeyRight:
            mCursorIndex = hasSelection() ? mSelEnd : std::min(length, mCursorIndex + 1);
            clearSelection();
            return true;
        case kTextKeyUp:
        case kTextKeyDown:
            historyStep(key == kTextKeyUp);
            return true;
        case kTextKeyInsert:
            mInsertMode = !mInsertMode;
            return true;
        default:
            break;
        }

    // Whatever no row took.
    if (key == kTextKeyTab)
    {
        if (!mTabComplete)
            return false;
        onTabComplete("0");
        return true;
    }
    // Reached with modifiers held. Returning here keeps these keys from being typed through their
    // character code or swallowed by mSinkAllKeyEvents.
    if (key == kTextKeyEscape || key == kTextKeyUp || key == kTextKeyDown)
        return false;
    // The key counts as handled even if insertChar then refuses the character.
    if (event.ascii >= 10 && fontCanDraw(static_cast<char16_t>(event.ascii)))
    {
        insertChar(static_cast<char16_t>(event.ascii));
        return true;
    }
    return mSinkAllKeyEvents;
}
