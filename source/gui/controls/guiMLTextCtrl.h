// GuiMLTextCtrl: the multi-line text control. Its text is written in a small
// markup language (tags in angle brackets for colours, fonts, margins, tab
// stops, bitmaps and links); the control lays it out into lines that wrap at
// its width and sets its own height to the laid-out text. Links raise
// "onURL" when clicked, dragging selects, Ctrl+C copies.
//
// Contract: main thread only. Text indices count UTF-16 units of the text.
// The layout is rebuilt whole, lazily, whenever something it depends on
// changed; records of one layout live until the next one starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/resource.h"
#include "core/util/str.h"
#include "gfx/gFont.h"
#include "gfx/gfxTextureObject.h"
#include "gui/core/guiControl.h"
#include "sfx/sfxTrack.h"

class GuiMLTextCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiMLTextCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Longest stripped text, in bytes.
    static constexpr std::size_t MaxStrippedBytes = 63;

    /// The text without characters below 32 and without the well-formed
    /// markup tags that change style, layout or links; other tags stay as
    /// text. At most MaxStrippedBytes bytes, never ending inside a UTF-8
    /// sequence.
    static std::string stripControlChars(const char* text);

    // ---- Layout records ---------------------------------------------------------

    struct FontEntry
    {
        std::string face;
        std::int32_t size = 0;
        Resource<GFont> font;
    };
    struct BitmapEntry
    {
        std::string name;
        GFXTexHandle texture;
    };
    struct Style
    {
        ColorI color, shadowColor, linkColor, linkColorHL, linkColorHover;
        Point2I shadowOffset{0, 0};
        FontEntry* font = nullptr;
        bool used = false;
        bool strikethrough = false;
        Style* below = nullptr;
    };
    struct Link
    {
        bool pressed = false;
        std::uint32_t textIndex = 0;
        std::uint32_t length = 0;
        bool gameLink = false;
    };
    struct Run
    {
        std::uint32_t textIndex = 0;
        std::uint32_t length = 0;
        std::int32_t x = 0, y = 0, width = 0;
        std::int32_t baseline = 0, descent = 0;
        Style* style = nullptr;
        bool clipped = false;
        Link* link = nullptr;
        std::uint32_t end() const { return textIndex + length; }
    };
    struct Line
    {
        std::int32_t top = 0, height = 0, divValue = 0;
        std::uint32_t textIndex = 0, length = 0;
        std::vector<Run> runs;
        std::uint32_t end() const { return textIndex + length; }
    };
    struct PlacedBitmap
    {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        BitmapEntry* bitmap = nullptr;
    };
    struct ScrollTag
    {
        std::int32_t id = 0, y = 0;
    };

    GuiMLTextCtrl();
    ~GuiMLTextCtrl() override;

    // ---- Text -------------------------------------------------------------------

    /// The first `bytes` bytes of the UTF-8 text, cut to maxChars bytes on a
    /// character boundary; the cursor goes to 0 by the cursor rule.
    void setText(const char* text, std::size_t bytes);
    void setText(const char* text);
    /// Appends when the text is shorter than maxChars bytes; only a
    /// reformat lays it out at once.
    void addText(const char* text, bool reformat);
    std::string getTextUtf8() const;
    const std::u16string& getWideText() const { return mText; }
    std::uint32_t getTextLength() const { return static_cast<std::uint32_t>(mText.size()); }
    /// Inserts what maxChars leaves room for; nothing (with the denied sound)
    /// when there is none. Positions are clamped to the text.
    void insertChars(const char* text, std::size_t bytes, std::int32_t position);
    /// Removes [start, end), clamped to the text and ordered.
    void deleteChars(std::int32_t start, std::int32_t end);
    /// The selected characters to the clipboard as UTF-8.
    void copySelection();

    // ---- Cursor and selection -------------------------------------------------

    /// False when the position was taken as given.
    bool setCursorPosition(std::int32_t position);
    std::int32_t getCursorPosition() const { return mCursor; }
    void setSelectionStart(std::int32_t position);
    void setSelectionEnd(std::int32_t position);
    void setSelectionActive(bool active) { mSelectionActive = active; }
    bool isSelectionActive() const { return mSelectionActive; }
    std::int32_t getSelectionStart() const { return mSelectionStart; }
    std::int32_t getSelectionEnd() const { return mSelectionEnd; }
    bool isClickingLink() const { return mPressedLink && mPressedLink->pressed; }
    void setAlpha(float alpha);
    float getAlpha() const { return mAlpha; }
    void setMaxChars(std::int32_t maxChars) { mMaxChars = maxChars; }

    // ---- Layout -------------------------------------------------------------------

    /// Rebuilds the layout, sets the height to it and raises "onResize".
    virtual void reflow();
    void markDirty() { mDirty = true; }
    bool isDirty() const { return mDirty; }
    /// Lays out now; only while awake.
    void forceReflow();
    /// The cache entries; null when the font or texture cannot be had.
    FontEntry* allocFont(const char* face, std::size_t faceLength, std::int32_t size);
    BitmapEntry* allocBitmap(const char* name, std::size_t nameLength);
    /// Frees every font and texture and forgets the layout.
    void releaseResources();

    /// While on, every text run that is not a link draws in colour.
    void setTextColorOverride(bool on, const ColorI& colour)
    {
        mOverrideTextColor = on;
        mTextOverrideColor = colour;
    }
    bool isTextColorOverridden() const { return mOverrideTextColor; }

    const std::vector<Line>& getLines() const { return mLines; }
    const std::vector<PlacedBitmap>& getBitmaps() const { return mPlaced; }
    const std::vector<ScrollTag>& getScrollTags() const { return mTags; }
    std::int32_t getMaxY() const { return mMaxY; }

    /// The run under a point in control coordinates, or null.
    const Run* findRunAt(const Point2I& point);
    /// The text index under a point in control coordinates (not clamped).
    std::int32_t textPositionAt(const Point2I& point);
    struct CursorPlace
    {
        std::int32_t x = 0, top = 0, bottom = 0;
    };
    CursorPlace cursorGeometry();

    void scrollToTag(std::int32_t id);
    void scrollToTop();
    void scrollToBottom();
    void keepCursorVisible();

    // ---- GuiControl -------------------------------------------------------------

    bool onAdd() override;
    bool onWake() override;
    void onSleep() override;
    void inspectPostApply() override;
    /// The hand over links when useURLMouseCursor is set.
    void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    void beforeRender() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    const char* getValue() override;
    void setValue(const char* value) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

