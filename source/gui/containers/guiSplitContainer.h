// GuiSplitContainer: splits its area between two child containers, the
// panels, with a bar between them that the user drags. Vertical puts the
// first panel left of the bar, Horizontal above it. A fixed panel keeps its
// size when the container is resized; a hidden fixed panel collapses to its
// edge.
//
// Contract: main thread only. Only the first two children count, and only
// when both are containers; otherwise layout, dragging and the minimum
// extent do nothing, or answer the container's own minimum. A drag moves
// only the split point; the panels follow at the next layout pass.
#pragma once

#include <cstdint>

#include "gui/controls/guiContainer.h"

class GuiSplitContainer : public GuiContainer
{
    using Parent = GuiContainer;

public:
    static ConcreteClassRep<GuiSplitContainer> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum Orientation : std::int32_t
    {
        Vertical = 0,
        Horizontal = 1,
    };

    enum FixedPanel : std::int32_t
    {
        None = 0,
        FirstPanel = 1,
        SecondPanel = 2,
    };

    GuiSplitContainer();

    Point2I getMinExtent() const override;
    void chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    bool layoutControls(RectI clientRect) override;

    virtual Point2I getSplitPoint() const { return mSplitPoint; }
    virtual RectI getSplitRect() const { return mSplitRect; }
    /// Moves the split point toward point within the panels' minimum
    /// extents and the client rectangle; nothing when a panel is missing.
    virtual void solvePanelConstraints(Point2I point, GuiContainer* panel1, GuiContainer* panel2,
                                       const RectI& clientRect);

    bool isDragging() const { return mDragging; }
    std::int32_t getFixedSize() const { return mFixedSize; }

private:
    /// The first two children as containers; null when there is none.
    GuiContainer* panel(std::uint32_t index) const;
    bool vertical() const { return mOrientation == Vertical; }
    /// Makes child index a named Client panel, creating one when missing.
    void preparePanel(std::uint32_t index, const char* name);

    FixedPanel mFixedPanel = None;
    std::int32_t mFixedSize = 100;
    Orientation mOrientation = Vertical;
    std::int32_t mSplitterSize = 2;
    Point2I mSplitPoint{300, 100};
    RectI mSplitRect{0, 0, 2, 2};
    bool mDragging = false;
};

const EngineTypeInfo& engineEnumType(GuiSplitContainer::Orientation);
const EngineTypeInfo& engineEnumType(GuiSplitContainer::FixedPanel);
