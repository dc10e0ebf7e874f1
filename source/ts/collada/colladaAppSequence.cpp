// Animation clips: their sequences, and the curves their channels bind to
// the elements they animate.
#include "ts/collada/colladaAppSequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

#include <dae/daeErrorHandler.h>
#include <dom/domAny.h>
#include <dom/domChannel.h>
#include <dom/domCommon_color_or_texture_type.h>
#include <dom/domFloat_array.h>
#include <dom/domLookat.h>
#include <dom/domMatrix.h>
#include <dom/domRotate.h>
#include <dom/domSampler.h>
#include <dom/domScale.h>
#include <dom/domSkew.h>
#include <dom/domSource.h>
#include <dom/domTranslate.h>

// ---- AnimCurveList

AnimCurveList::~AnimCurveList()
{
    // The element may have been given other user data since, so the pointer is cleared only while
    // it still names this list. Otherwise AnimCurveList::of would later hand out a destroyed list.
    if (mElement && mElement->getUserData() == this)
        mElement->setUserData(nullptr);
    while (!mCurves.empty())
        removeLast();
}

// The list owns the curve from here on and deletes it in removeLast. The channel's user data is
// how colladaSetActive finds the curve again, and a null channel is accepted.
void AnimCurveList::add(AnimCurve* curve, daeElement* channel)
{
    mCurves.push_back(curve);
    mChannels.push_back(channel);
    if (channel)
        channel->setUserData(curve);
}

void AnimCurveList::removeLast()
{
    if (mCurves.empty())
        return;
    // mCurves and mChannels run in parallel, so both lose their last entry together. The channel
    // may have been bound again and point to a newer curve; that link is left alone.
    AnimCurve* curve = mCurves.back();
    daeElement* channel = mChannels.back();
    if (channel && channel->getUserData() == curve)
        channel->setUserData(nullptr);
    mCurves.pop_back();
    mChannels.pop_back();
    delete curve;
}

// Only meant for animated elements, whose user data is a list. A channel's user data is an
// AnimCurve, so passing a channel here would cast it to the wrong type.
AnimCurveList* AnimCurveList::of(const daeElement* element)
{
    return element ? static_cast<AnimCurveList*>(const_cast<daeElement*>(element)->getUserData()) : nullptr;
}

void AnimCurveList::apply(float time, double* values, std::int32_t count) const
{
    // Written as a negated comparison so that NaN is turned away along with negative times.
    if (!values || !(time >= 0.0f))
        return;
    for (const AnimCurve* curve : mCurves)
    {
        if (!curve->active)
            continue;
        // A curve writes only its own range: with valueOffset 1 and valueCount 1 it changes
        // values[1] and leaves the rest static. Where two active curves cover the same entry, the
        // one added later is evaluated last.
        for (std::int32_t j = 0; j < curve->valueCount; ++j)
        {
            // The sum is made in 64 bits so that a large offset cannot overflow before it is
            // checked against the caller's array.
            const std::int64_t at = std::int64_t(curve->valueOffset) + j;
            if (at < 0 || at >= count)
                break;
            curve->evaluate(time, std::uint32_t(j), values[at]);
        }
    }
}

// ---- ColladaAppSequence

ColladaAppSequence::ColladaAppSequence(const domAnimation_clip* clip)
    : mClip(clip), mExtension(new ColladaExtension_animation_clip(clip)),
      mStart(float(clip ? clip->getStart() : 0.0)), mEnd(float(clip ? clip->getEnd() : 0.0))
{
}

ColladaAppSequence::~ColladaAppSequence()
{
    delete mExtension;
}

// Falls back from name to id to the word "null", treating an empty string like a missing one.
// Callers therefore always get a non-null pointer, which belongs to the clip unless it is the
// literal.
const char* ColladaAppSequence::getName()
{
    if (!mClip)
        return "null";
    if (mClip->getName() && mClip->getName()[0])
        return mClip->getName();
    if (mClip->getId() && mClip->getId()[0])
        return mClip->getId();
    return "null";
}

