// Animated objects and their datablock: the scheme file reader, the class
// records and the animation programme.
#include "qv/units/animatedObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <tinyxml.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "core/stream/fileStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "krn_common/streamExtensions.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

std::int32_t TypeAnimatedObjectRef = -1;
std::int32_t TypeAnimatedObjectDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<AnimatedObject> gTypeAnimatedObjectRef(&TypeAnimatedObjectRef,
                                                                   "TypeAnimatedObjectRef");
SimObjectRefConsoleBaseType<AnimatedObjectData> gTypeAnimatedObjectDataRef(&TypeAnimatedObjectDataRef,
                                                                           "TypeAnimatedObjectDataRef");

// Both halves of the programme, updatePlaying and updateStopped, report under this one name.
constexpr const char* kUpdateOrigin = "AnimatedObject::updateAnimationState";

/// "n" sets both ends, "a-b" each; any other count of pieces leaves them.
void readSchemeRange(const TiXmlElement& element, const char* attribute, std::int32_t& min, std::int32_t& max)
{
    // A missing attribute leaves both ends as the caller had them, so the entry's defaults stand.
    // "5" gives 5 and 5, "3-8" gives 3 and 8.
    const char* text = element.Attribute(attribute);
    if (!text)
        return;
    const std::vector<String> pieces = CIO::splitString(text, "-");
    if (pieces.size() == 1)
        min = max = StreamEx::readInt32(pieces[0].c_str());
    else if (pieces.size() == 2)
    {
        min = StreamEx::readInt32(pieces[0].c_str());
        max = StreamEx::readInt32(pieces[1].c_str());
    }
}

/// The text of the element's first child when that child is text.
const char* schemeText(const TiXmlElement& element)
{
    // Only the first child counts: a part that is empty or opens with a nested element yields
    // null, and readSchemeEntries skips it.
    const TiXmlNode* first = element.FirstChild();
    return first && first->ToText() ? first->Value() : nullptr;
}

/// The simulation time plus whole seconds, wrapping as the clock does.
std::uint32_t secondsFromNow(std::uint32_t now, std::int32_t seconds)
{
    // The cast keeps the arithmetic unsigned, where wrapping is well defined. With now at 12,000
    // and 5 seconds the result is 17,000.
    return now + 1000u * static_cast<std::uint32_t>(seconds);
}
} // namespace

// ---- AnimatedObjectData ------------------------------------------------------------------

ConcreteClassRep<AnimatedObjectData>
    AnimatedObjectData::sClassRep("AnimatedObjectData", "TypeAnimatedObjectData", &StaticShapeData::sClassRep,
                                  "", "", AbstractClassRep::GameGroupMask, AbstractClassRep::DataBlockKind);

const EngineTypeInfo* AnimatedObjectData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<AnimatedObjectData, _Private::_ConcreteClassBase<AnimatedObjectData>>>
        sType("AnimatedObjectData", &EngineExportScope::root(), "", StaticShapeData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AnimatedObjectData::getType() const
{
    return staticGetType();
}

void AnimatedObjectData::initPersistFields()
{
    // StaticShapeData's registration: "dynamicType" with its help, then the
    // shape datablock's fields.
    Parent::registerFields();
    // The field holds the bare scheme name; loadAnimScheme adds the folder and the ".xml" ending.
    addTypedField("animScheme", TypeRealString, fieldOffset(&AnimatedObjectData::animScheme), "");
}

AnimatedObjectData::~AnimatedObjectData() = default;

// The scheme is read whatever the server flag says, and only after the parent's own preload has
// succeeded. A scheme that fails to load fails the whole datablock, with the reason in errorText.
bool AnimatedObjectData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    return loadAnimScheme(errorText);
}

