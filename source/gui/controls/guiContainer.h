// GuiContainer: a control that lays out its child containers. A child
// container is docked to one side of what is left of the client area, or
// fills the rest; its margins keep space free around it, the container's
// padding keeps space free inside its own edges, and an undocked container
// follows its parent's size changes by its anchors.
//
// Contract: main thread only. Layout is deferred: child changes and docking
// changes only mark the container, and the pre-render walk lays it out at
// most once per frame; a change of the container's own extent lays out at
// once. Plain control children are never docked. A docking change settles
// in two walks.
#pragma once

#include <cstdint>

#include "gui/core/guiControl.h"
#include "gui/core/guiTypes.h"

namespace Docking
{
enum DockingType : std::int32_t
{
    dockNone = 1,
    dockClient = 2,
    dockTop = 4,
    dockBottom = 8,
    dockLeft = 16,
    dockRight = 32,
    /// Not docked: the sizing modes place the container.
    dockInvalid = 64,
};
} // namespace Docking

static_assert(sizeof(Docking::DockingType) == 4);

const EngineTypeInfo& engineEnumType(Docking::DockingType);
extern std::int32_t TypeGuiDockingType;

class GuiContainer : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiContainer> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Bits of the layout marks.
    enum UpdateFlags : std::uint32_t
    {
        updateSelf = 1u << 1,
        updateParent = 1u << 2,
    };

    GuiContainer();

    bool reorder(SimObject* object, SimObject* target) override;
    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    void onParentResized(const RectI& oldParentRect, const RectI& newParentRect) override;
    void beforeRender() override;
    void onChildRemoved(GuiControl* child) override;
    void onChildAdded(GuiControl* child) override;

    virtual void setDocking(std::int32_t mode);
    /// The area the children are laid out in, in this control's coordinates;
    /// its extent may be zero or negative when the padding exceeds the size.
    virtual RectI getClientRect();
    virtual bool layoutControls(RectI clientRect);
    /// Places control by mode inside clientRect and takes the space it used
    /// from clientRect; false when nothing was placed.
    virtual bool dockControl(GuiContainer* control, std::int32_t mode, RectI& clientRect);
    /// Moves and stretches an undocked control by this container's anchors
    /// after its parent grew by parentExtentDelta; true when it resized.
    virtual bool anchorControl(GuiControl* control, const Point2I& parentExtentDelta);

    /// The docking that governs layout: a value naming no mode counts as
    /// not docked.
    std::int32_t getDocking() const;
    std::int32_t getDockingField() const { return mDocking; }
    const RectSpacingI& getMargin() const { return mMargin; }
    const RectSpacingI& getPadding() const { return mPadding; }
    void setMargin(const RectSpacingI& margin) { mMargin = margin; }
    void setPadding(const RectSpacingI& padding) { mPadding = padding; }
    void setAnchors(bool top, bool bottom, bool left, bool right);
    std::uint32_t getUpdateLayout() const { return mUpdateLayout; }
    void setUpdateLayout(std::uint32_t flags) { mUpdateLayout |= flags; }
    void setValidDockingMask(std::uint32_t mask) { mValidDockingMask = mask; }

protected:
    std::uint32_t mUpdateLayout = 0;
    std::int32_t mDocking = Docking::dockInvalid;
    RectSpacingI mMargin;
    RectSpacingI mPadding;
    bool mAnchorTop = true;
    bool mAnchorBottom = false;
    bool mAnchorLeft = true;
    bool mAnchorRight = false;
    std::uint32_t mValidDockingMask = 63;

private:
    static bool setDockingField(void* object, const char* index, const char* data);
};