std::uint32_t ColladaAppSequence::getFlags()
{
    return (mExtension->cyclic ? TSShape::Cyclic : 0u) | (mExtension->blend ? TSShape::Blend : 0u);
}

namespace
{
/// Nested animations deeper than this are not read: a document cannot make
/// the walk recurse without bound.
constexpr int kMaxAnimationDepth = 64;

void colladaWarnTooDeep()
{
    daeErrorHandler::get()->handleWarning(
        "<animation> nested more than 64 deep; the deeper ones are not read");
}

// Returns null for a missing instance, a url that does not resolve and a target of another type,
// so callers need only one test.
const domAnimation* colladaAnimationOf(const domInstanceWithExtra* instance)
{
    daeElement* found = instance ? instance->getUrl().getElement() : nullptr;
    return found && found->typeID() == domAnimation::ID() ? static_cast<const domAnimation*>(found) : nullptr;
}

/// The channels and animations binding animation walks, counted no
/// further than past limit.
std::int64_t colladaBindingCost(const domAnimation* animation, std::int64_t limit, int depth)
{
    // Uses the same depth bound as colladaCollect, so animations that will not be read are not
    // charged either.
    if (depth > kMaxAnimationDepth)
        return 0;
    // One for the animation plus one per channel, then the nested ones: an animation with 3
    // channels and two children of 1 channel each costs 4 + 2 + 2 = 8. Each child gets only what
    // is left of the limit, and a result above the limit just means that it does not fit.
    std::int64_t cost = 1 + std::int64_t(animation->getChannel_array().getCount());
    const domAnimation_Array& nested = animation->getAnimation_array();
    for (std::size_t k = 0; k < nested.getCount() && cost <= limit; ++k)
        cost += colladaBindingCost(nested[k], limit - cost, depth + 1);
    return cost;
}

void colladaSetActive(const domAnimation* animation, bool active, int depth)
{
    if (depth > kMaxAnimationDepth)
    {
        colladaWarnTooDeep();
        return;
    }
    const domChannel_Array& channels = animation->getChannel_array();
    // The user data is null for a channel that was never bound or whose curve was dropped for lack
    // of keys; such channels are skipped.
    for (std::size_t k = 0; k < channels.getCount(); ++k)
        if (auto* curve = static_cast<AnimCurve*>(const_cast<domChannel*>(channels[k].cast())->getUserData()))
            curve->active = active;
    for (std::size_t k = 0; k < animation->getAnimation_array().getCount(); ++k)
        colladaSetActive(animation->getAnimation_array()[k], active, depth + 1);
}

/// The values an element holds and the names of its members.
struct ColladaTargetShape
{
    std::int32_t count = 1;
    const char* const* names = nullptr;
};

// Tells parseTarget how many values a target has and which member suffixes it knows. A suffix's
// place in its list is its index, as with ".TARGETX" at 3 for a look-at, and an empty string ends
// the list. The lists are static because the result keeps a pointer to them.
ColladaTargetShape colladaTargetShape(daeElement* element)
{
    static const char* const kXYZ[] = {".X", ".Y", ".Z", ""};
    static const char* const kRotate[] = {".X", ".Y", ".Z", ".ANGLE", ""};
    static const char* const kLookat[] = {".POSITIONX", ".POSITIONY", ".POSITIONZ", ".TARGETX", ".TARGETY",
                                          ".TARGETZ",   ".UPX",       ".UPY",       ".UPZ",     ""};
    static const char* const kSkew[] = {".ROTATEX", ".ROTATEY", ".ROTATEZ", ".AROUNDX",
                                        ".AROUNDY", ".AROUNDZ", ".ANGLE",   ""};
    static const char* const kColor[] = {".R", ".G", ".B", ".A", ""};

    const daeInt type = element->typeID();
    if (type == domTranslate::ID() || type == domScale::ID())
        return {3, kXYZ};
    if (type == domRotate::ID())
        return {4, kRotate};
    // A look-at holds nine values and a skew seven: each of their members can be a channel's target.
    if (type == domLookat::ID())
        return {9, kLookat};
    if (type == domSkew::ID())
        return {7, kSkew};
    // Matrices and float arrays have a size but no member names.
    if (type == domMatrix::ID())
        return {16, nullptr};
    if (type == domCommon_color_or_texture_type::domColor::ID())
        return {4, kColor};
    if (type == domFloat_array::ID())
    {
        // The count attribute is a claim: the values held bound the range.
        const domFloat_array* array = static_cast<const domFloat_array*>(element);
        // The smaller number wins: a count of 100 on an array holding 12 values gives 12, so no
        // curve is given a range beyond the data.
        const std::uint64_t held = std::min<std::uint64_t>(array->getCount(), array->getValue().getCount());
        return {std::int32_t(std::min<std::uint64_t>(held, INT32_MAX)), nullptr};
    }
    return {1, nullptr};
}

/// The key times of an INPUT source, read once per load: its last time
/// and its smallest step before the first backward one.
const AnimCurveLists::KeyStats& colladaKeyStats(const domSource* source, const ColladaSourceReader& times,
                                                AnimCurveLists& owned)
{
    // Many channels can share one INPUT source, so its keys are walked only for the first of them.
    // The reader must already be initialised from this same source.
    const auto known = owned.keyStats.find(source);
    if (known != owned.keyStats.end())
        return known->second;
    AnimCurveLists::KeyStats stats;
    const std::int32_t keys = times.size();
    stats.hasKeys = keys > 0;
    // The last key is taken as it stands, not the largest one: times 0, 1, 0.5 give a last time of
    // 0.5, and the walk below stops at the step of -0.5.
    if (keys > 0)
        stats.lastTime = times.floatAt(keys - 1);
    for (std::int32_t n = 1; n < keys; ++n)
    {
        const float step = times.floatAt(n) - times.floatAt(n - 1);
        if (step < 0.0f)
        {
            stats.backwards = true;
            break;
        }
        // Equal neighbouring keys count as a step of 0, which bindColladaClip later turns into the
        // lowest frame rate.
        stats.smallestStep = std::min(stats.smallestStep, step);
    }
    return owned.keyStats.emplace(source, stats).first->second;
}

/// What an INPUT's key times give the clip, with the note for keys that
/// run backwards.
void colladaApplyKeyStats(const domSource* source, const AnimCurveLists::KeyStats& stats, float& longestEnd,
                          float& smallestStep)
{
    // Runs for every channel, even when the statistics were already known, because each clip
    // gathers its own longest end and smallest step.
    if (stats.hasKeys)
        longestEnd = std::max(longestEnd, stats.lastTime);
    smallestStep = std::min(smallestStep, stats.smallestStep);
    // The keys are reported but still used; the curve is not dropped.
    if (stats.backwards)
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "<animation> INPUT '%s' has non-monotonic keys. Animation is unlikely to be imported "
                      "correctly.",
                      source && source->getId() ? source->getId() : "");
        daeErrorHandler::get()->handleError(message);
    }
}