// Each failure returns before mAnimSchemeEntries is touched, so a failed reload keeps the entries
// of the last good one. Every false return from here sets errorText.
bool AnimatedObjectData::loadAnimScheme(String& errorText)
{
    const String path = String(SchemeFolder) + animScheme + ".xml";
    // A name that climbs out of the schemes folder reads as a missing file.
    FileStream file;
    // The name test comes first, so a refused name is never opened. Two dots in a row are refused
    // anywhere in the name, even in one like "a..b".
    if (std::strstr(animScheme.c_str(), "..") || !file.open(path, Quenor::FS::AccessMode::Read))
    {
        errorText = String::format("Anim scheme file not found: %s", path.c_str());
        return false;
    }
    StreamEx::TiXmlStreamDocument document;
    const bool loaded = document.loadStream(file);
    // Closed before the result is looked at, so the failure path and the success path both leave
    // the file closed.
    file.close();
    if (!loaded)
    {
        // The first line is the fixed text; the parser's reason (what broke,
        // and at which row and column) follows on a line of its own, since
        // the path alone leaves a designer to search the whole file.
        errorText = String::format("Anim scheme file failed to load: %s\n%s", path.c_str(),
                                   document.errorReason().c_str());
        return false;
    }
    // This looks for an element, so an XML declaration or a comment ahead of the root does not
    // count as one.
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
    {
        errorText = String::format("Failed to find a root in an anim scheme file: %s", path.c_str());
        document.Clear();
        return false;
    }
    if (String(root->Value()).compare("animScheme", 0, String::NoCase) != 0)
    {
        errorText = String::format("Root invalid in an anim scheme file: %s", path.c_str());
        return false;
    }
    // Cleared only now that the document is accepted, so a reload replaces the list instead of
    // adding to it. Objects keep a draw number, not a pointer into the list, and check it against
    // the new total on their next step.
    mAnimSchemeEntries.clear();
    readSchemeEntries(*root, mAnimSchemeEntries);
    return true;
}

// Every child element of the root is taken as an entry, whatever its name; only the names of the
// parts inside it matter. A repeated intro, main or outro replaces the earlier text, while each
// blend is added to the list. Parts with other names are ignored.
void AnimatedObjectData::readSchemeEntries(const TiXmlElement& root, std::vector<AnimSchemeEntry>& entries)
{
    for (const TiXmlElement* element = root.FirstChildElement(); element;
         element = element->NextSiblingElement())
    {
        AnimSchemeEntry entry;
        std::int32_t weight = 1;
        const char* chance = element->Attribute("chanceMultiplier");
        if (chance && *chance)
        {
            weight = StreamEx::readInt32(chance);
            // The lower bound matters beyond the odds: every stored entry owns at least one draw,
            // so drawsEnd rises strictly from entry to entry, as the search in schemeEntryOfDraw
            // needs. A multiplier of 0 or -3 therefore counts as 1.
            weight = weight < 1 ? 1 : (weight > MaxChanceMultiplier ? MaxChanceMultiplier : weight);
        }
        for (const TiXmlElement* part = element->FirstChildElement(); part; part = part->NextSiblingElement())
        {
            const char* text = schemeText(*part);
            if (!text)
                continue;
            const String name(part->Value());
            if (name.compare("intro", 0, String::NoCase) == 0)
                entry.intro = text;
            else if (name.compare("main", 0, String::NoCase) == 0)
            {
                entry.main = text;
                readSchemeRange(*part, "length", entry.lengthMin, entry.lengthMax);
                readSchemeRange(*part, "cycles", entry.cyclesMin, entry.cyclesMax);
                readSchemeRange(*part, "noBlendTime", entry.noBlendTimeMin, entry.noBlendTimeMax);
            }
            else if (name.compare("blend", 0, String::NoCase) == 0)
                entry.blends.emplace_back(text);
            else if (name.compare("outro", 0, String::NoCase) == 0)
                entry.outro = text;
        }
        // The main sequence is the one part an entry must have. Without it the entry is dropped
        // and takes no draws, so the odds of the others are unaffected.
        if (entry.main.isEmpty())
            continue;
        // Each entry is kept once with its weight; the draws it owns follow
        // the earlier entries' (as many as a 32-bit draw can count). A draw
        // index stands where the entry's copies would, so the choice, its
        // distribution and the entry a draw picks are as if each entry were
        // stored once per unit of weight.
        const std::int32_t before = schemeDraws(entries);
        // Compared by subtraction because before + weight could itself overflow. Stopping here
        // drops this entry and all that follow it, even a later one with a smaller weight.
        if (before > std::numeric_limits<std::int32_t>::max() - weight)
            break;
        entry.weight = weight;
        // Weights 2, 1 and 3 give ends 2, 3 and 6: draws 0 and 1 belong to the first entry, 2 to
        // the second, and 3 to 5 to the third.
        entry.drawsEnd = before + weight;
        entries.push_back(std::move(entry));
    }
}

// The last entry's end is also the total of all weights, so valid draws run from 0 to this value
// minus 1.
std::int32_t AnimatedObjectData::schemeDraws(const std::vector<AnimSchemeEntry>& entries)
{
    return entries.empty() ? 0 : entries.back().drawsEnd;
}

