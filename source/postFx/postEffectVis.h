// PostEffectVis: a debugging aid that opens, for any post effect, floating
// windows showing its output target and its first four inputs as they were
// when it last drew. The windows live in one cursor-less dialog control
// pushed on the canvas named "Canvas".
//
// Contract: main thread only. Entries hold weak references: deleting a
// visualised effect or one of its windows empties that slot, and nothing
// touches a deleted control. Without a canvas, operations that need the
// content control report it and do nothing else.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/tVector.h"

class GuiBitmapCtrl;
class GuiControl;
class GuiWindowCtrl;
class PostEffect;

class PostEffectVis
{
public:
    /// Target, then inputs 0 to 3.
    static constexpr std::uint32_t WindowCount = 5;

    struct Entry
    {
        SimObjectPtr<PostEffect> effect;
        SimObjectPtr<GuiWindowCtrl> window[WindowCount];
        SimObjectPtr<GuiBitmapCtrl> bitmap[WindowCount];
    };

    /// The process visualiser, or null outside the module's life.
    static PostEffectVis* get() { return smSingleton; }
    static void create();
    static void destroy();

    void open(PostEffect* effect);
    void setVisible(bool visible);
    void clear();
    void onWindowClosed(GuiWindowCtrl* window);
    /// Made on first use; null without a canvas.
    GuiControl* getContentControl();
    const Vector<Entry>& getEntries() const { return mEntries; }

    /// Shows what the effect drew in its windows.
    static void onEffectRendered(PostEffect* effect);
    /// At the start of a frame every window of an effect that is not
    /// on-demand looks disabled until the effect draws again.
    static void refreshDisabled();

private:
    void setDisabledCaption(Entry& entry, std::uint32_t index);
    void effectRendered(PostEffect* effect);
    void startFrame();
    bool contentAwake() const;

    Vector<Entry> mEntries;
    SimObjectPtr<GuiControl> mContent;

    static inline PostEffectVis* smSingleton = nullptr;
};