/// What a channel's target names, searched for once per target text: the
/// binding changes no sid.
daeElement* colladaChannelTarget(const char* target, const daeElement* channel, AnimCurveLists& owned)
{
    // An empty key means the result cannot be remembered, so the target is resolved afresh.
    const std::string key = ColladaUtils::sidKey(target, channel);
    if (key.empty())
        return ColladaUtils::resolveSid(target, channel);
    const auto known = owned.targets.find(key);
    if (known != owned.targets.end())
        return known->second;
    // A failed search is stored as null too, so a missing target shared by many channels is
    // searched for once, though each channel still gives its warning.
    return owned.targets.emplace(key, ColladaUtils::resolveSid(target, channel)).first->second;
}

// Makes one curve per usable channel, hangs it on the target's list and widens longestEnd and
// smallestStep. Both are only ever extended, so the caller must set starting values.
void colladaCollect(const domAnimation* animation, float& longestEnd, float& smallestStep,
                    AnimCurveLists& owned, int depth)
{
    if (depth > kMaxAnimationDepth)
    {
        colladaWarnTooDeep();
        return;
    }
    const domChannel_Array& channels = animation->getChannel_array();
    for (std::size_t c = 0; c < channels.getCount(); ++c)
    {
        domChannel* channel = const_cast<domChannel*>(channels[c].cast());
        daeElement* found = channel->getSource().getElement();
        // Only channels driven by a <sampler> can be read; others are passed over without a
        // warning and leave no curve.
        if (!found || found->typeID() != domSampler::ID())
            continue;
        const domSampler* sampler = static_cast<const domSampler*>(found);

        const char* targetText = channel->getTarget() ? channel->getTarget() : "";
        daeElement* target = colladaChannelTarget(targetText, channel, owned);
        if (!target)
        {
            daeErrorHandler::get()->handleWarning(
                (std::string("Failed to resolve animation target: ") + targetText).c_str());
            continue;
        }

        // All channels aimed at one element share its list, for instance separate curves for X, Y
        // and Z of a <translate>. The user data only borrows the pointer; owned keeps the list
        // alive.
        AnimCurveList* list = AnimCurveList::of(target);
        if (!list)
        {
            owned.push_back(std::make_unique<AnimCurveList>(target));
            list = owned.back().get();
            target->setUserData(list);
        }
        auto* curve = new AnimCurve;
        // Handed to the list before it is filled, so the curve has an owner from the start. It
        // stays the last entry for the rest of this round, which is what lets removeLast drop the
        // right one below.
        list->add(curve, channel);

        const domInputLocal_Array& inputs = sampler->getInput_array();
        for (std::size_t k = 0; k < inputs.getCount(); ++k)
        {
            const domInputLocal* input = inputs[k];
            daeElement* element = input->getSource().getElement();
            const char* semantic = input->getSemantic();
            if (!element || element->typeID() != domSource::ID() || !semantic)
                continue;
            const domSource* source = static_cast<const domSource*>(element);
            if (std::strcmp(semantic, "INPUT") == 0)
            {
                // The reader has to be initialised before colladaKeyStats, which takes the key
                // times from it.
                curve->keyTimes.init(source);
                colladaApplyKeyStats(source, colladaKeyStats(source, curve->keyTimes, owned), longestEnd,
                                     smallestStep);
            }
            else if (std::strcmp(semantic, "OUTPUT") == 0)
                curve->keyValues.init(source);
            else if (std::strcmp(semantic, "IN_TANGENT") == 0)
                curve->inTangents.init(source);
            else if (std::strcmp(semantic, "OUT_TANGENT") == 0)
                curve->outTangents.init(source);
            else if (std::strcmp(semantic, "INTERPOLATION") == 0)
                curve->interpolationNames.init(source);
        }

        // The empty visibility elements the document repairs add take the
        // first key's value as their own.
        if (std::strcmp(target->getElementName(), "visibility") == 0 && target->typeID() == domAny::ID())
        {
            // Has to come after the inputs are read, since it needs keyValues. Once the text is
            // written it is no longer empty, so a later channel on the same element does not
            // replace it.
            domAny* visibility = static_cast<domAny*>(target);
            if (visibility->getValue() && !visibility->getValue()[0])
            {
                char text[32];
                std::snprintf(text, sizeof(text), "%g", double(curve->keyValues.floatAt(0)));
                visibility->setValue(text);
            }
        }

        // Without key times there is nothing to evaluate, so the curve is taken back. The list
        // itself stays on the target, possibly empty.
        if (curve->keyTimes.size() > 0)
        {
            const ColladaTargetShape shape = colladaTargetShape(target);
            curve->parseTarget(targetText, shape.count, shape.names);
        }
        else
            list->removeLast();
    }
    // Nested animations add to the same end time and step, so the clip's length and rate cover the
    // whole tree.
    for (std::size_t k = 0; k < animation->getAnimation_array().getCount(); ++k)
        colladaCollect(animation->getAnimation_array()[k], longestEnd, smallestStep, owned, depth + 1);
}
} // namespace

