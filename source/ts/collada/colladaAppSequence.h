// A COLLADA <animation_clip> as a sequence of the shape loader, and the
// binding of its animations' channels to the elements they drive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dom/domAnimation.h>
#include <dom/domAnimation_clip.h>

#include "ts/collada/colladaExtensions.h"
#include "ts/collada/colladaUtils.h"
#include "ts/loader/appSequence.h"

class ColladaAppSequence : public AppSequence
{
public:
    explicit ColladaAppSequence(const domAnimation_clip* clip);
    ~ColladaAppSequence() override;

    /// Switches the curves of every animation the clip instances.
    void setActive(bool active) override;
    const char* getName() override;
    float getStart() override { return mStart; }
    float getEnd() override { return mEnd; }
    std::uint32_t getFlags() override;

    void setEnd(float end) { mEnd = end; }
    /// The distinct animations binding gave the clip's curves: setActive
    /// switches theirs alone once they are set.
    void setBoundAnimations(std::vector<const domAnimation*> animations)
    {
        mBound = std::move(animations);
        mBoundSet = true;
    }
    const domAnimation_clip* clip() const { return mClip; }
    const ColladaExtension_animation_clip& extension() const { return *mExtension; }

private:
    const domAnimation_clip* mClip;
    ColladaExtension_animation_clip* mExtension;
    float mStart;
    float mEnd;
    std::vector<const domAnimation*> mBound;
    bool mBoundSet = false;
};

/// The curve lists a load attached to document elements; freed with it.
/// Beside them, what the load learnt of the key times of each INPUT source
/// it met, so that many channels sharing one source read its keys once.
struct AnimCurveLists : std::vector<std::unique_ptr<AnimCurveList>>
{
    struct KeyStats
    {
        float lastTime = 0.0f;
        float smallestStep = 1000.0f;
        bool hasKeys = false;
        bool backwards = false;
    };
    std::unordered_map<const domSource*, KeyStats> keyStats;
    /// What each channel target met names, by ColladaUtils::sidKey: many
    /// channels naming one target search below its node once.
    std::unordered_map<std::string, daeElement*> targets;
    /// The channels and animations the load's clips have bound so far.
    std::int64_t boundElements = 0;
    /// Set when a clip would have bound past the bound: no clip after it binds.
    bool full = false;
};

/// The channels and animations (each nested one counted) all clips of one
/// load may bind together: each clip binds its own curves, so a document
/// of many clips instancing one animation of many channels would otherwise
/// cost the clips times the channels.
constexpr std::int64_t MaxBoundAnimationElements = 1 << 16;

/// Binds a curve to the target of every <channel> of animation and of its
/// nested animations, appending new lists to owned. longestEnd grows to the
/// last key time of every INPUT; smallestStep shrinks to the smallest step
/// between keys before the first backward one.
void collectAnimationChannels(const domAnimation* animation, float& longestEnd, float& smallestStep,
                              AnimCurveLists& owned);

/// Binds the clip's animations and settles what its keys decide: the end
/// when the clip gives none (0), and the frame rate, 1 / smallest step
/// rounded, within 15 to 60. The first clip of the load to bind anything
/// binds all it instances; after it, a clip with which the load's clips
/// would bind more than MaxBoundAnimationElements binds nothing, nor does
/// any clip after it: false then.
bool bindColladaClip(ColladaAppSequence& sequence, AnimCurveLists& owned);
