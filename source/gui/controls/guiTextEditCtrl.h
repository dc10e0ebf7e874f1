// GuiTextEditCtrl: the single-line text entry box. It edits its own UTF-16
// text with a cursor, a selection, insert and overwrite modes, one level of
// undo, an optional history of entered lines, clipboard copy, cut and paste,
// a password mask and the profile's numbers-only filter.
//
// Contract: main thread only. The cursor always lies within the text; a
// selection is [selStart, selEnd) with selEnd 0 meaning none. Typing and
// pasting never make the text longer than maxLength units and never put a
// code below 10 or a lone surrogate into it. The history keeps the capacity
// historySize had when the control was added. Keys and editing live in
// guiTextEditCtrl_keys.cpp; this file pair holds the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings/wideTextBuffer.h"
#include "core/util/refBase.h"
#include "gui/controls/guiTextCtrl.h"

class SFXTrack;

class GuiTextEditCtrl : public GuiTextCtrl
{
    using Parent = GuiTextCtrl;

public:
    static ConcreteClassRep<GuiTextEditCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Units a history entry keeps of a longer line.
    static constexpr std::int32_t HistoryEntryUnits = 1023;

    GuiTextEditCtrl();

    bool onAdd() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void beforeRender() override;
    /// The text as UTF-8, interned.
    const char* getValue() override;
    /// Replaces the edit text only (not the display buffer or the variable).
    void setValue(const char* value) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    using GuiControl::setFirstResponder;
    void setFirstResponder() override;
    void onGainFirstResponder() override;
    void onLoseFirstResponder() override;
    bool onKeyDown(const GuiInputEvent& event) override;
    /// Shows the text through the text control, then edits it; the cursor
    /// goes to the end.
    void setText(const char* text) override;

    // ---- Virtual operations, in slot order ---------------------------------

    virtual void onTabComplete(const char* val);
    virtual void onReturn();
    virtual void onValidate();
    /// The unit index under a canvas point: -1 left of the control, -2 at
    /// or right of its right edge.
    virtual std::int32_t indexAtPoint(const Point2I& canvasPoint);
    /// Types one UTF-16 unit through the filters and limits.
    virtual void insertChar(char16_t ch);
    /// The text as UTF-8 into buffer (MaxTextBytes + 1 bytes).
    virtual void getText(char* buffer);
    virtual void setText(const char16_t* text);
    /// Text, selection and cursor inside rect.
    virtual void renderEditText(const RectI& rect, bool focused);

    // ---- Script face and inspection ----------------------------------------

    /// The edit text as UTF-8.
    const char* getEditText() { return mEditText.getPtr8(); }
    std::int32_t getEditLength() const { return static_cast<std::int32_t>(mEditText.length()); }
    std::int32_t getCursorPos() const { return mCursorIndex; }
    void setCursorPos(std::int32_t position);
    std::int32_t getSelStart() const { return mSelStart; }
    std::int32_t getSelEnd() const { return mSelEnd; }
    bool isAllTextSelected() const;
    void selectAllText();
    void clearSelectedText();
    void forceValidateText();
    bool isInsertMode() const { return mInsertMode; }
    bool isCaretVisible() const { return mCaretVisible; }

    /// Pastes text (UTF-8) as Ctrl+V does with the clipboard: through the
    /// typing filter, within maxLength.
    void pasteText(const char* utf8);

protected:
    /// Raised by the press, drag and release of the numeric edits too.
    void textMouseDown(const GuiInputEvent& event);
    void textMouseDragged(const GuiInputEvent& event);
    void textMouseUp();
    /// Blink and drag auto-scroll.
    void blinkAndScroll();
    /// Runs command, then writes the text to the bound variable.
    void notifyEdit();
    /// What losing the focus runs: validate, onValidate, redraw, the base callback.
    void runFocusLoss();
    bool hasSelection() const { return mSelEnd > 0; }
    void clearSelection() { mSelStart = mSelEnd = 0; }
    /// Enter: the history, altCommand, onReturn; then the focus moves on
    /// (returnTab) or, with loseFocus, is given up.
    void returnAction(bool loseFocus);

    WideTextBuffer mEditText;
    std::int32_t mCursorIndex = 0;
    std::int32_t mSelStart = 0;
    std::int32_t mSelEnd = 0;
    std::int32_t mTextOriginX = 0;
    std::int32_t mTextOriginY = 0;
    bool mDragActive = false;
    std::int32_t mDragAnchor = 0;
    std::int32_t mAutoScrollDir = 0;
    bool mPassword = false;

private:
    // ---- Editing, in guiTextEditCtrl_keys.cpp ----
    bool dispatchKey(const GuiInputEvent& event);
    void snapshotForUndo();
    void swapUndo();
    void copySelection(bool cut);
    void pasteClipboard();
    void pushHistory(const char16_t* line, bool resetBrowse);
    void historyStep(bool back);
    std::int32_t prevWordStart() const;
    std::int32_t nextWordStart() const;
    void refuseInput();
    void deleteSelection();
    void selectWord(bool left);
    void selectByChar(bool left);
    /// Whether ch passes the numbers-only filter at the cursor.
    bool passesNumberFilter(char16_t ch) const;
    /// The width in pixels of count units of the display string from start.
    std::int32_t displayWidth(const char16_t* display, std::int32_t start, std::int32_t count) const;
    /// The display string: the text, or the mask once per unit.
    const char16_t* displayString(std::vector<char16_t>& storage);
    bool fontCanDraw(char16_t ch) const;

    String mValidateCommand;
    String mEscapeCommand;
    WeakRefPtr<SFXTrack> mDeniedSound;
    std::int32_t mBlinkFrames = 0;
    std::uint32_t mLastBlinkTime = 0;
    bool mCaretVisible = false;
    bool mInsertMode = true;
    bool mTabComplete = false;
    WideTextBuffer mUndoText;
    std::int32_t mUndoSelStart = 0;
    std::int32_t mUndoSelEnd = 0;
    std::int32_t mUndoCursor = 0;
    bool mEditedSinceHistory = false;
    std::int32_t mHistoryNewest = -1;
    std::int32_t mHistoryCursor = 0;
    std::int32_t mHistorySize = 0;
    // The capacity fixed when the control was added.
    std::vector<std::u16string> mHistory;
    InternedString mPasswordMask;
    bool mSinkAllKeyEvents = false;
};
