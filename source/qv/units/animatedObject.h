// AnimatedObject: a placed shape that plays an endless random programme of
// animations, and AnimatedObjectData, its datablock, which reads the
// programme's entries from an animation-scheme file when it is preloaded.
//
// A scheme file ("scripts/data/animations/schemes/<animScheme>.xml") lists
// entries under an "animScheme" root; each names an optional intro, a main
// sequence (required), blends played over a looping main and an optional
// outro, with timing ranges and a selection weight. The object plays intro,
// main and outro on script thread slot 0 and blends on slot 1. The
// programme's state is local to each instance and never sent. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "qnr/shapes/staticShape.h"

class TiXmlElement;

/// One entry of an animation scheme.
struct AnimSchemeEntry
{
    String intro;
    /// Never empty in a stored entry.
    String main;
    String outro;
    std::vector<String> blends;
    /// Seconds a cyclic main plays; 0 = no limit.
    std::int32_t lengthMin = 0;
    std::int32_t lengthMax = 0;
    /// Seconds of pause before each blend over a cyclic main.
    std::int32_t noBlendTimeMin = 0;
    std::int32_t noBlendTimeMax = 0;
    /// Times a non-cyclic main plays in a row; 0 = once.
    std::int32_t cyclesMin = 0;
    std::int32_t cyclesMax = 0;
    /// How many draws of the random choice pick it (its chance multiplier).
    std::int32_t weight = 1;
    /// The sum of the weights up to and including this entry: the draws
    /// below it and at or above the previous entry's pick this one.
    std::int32_t drawsEnd = 1;
};

class AnimatedObjectData : public StaticShapeData
{
    using Parent = StaticShapeData;

public:
    static ConcreteClassRep<AnimatedObjectData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Folder of the scheme files; the name and ".xml" follow.
    static constexpr const char* SchemeFolder = "scripts/data/animations/schemes/";
    /// The largest weight an entry takes.
    static constexpr std::int32_t MaxChanceMultiplier = 100;

    ~AnimatedObjectData() override;

    /// The shape datablock's preload, then the scheme file; a scheme that
    /// cannot be read fails the preload with its reason in errorText.
    bool preload(bool server, String& errorText) override;

    /// Reads the file into mAnimSchemeEntries; false with the reason (which
    /// holds the full path) in errorText.
    bool loadAnimScheme(String& errorText);
    /// Appends the entries under a scheme root, each once with its weight
    /// and the end of the draws it owns (drawsEnd); entries without a main
    /// name are dropped.
    static void readSchemeEntries(const TiXmlElement& root, std::vector<AnimSchemeEntry>& entries);
    /// The number of draws the entries share (the sum of their weights).
    static std::int32_t schemeDraws(const std::vector<AnimSchemeEntry>& entries);
    /// The entry a draw in [0, schemeDraws) picks.
    static const AnimSchemeEntry& schemeEntryOfDraw(const std::vector<AnimSchemeEntry>& entries,
                                                    std::int32_t draw);

    String animScheme;
    std::vector<AnimSchemeEntry> mAnimSchemeEntries;
};

class AnimatedObject : public StaticShape
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<AnimatedObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Where the programme stands on slot 0.
    enum Phase : std::int32_t
    {
        IntroPhase = 0,
        MainDuePhase = 1,
        MainPlayingPhase = 2,
        OutroPhase = 3,
    };
    /// Slot 0 plays intro, main and outro; slot 1 the blends.
    static constexpr std::int32_t MainSlot = 0;
    static constexpr std::int32_t BlendSlot = 1;

    ~AnimatedObject() override;

    /// False for a datablock that is not an AnimatedObjectData or that the
    /// static shape refuses. A server object raises the datablock's
    /// onNewDataBlock a second time (the static shape raised it once).
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// The shape's own time step, then one programme step.
    void advanceTime(float seconds) override;
    /// One programme step; nothing without a shape instance, a datablock or
    /// scheme entries.
    void updateAnimationState();

    AnimatedObjectData* mDataBlock = nullptr;
    /// Simulation milliseconds at which a looping main ends; 0 = no limit.
    std::uint32_t mMainEndTime = 0;
    /// Simulation milliseconds from which the next blend may start; 0 = not
    /// scheduled.
    std::uint32_t mNextBlendTime = 0;
    /// The current entry; -1 before the first.
    /// The draw that chose the current entry; -1 = none.
    std::int32_t mStateIndex = -1;
    /// Plays of a non-cyclic main due, and done so far; 0 = once.
    std::uint32_t mCyclesTarget = 0;
    std::uint32_t mCyclesDone = 0;
    std::int32_t mPhase = IntroPhase;

private:
    /// The index of the named sequence of the shape, -1 when missing.
    std::int32_t findSequence(const String& name) const;
    bool isCyclic(std::int32_t sequence) const;
    void updatePlaying(const std::vector<AnimSchemeEntry>& entries);
    void updateStopped(const std::vector<AnimSchemeEntry>& entries);
};

extern std::int32_t TypeAnimatedObjectRef;
extern std::int32_t TypeAnimatedObjectDataRef;