protected:
    virtual void onURL(const char* url);
    virtual void onResize(std::int32_t width, std::int32_t maxY);
    void playDeniedSound();

    std::u16string mText;
    InternedString mInitialText;
    std::int32_t mMaxChars = -1;
    std::int32_t mLineSpacing = 2;
    bool mAllowColorChars = false;
    bool mUseURLMouseCursor = false;
    bool mEnableSelection = true;
    bool mProcessTags = true;
    WeakRefPtr<SFXTrack> mDeniedSound;
    float mAlpha = 1.0f;
    std::int32_t mCursor = 0;
    bool mSelectionActive = false;
    std::int32_t mSelectionStart = 0, mSelectionEnd = 0;
    std::int32_t mSelectionAnchor = 0;
    Point2I mMouseDownPoint{0, 0};
    std::int32_t mRememberedX = 0;
    bool mRememberedXValid = false;
    Link* mPressedLink = nullptr;
    Link* mHoveredLink = nullptr;
    bool mEditVariant = false;
    bool mDirty = true;
    bool mOverrideTextColor = false;
    ColorI mTextOverrideColor{0, 0, 0, 255};

private:
    /// Asks a scroll-control parent to show rect, given in this control's
    /// own coordinates.
    void scrollParentToShow(const RectI& rect);
    struct LayoutState;
    friend struct LayoutState;

    /// UTF-8 of count UTF-16 units.
    static std::string utf8Of(const char16_t* text, std::size_t count);
    /// Drops every record of the current layout.
    void forgetLayout();
    std::int32_t clampedCursor(std::int32_t position) const;
    void drawRunText(bool selected, std::uint32_t first, std::uint32_t last, const Run& run, const Line& line,
                     const Point2I& offset);

    // Layout records; cleared when the next layout starts. Deques keep the
    // addresses runs and lines point at.
    std::deque<Style> mStyles;
    std::deque<Link> mLinks;
    std::vector<Line> mLines;
    std::vector<PlacedBitmap> mPlaced;
    std::vector<ScrollTag> mTags;
    std::int32_t mMaxY = 0;
    // Caches kept until resources are released.
    std::deque<FontEntry> mFonts;
    std::deque<BitmapEntry> mBitmapCache;
    std::string mValueBuffer;
};
