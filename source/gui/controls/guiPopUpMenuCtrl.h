// GuiPopUpMenuCtrl: the drop-down list. Closed, a one-line text showing the
// selected entry; opened, a list of its entries over the whole canvas from
// which the user picks one. Entries carry an id, an optional colour box and
// an optional colour scheme for their text in the open list.
//
// Contract: main thread only. Lookups by id take the first entry that has
// it. The open list's controls exist only between onAction and
// closePopupList.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "gfx/gfxTextureObject.h"
#include "gui/controls/guiTextCtrl.h"

class GuiPopupTextListCtrl;
class GuiPopUpBackgroundCtrl;
class GuiScrollCtrl;

class GuiPopUpMenuCtrl : public GuiTextCtrl
{
    using Parent = GuiTextCtrl;

public:
    static ConcreteClassRep<GuiPopUpMenuCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Texts longer than this are cut on a character boundary.
    static constexpr std::size_t MaxEntryBytes = 255;

    struct Entry
    {
        char text[MaxEntryBytes + 1] = {};
        std::int32_t id = 0;
        std::uint16_t scheme = 0;
        bool hasColorBox = false;
        ColorI boxColor{0, 0, 0, 255};
    };

    struct Scheme
    {
        std::uint32_t id = 0;
        ColorI fontColor;
        ColorI fontColorHL;
        ColorI fontColorSEL;
    };

    GuiPopUpMenuCtrl();
    ~GuiPopUpMenuCtrl() override;

    bool onAdd() override;
    /// Empties the menu; the schemes stay.
    void clear() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    const char* getValue() override { return mDisplay; }
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent&) override {}
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;
    /// Opens the list; refused while it is open or off a canvas.
    void onAction() override;

    // ---- Own virtual operations, in slot order ---------------------------

    virtual void createPopupControls();
    /// Called after an entry joined an open list.
    virtual void placePopupList() {}
    /// Applies the choice of the open list and reports it; nothing when closed.
    virtual void closePopupList();

    void addEntry(const char* text, std::int32_t id = -1, std::uint32_t scheme = 0);
    void addScheme(std::uint32_t id, const ColorI& fontColor, const ColorI& fontColorHL,
                   const ColorI& fontColorSEL);
    void sort();
    void sortID();
    void setSelected(std::int32_t id, bool scriptCallback = true);
    void setFirstSelected(bool scriptCallback = true);
    void setNoneSelected();
    /// The id of the first entry whose text equals text exactly; -1 when none.
    std::int32_t findText(const char* text) const;
    void changeTextById(std::int32_t id, const char* text);
    void clearEntry(std::int32_t id);
    void setEnumContent(const char* className, const char* enumName);
    /// Refuses, with an error line, a name too long for its suffixed forms.
    void setBitmap(const char* name);

    std::int32_t getSelected() const;
    const char* getTextById(std::int32_t id) const;
    std::uint32_t getEntryScheme(std::int32_t id) const;
    std::int32_t size() const { return static_cast<std::int32_t>(mEntries.size()); }
    void setReplaceText(bool replace) { mReplaceText = replace; }

    const Entry* entryById(std::int32_t id) const;
    const Scheme* schemeById(std::uint32_t id) const;
    const Entry* entryAt(std::int32_t position) const;
    std::int32_t getSelectedPos() const { return mSelectedPos; }
    std::int32_t getHighestId() const { return mHighestId; }
    std::int32_t getReverseOffset() const { return mReverseOffset; }
    bool isListOpen() const { return mListOpen; }
    GuiPopupTextListCtrl* getPopupList() const { return mTextList; }
    GuiScrollCtrl* getPopupScroll() const { return mScroll; }
    GuiPopUpBackgroundCtrl* getPopupBackground() const { return mBackground; }
    /// Set by a click on the background before closing.
    void setCancelledByBackground(bool cancelled) { mCancelledByBackground = cancelled; }
    bool isCancelledByBackground() const { return mCancelledByBackground; }

    /// Reports the hovered row of the open list (the extended menu's).
    void raiseHotTrack(const char* id) { raiseScriptCallback("onHotTrackItem", {id}); }
    /// True for the extended menu, whose list has category rows.
    bool isExtended() const { return mExtended; }

protected:
    /// The shared steps of adding: keepSuffix stands for the debug switch,
    /// a null id keeps -1 (a category) instead of taking the next id.
    void appendEntry(const char* text, const std::int32_t* id, std::uint32_t scheme, bool keepSuffix,
                     bool allowEqual);
    /// The open list's text list; the extended menu makes its own kind.
    virtual GuiPopupTextListCtrl* makePopupList();
    std::int32_t positionOfId(std::int32_t id) const;
    template <class Less>
    void sortEntries(Less&& less);
    /// Selects and shows the entry at position, or nothing for none; no callbacks.
    bool selectPosition(std::int32_t position);
    void raiseOnSelect(const Entry& entry);
    void showText(const char* text) { setText(text); }
    void drawClosed(const Point2I& offset);

    bool mCancelledByBackground = false;
    GuiPopupTextListCtrl* mTextList = nullptr;
    GuiScrollCtrl* mScroll = nullptr;
    GuiPopUpBackgroundCtrl* mBackground = nullptr;
    Vector<Entry> mEntries;
    Vector<Scheme> mSchemes;
    std::int32_t mSelectedPos = -1;
    std::int32_t mMaxPopupHeight = 200;
    std::int32_t mReverseOffset = 0;
    bool mListOpen = false;
    bool mReplaceText = false;
    bool mPointerOver = false;
    bool mSbUsesNAColor = false;
    bool mReverseTextList = false;
    InternedString mBitmapName;
    Point2I mBitmapBounds{16, 16};
    GFXTexHandle mTextureNormal;
    GFXTexHandle mTextureDepressed;
    std::int32_t mHighestId = -1;
    bool mAllowEqualTextEntries = false;
    bool mExtended = false;
};
