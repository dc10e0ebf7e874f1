// GuiMessageVectorCtrl: the chat view over a MessageVector. Each message
// becomes one or more word-wrapped rows (later rows indented); occurrences
// of up to 16 patterns are drawn in the match colour, underlined, and a
// click on one calls the script method "urlClickCallback" with its text.
// The control sizes its height to its rows and, inside a scroll control,
// keeps showing the bottom when a line arrives while the bottom shows.
//
// Contract: main thread only. Layouts exist only while the control is
// awake and attached; the vector's notices drive every change.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "gui/core/guiControl.h"
#include "gui/utility/messageVector.h"

class GuiMessageVectorCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiMessageVectorCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    static constexpr std::uint32_t MaxMatches = 16;

    /// One row's piece: UTF-16 positions, last inclusive; match -1 is plain.
    struct RowRun
    {
        std::int32_t match = -1;
        std::int32_t first = 0;
        std::int32_t last = -1;
    };
    struct MatchSpan
    {
        std::int32_t pattern = 0;
        // Bytes of the UTF-8 text (what a click hands out) ...
        std::int32_t firstByte = 0;
        std::int32_t lastByte = 0;
        // ... and the same characters in UTF-16 units (what runs cut at).
        std::int32_t first = 0;
        std::int32_t last = 0;
    };
    struct WrapSpan
    {
        std::int32_t first = 0;
        std::int32_t last = 0;
    };
    struct LineLayout
    {
        std::vector<MatchSpan> matches;
        std::vector<WrapSpan> wraps;
        std::vector<std::vector<RowRun>> rows;
        std::uint32_t firstRow = 0;
    };

    GuiMessageVectorCtrl();
    ~GuiMessageVectorCtrl() override;

    bool onWake() override;
    void onSleep() override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void getScrollStep(std::int32_t& rowHeight, std::int32_t& columnWidth) override;

    virtual void onLineAdded(std::uint32_t index);
    virtual void onLineRemoved(std::uint32_t index);
    virtual void onVectorDestroyed();

    /// False while asleep; an existing attachment is dropped first (warned).
    bool attach(MessageVector* vector);
    /// Warns when nothing is attached.
    void detach();
    bool isAttached() const { return mVector != nullptr; }
    MessageVector* getVector() const { return mVector; }

    std::uint32_t getRowCount() const { return mRowCount; }
    std::int32_t getRowHeight() const;
    const std::vector<LineLayout>& getLayouts() const { return mLines; }
    /// The line and match under a local point; both -1 when no match is hit.
    void hitTestMatch(const Point2I& local, std::int32_t& line, std::int32_t& match);

private:
    static void spectatorNotice(void* user, std::uint32_t kind, std::uint32_t index);
    void findMatches(const char* text, LineLayout& layout) const;
    void wrapLine(const std::u16string& text, LineLayout& layout);
    static void splitRuns(LineLayout& layout);
    void renumber();
    void fitHeight();

    std::int32_t mLineSpacing = 0;
    std::int32_t mLineContinuedIndex = 10;
    InternedString mAllowedMatches[MaxMatches];
    ColorI mMatchColor{0, 0, 255, 255};
    std::int32_t mMaxColorIndex = 9;

    MessageVector* mVector = nullptr;
    std::vector<LineLayout> mLines;
    std::uint32_t mRowCount = 0;
    bool mMouseDown = false;
    std::int32_t mPressedLine = -1;
    std::int32_t mPressedMatch = -1;
};