void ColladaAppSequence::setActive(bool active)
{
    if (!mClip)
        return;
    // A recorded set is final: an empty one, as left for a clip that was refused, switches
    // nothing. Without a set, the clip's own instances are followed instead.
    if (mBoundSet)
    {
        for (const domAnimation* animation : mBound)
            colladaSetActive(animation, active, 0);
        return;
    }
    const domInstanceWithExtra_Array& instances = mClip->getInstance_animation_array();
    for (std::size_t k = 0; k < instances.getCount(); ++k)
        if (const domAnimation* animation = colladaAnimationOf(instances[k]))
            colladaSetActive(animation, active, 0);
}

void collectAnimationChannels(const domAnimation* animation, float& longestEnd, float& smallestStep,
                              AnimCurveLists& owned)
{
    if (animation)
        colladaCollect(animation, longestEnd, smallestStep, owned, 0);
}

// Works in two passes: it first counts what the clip would bind, then binds it only if that fits.
// A refused clip therefore leaves no half-bound curves behind.
bool bindColladaClip(ColladaAppSequence& sequence, AnimCurveLists& owned)
{
    float longestEnd = 0.0f;
    // Starting values for a clip without keys: the end stays 0, and the step of 1000 leads to the
    // lowest rate, 15.
    float smallestStep = 1000.0f;
    // Once one clip has been refused, all later ones bound with the same lists are refused too,
    // even if they are smaller.
    if (owned.full)
    {
        sequence.setBoundAnimations({});
        return false;
    }
    if (const domAnimation_clip* clip = sequence.clip())
    {
        // An animation instanced twice by the clip is bound, and switched, once.
        std::vector<const domAnimation*> bound;
        std::unordered_set<const domAnimation*> seen;
        // The first clip to bind anything binds all it instances: it costs
        // what the document holds.
        const std::int64_t room = owned.boundElements == 0 ? std::numeric_limits<std::int64_t>::max()
                                                           : MaxBoundAnimationElements - owned.boundElements;
        std::int64_t cost = 0;
        const domInstanceWithExtra_Array& instances = clip->getInstance_animation_array();
        for (std::size_t k = 0; k < instances.getCount() && cost <= room; ++k)
        {
            const domAnimation* animation = colladaAnimationOf(instances[k]);
            if (!animation || !seen.insert(animation).second)
                continue;
            // Only the remaining room is passed on, so counting stops soon after the bound is
            // crossed instead of walking the whole document.
            cost += colladaBindingCost(animation, room - cost, 0);
            bound.push_back(animation);
        }
        if (cost > room)
        {
            owned.full = true;
            sequence.setBoundAnimations({});
            return false;
        }
        // Charged before binding, and each animation costs at least 1, so the exemption for the
        // first clip ends as soon as one has bound an animation.
        owned.boundElements += cost;
        for (const domAnimation* animation : bound)
            colladaCollect(animation, longestEnd, smallestStep, owned, 0);
        // The set is moved away, so this has to follow the loop that reads it. From then on
        // setActive switches these animations.
        sequence.setBoundAnimations(std::move(bound));
    }
    // An end of 0 is taken as not given, and the latest last key among the clip's channels
    // replaces it.
    if (sequence.getEnd() == 0.0f)
        sequence.setEnd(longestEnd);
    // A step of 0 (repeated keys) gives no finite rate: the slowest one.
    const float rate = 1.0f / smallestStep + 0.5f;
    // Adding 0.5 rounds to the nearest whole rate, kept within 15 to 60: a step of 1/30 gives 30,
    // 0.1 gives 10.5 and so 15, 0.01 gives 100.5 and so 60. The finite test must come first, or
    // the infinity from a step of 0 would pick 60.
    sequence.fps = !std::isfinite(rate) || rate < 15.0f ? 15 : rate >= 60.0f ? 60 : std::int32_t(rate);
    return true;
}