// Finds the first entry whose end lies above the draw. With ends 2, 3 and 6, draw 2 passes over
// the first entry, since 2 is not below 2, and lands on the second. The list must not be empty; a
// draw past the total falls to the last entry.
const AnimSchemeEntry& AnimatedObjectData::schemeEntryOfDraw(const std::vector<AnimSchemeEntry>& entries,
                                                             std::int32_t draw)
{
    const auto found = std::upper_bound(entries.begin(), entries.end(), draw,
                                        [](std::int32_t value, const AnimSchemeEntry& entry)
                                        { return value < entry.drawsEnd; });
    return found == entries.end() ? entries.back() : *found;
}

// ---- AnimatedObject: registration ------------------------------------------------------------

ConcreteClassRep<AnimatedObject> AnimatedObject::sClassRep("AnimatedObject", "TypeAnimatedObject",
                                                           &StaticShape::sClassRep, "", "",
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::NetObjectKind);

const EngineTypeInfo* AnimatedObject::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<AnimatedObject, _Private::_ConcreteClassBase<AnimatedObject>>>
        sType("AnimatedObject", &EngineExportScope::root(), "", StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AnimatedObject::getType() const
{
    return staticGetType();
}

AnimatedObject::~AnimatedObject() = default;

bool AnimatedObject::onNewDataBlock(GameBaseData* data, bool reload)
{
    // Data of another type is refused before the object changes.
    auto* animated = dynamic_cast<AnimatedObjectData*>(data);
    if (!animated)
        return false;
    mDataBlock = animated;
    if (!Parent::onNewDataBlock(data, reload))
        return false;
    // The datablock's own hook runs on the server object alone, and only once the parent has
    // accepted the data.
    if (isServerObject())
        mDataBlock->onNewDataBlock(this);
    return true;
}

void AnimatedObject::advanceTime(float seconds)
{
    // The parent goes first, so the programme below judges the slots as this time step has left
    // them.
    Parent::advanceTime(seconds);
    updateAnimationState();
}

// ---- AnimatedObject: the programme -------------------------------------------------------------

std::int32_t AnimatedObject::findSequence(const String& name) const
{
    // The lookup takes two steps, from text to name index and from name index to sequence; a name
    // the shape does not know ends it at -1. The shape instance must exist, which
    // updateAnimationState checks before any of this runs.
    const TSShape* shape = getShapeInstance()->getShape();
    const std::int32_t nameIndex = shape->findNameIndex(name);
    return nameIndex < 0 ? -1 : shape->findSequence(nameIndex);
}

// The index is used unchecked, so callers must pass a valid one: updatePlaying tests the range
// first, and updateStopped passes only a sequence it has just found.
bool AnimatedObject::isCyclic(std::int32_t sequence) const
{
    return (getShapeInstance()->getShape()->sequences[std::size_t(sequence)].flags & TSShape::Cyclic) != 0;
}

// Takes one step of the programme: an entry plays its intro, main and outro, then another entry is
// drawn. While the main slot plays, updatePlaying decides whether to stop it or start a blend;
// once it has stopped, updateStopped chooses what plays next. mPhase carries the position between
// the two: MainDuePhase while an intro plays, MainPlayingPhase during the main, OutroPhase during
// the outro. In any other slot state the programme waits.
void AnimatedObject::updateAnimationState()
{
    // An empty scheme must stop here: with no draws, updateStopped would ask for a random number
    // from 0 to -1 and then look up an entry in an empty list.
    if (!getShapeInstance() || !mDataBlock || mDataBlock->mAnimSchemeEntries.empty())
        return;
    const std::vector<AnimSchemeEntry>& entries = mDataBlock->mAnimSchemeEntries;
    // The programme steps with the frames: its draws stay off the dice, or
    // the frame rate would change the rolls of a fight.
    const CRandomSystem::PresentationScope presentation;
    switch (getScriptThread(MainSlot).state)
    {
    case ScriptThread::Play:
        updatePlaying(entries);
        break;
    case ScriptThread::Stop:
        updateStopped(entries);
        break;
    default:
        break;
    }
}

void AnimatedObject::updatePlaying(const std::vector<AnimSchemeEntry>& entries)
{
    const ScriptThread& main = getScriptThread(MainSlot);
    if (!main.thread)
    {
        CIO::warning("%s - thread playing but still is nullptr.", kUpdateOrigin);
        return;
    }
    const std::int32_t sequence = main.thread->getSequence();
    // Checked before isCyclic uses the number as an index into the shape's sequences.
    if (sequence < 0 || std::size_t(sequence) >= getShapeInstance()->getShape()->sequences.size())
    {
        CIO::warning("%s - thread playing an incorrect sequence.", kUpdateOrigin);
        stopScriptThread(MainSlot);
        return;
    }
    // A reloaded scheme may have fewer draws than the one mStateIndex was drawn from. Once the
    // slot has stopped, updateStopped sees the same mismatch and draws afresh.
    if (mStateIndex < 0 || mStateIndex >= AnimatedObjectData::schemeDraws(entries))
    {
        CIO::warning("%s - invalid anim state idx: %d.", kUpdateOrigin, mStateIndex);
        stopScriptThread(MainSlot);
        return;
    }
    const AnimSchemeEntry& entry = AnimatedObjectData::schemeEntryOfDraw(entries, mStateIndex);
    switch (mPhase)
    {
    // updateStopped moves on to MainDuePhase before it starts an intro, so a playing thread should
    // not be found in this phase.
    case IntroPhase:
        CIO::warning("%s - invalid anim phase.", kUpdateOrigin);
        stopScriptThread(MainSlot);
        return;
    // An intro or outro has to end by itself, since no timer covers these phases; a cyclic
    // sequence would hold the programme here for good.
    case MainDuePhase:
    case OutroPhase:
        if (isCyclic(sequence))
        {
            CIO::warning("%s - cyclic sequence in intro/outro phase.", kUpdateOrigin);
            stopScriptThread(MainSlot);
        }
        return;
    case MainPlayingPhase:
        break;
    default:
        CIO::warning("%s - unknown anim phase.", kUpdateOrigin);
        stopScriptThread(MainSlot);
        return;
    }

    // A non-cyclic main ends by itself.
    if (!isCyclic(sequence))
        return;
    const std::uint32_t now = Sim::getCurrentTime();
    const bool blending = getScriptThread(BlendSlot).state == ScriptThread::Play;
    // An end time of 0 means no limit. Past the limit the step returns in either case, so no new
    // blend starts and one already running is the last.
    if (mMainEndTime != 0 && now >= mMainEndTime)
    {
        // The main keeps looping until a running blend has ended.
        if (!blending)
            stopScriptThread(MainSlot);
        return;
    }
    if (blending || entry.blends.empty())
        return;
    // Zero means no blend is scheduled yet. The first step with no blend running only sets the
    // waiting time; the blend itself starts on a later step.
    if (mNextBlendTime == 0)
    {
        mNextBlendTime =
            secondsFromNow(now, CRandomSystem::getRandInt(entry.noBlendTimeMin, entry.noBlendTimeMax));
        return;
    }
    if (now < mNextBlendTime)
        return;
    // Both bounds can be drawn, hence the minus 1; the list is known to hold at least one name
    // from the check above.
    const std::int32_t pick =
        CRandomSystem::getRandInt(0, static_cast<std::int32_t>(entry.blends.size()) - 1);
    const String& blendName = entry.blends[std::size_t(pick)];
    const std::int32_t blend = findSequence(blendName);
    if (blend < 0)
    {
        // mNextBlendTime stays: the next step draws again.
        CIO::warning("%s - sequence %s not found.", kUpdateOrigin, blendName.c_str());
        return;
    }
    // The blend runs in its own slot while the main goes on. With the time back at 0, and steps
    // returning early while a blend plays, the next wait is counted from the blend's end and not
    // from its start.
    setScriptThreadSequence(BlendSlot, blend, true);
    mNextBlendTime = 0;
}

// Walks through the phases until something starts to play. A break leaves only the switch, so the
// loop goes straight on with the new phase in the same step; a return means a sequence was started
// or the step gives up. An entry without a usable intro thus reaches its main without a frame's
// delay.
void AnimatedObject::updateStopped(const std::vector<AnimSchemeEntry>& entries)
{
    // An entry is drawn as often as its weight says.
    const std::int32_t count = AnimatedObjectData::schemeDraws(entries);
    // A list that shrank under the current entry starts over.
    if (mStateIndex >= count)
        mStateIndex = -1;
    // Every entry change below means an entry had nothing to play; as many
    // changes as there are entries end the step, so that a scheme whose
    // sequences the shape lacks cannot loop for ever.
    const std::size_t changeLimit = entries.size();
    std::size_t entryChanges = 0;
    for (;;)
    {
        bool first = false;
        // The very first entry, or the first after a shrunken list, skips its intro and begins
        // with the main, as if it had been running already.
        if (mStateIndex == -1)
        {
            mStateIndex = CRandomSystem::getRandInt(0, count - 1);
            mPhase = MainDuePhase;
            first = true;
        }
        const AnimSchemeEntry& entry = AnimatedObjectData::schemeEntryOfDraw(entries, mStateIndex);
        switch (mPhase)
        {
        case IntroPhase:
        {
            // What the previous entry left must go before the new main starts. A cyclic main with
            // lengthMin 0 sets no end time of its own, so an old one already past would stop it on
            // its first step.
            mMainEndTime = 0;
            mCyclesTarget = 0;
            mCyclesDone = 0;
            // Moved on before the intro plays, so that the next stop finds the main due; a missing
            // intro falls through to the main at once.
            mPhase = MainDuePhase;
            const std::int32_t intro = findSequence(entry.intro);
            if (intro >= 0)
            {
                setScriptThreadSequence(MainSlot, intro, true);
                return;
            }
            break;
        }
        case MainDuePhase:
        {
            const std::int32_t main = findSequence(entry.main);
            // Without its main the entry is abandoned: OutroPhase here goes directly to the next
            // draw, and this entry's outro is not played.
            if (main < 0)
            {
                CIO::warning("%s - sequence %s not found.", kUpdateOrigin, entry.main.c_str());
                mPhase = OutroPhase;
                break;
            }
            setScriptThreadSequence(MainSlot, main, true);
            // A main that opens the programme starts somewhere in its first 95 percent, so objects
            // created together do not all begin at the same frame.
            if (first)
                setScriptThreadPosition(MainSlot, CRandomSystem::getRandFloat(0.0f, 0.95f));
            const bool cyclic = isCyclic(main);
            // A length in seconds applies to a cyclic main only. A range of 5 to 10, started at
            // 20,000, ends the main between 25,000 and 30,000.
            if (cyclic && entry.lengthMin != 0)
                mMainEndTime = secondsFromNow(Sim::getCurrentTime(),
                                              CRandomSystem::getRandInt(entry.lengthMin, entry.lengthMax));
            // A repeated main comes through here again, so the target is drawn only while it is
            // still 0; otherwise each repeat would draw a new one. Cyclic mains take no cycle
            // count.
            if (!cyclic && mCyclesTarget == 0 && entry.cyclesMin != 0)
                mCyclesTarget =
                    static_cast<std::uint32_t>(CRandomSystem::getRandInt(entry.cyclesMin, entry.cyclesMax));
            mPhase = MainPlayingPhase;
            mNextBlendTime = 0;
            return;
        }
        case MainPlayingPhase:
        {
            // Reached when a main has stopped. With a target of 3, the first two stops send it
            // back to MainDuePhase and the third goes on to the outro. With a target of 0 a single
            // stop is enough.
            ++mCyclesDone;
            if (mCyclesTarget != 0 && mCyclesDone < mCyclesTarget)
            {
                mPhase = MainDuePhase;
                break;
            }
            mCyclesTarget = 0;
            mCyclesDone = 0;
            mPhase = OutroPhase;
            const std::int32_t outro = findSequence(entry.outro);
            if (outro >= 0)
            {
                setScriptThreadSequence(MainSlot, outro, true);
                return;
            }
            break;
        }
        case OutroPhase:
        {
            // mPhase stays at OutroPhase on this return, so the next step tries again with a fresh
            // count. With two unplayable entries a step makes two changes and then gives up until
            // the next one.
            if (entryChanges == changeLimit)
                return;
            ++entryChanges;
            std::int32_t next = CRandomSystem::getRandInt(0, count - 1);
            // Drawing the current number again moves to the one after it, wrapping at the end:
            // with 5 draws, a second 4 becomes 0. Draws are compared, not entries, so an entry
            // owning draws 0 and 1 can still follow itself.
            if (next == mStateIndex && count > 1)
                next = next + 1 == count ? 0 : next + 1;
            mStateIndex = next;
            mPhase = IntroPhase;
            break;
        }
        default:
            CIO::warning("%s - unknown anim phase.", kUpdateOrigin);
            return;
        }
    }
}

ENGINE_EXPORT_CREATE(AnimatedObjectData);
ENGINE_EXPORT_STATIC_GET_TYPE(AnimatedObjectData);
ENGINE_EXPORT_CREATE(AnimatedObject);
ENGINE_EXPORT_STATIC_GET_TYPE(AnimatedObject);
