// GuiAutoScrollCtrl: moves its first child steadily along one axis over
// time, as a credits screen rolls upward: a start delay, a steady scroll
// until the far end shows (or the child has left), and, when looping, a
// reset delay before it starts over.
//
// Contract: main thread only. The cycle runs in advanceTime, which every
// tickable gets awake or not; only onTick stops while the control sleeps.
// The control sizes and places the child itself.
#pragma once

#include <cstdint>

#include "gui/controls/guiTickCtrl.h"

enum GuiAutoScrollDirection : std::int32_t
{
    autoScrollUp = 0,
    autoScrollDown = 1,
    autoScrollLeft = 2,
    autoScrollRight = 3,
};

const EngineTypeInfo& engineEnumType(GuiAutoScrollDirection);

class GuiAutoScrollCtrl : public GuiTickCtrl
{
    using Parent = GuiTickCtrl;

public:
    static ConcreteClassRep<GuiAutoScrollCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum ScrollPhase : std::int32_t
    {
        PhaseInitial = 0,
        PhaseScrolling = 1,
        PhaseComplete = 2,
        PhaseWaiting = 3,
    };

    GuiAutoScrollCtrl();

    void inspectPostApply() override;
    bool resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    bool onWake() override;
    void onSleep() override;
    void onChildRemoved(GuiControl* child) override;
    void onChildAdded(GuiControl* child) override;

    virtual void onTick();
    virtual void onStart();
    virtual void onComplete();
    virtual void onReset();

    void processTick() override { onTick(); }
    void advanceTime(float timeDelta) override;

    /// Puts the first child back at its start; nothing without a child.
    void reset();
    ScrollPhase getPhase() const { return mPhase; }

private:
    void resetChild(GuiControl* child);
    bool isScrollComplete();
    GuiControl* firstChild() const;

    GuiAutoScrollDirection mDirection = autoScrollUp;
    bool mIsLooping = true;
    bool mScrollOutOfSight = false;
    ScrollPhase mPhase = PhaseComplete;
    float mElapsedTime = 0.0f;
    float mCompleteTime = 0.0f;
    float mCurrentPosition = 0.0f;
    float mStartDelay = 3.0f;
    float mResetDelay = 5.0f;
    std::int32_t mChildBorder = 10;
    float mScrollSpeed = 1.0f;
};
