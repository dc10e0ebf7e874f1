// TSShapeConstructor: the script methods on sequences and their triggers,
// and their registration. The setters edit the shape through its sequence
// edits (the priority and the cyclic flag directly) and record their command
// once the edit took effect.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "math/mathTypes.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
// Flags, integers and points are turned into text by these helpers because the change set records
// each command's arguments as text.
String seqBoolText(bool value)
{
    return value ? "1" : "0";
}
String seqIntText(std::int32_t value)
{
    return String::format("%d", value);
}
// %g writes up to six significant digits and drops trailing zeros, so (5, 0, 0.25) becomes "5 0
// 0.25", the blank separated form in which scripts write a point.
String seqPointText(const Point3F& value)
{
    return String::format("%g %g %g", double(value.x), double(value.y), double(value.z));
}
} // namespace

std::int32_t TSShapeConstructor::findSequenceOrLog(const char* method, const String& name) const
{
    // The index itself is the result here, and a negative one means not found and already logged,
    // so callers return their fallback without logging again. An empty name has no special
    // meaning, unlike in findNodeOrLog, since sequences have no root level.
    const std::int32_t index = mShape->getSequenceIndex(name);
    if (index < 0)
        Con::errorLine("TSShapeConstructor::%s: Could not find sequence named '%s'", method, name.c_str());
    return index;
}

// Splits a source such as "player.dts run" into the path "player.dts" and the sequence name "run".
// The split is at the last blank or tab, so of several words only the last becomes the name: "a b
// c" gives "a b" and "c".
void TSShapeConstructor::splitSequenceSource(const String& source, String& path, String& sequenceName)
{
    const char* text = source.c_str();
    const char* blank = std::strrchr(text, ' ');
    const char* tab = std::strrchr(text, '\t');
    // Takes whichever of the two separators stands later in the text, so blanks and tabs can be
    // mixed.
    const char* split = blank > tab ? blank : tab;
    // Without a separator the whole text is the path and the sequence name is empty. This is also
    // the way a plain name of an existing sequence takes.
    if (!split)
    {
        path = source;
        sequenceName = String();
        return;
    }
    const char* name = split + 1;
    // No blank or tab can follow the split, but other white space such as a line end can, and is
    // skipped. The test below 128 keeps the bytes of multi-byte characters away from isspace,
    // whose answer for them depends on the locale.
    while (static_cast<unsigned char>(*name) < 128 && std::isspace(static_cast<unsigned char>(*name)))
        ++name;
    // The length leaves the separator out of the path. A source that ends in a separator, such as
    // "walk ", gives the path "walk" and an empty name.
    path = String(text, std::uint32_t(split - text));
    sequenceName = String(name);
}

// ---- Getters -------------------------------------------------------------------------------------

std::int32_t TSShapeConstructor::getSequenceCount()
{
    return std::int32_t(mShape->sequences.size());
}

// Answers with a negative index for an unknown name and logs nothing, so scripts can use it to
// test for a sequence. The methods that need the sequence go through findSequenceOrLog instead.
std::int32_t TSShapeConstructor::getSequenceIndex(const String& name)
{
    return mShape->getSequenceIndex(name);
}

String TSShapeConstructor::getSequenceName(std::int32_t index)
{
    const std::int32_t count = getSequenceCount();
    // Valid indices run from 0 to getSequenceCount() - 1. Anything else is logged and answered
    // with an empty string before the shape is asked.
    if (index < 0 || index >= count)
    {
        Con::errorLine("TSShapeConstructor::getSequenceName: index out of range (0-%d)", count - 1);
        return String();
    }
    return mShape->getSequenceName(index);
}

String TSShapeConstructor::getSequenceSource(const String& name)
{
    const std::int32_t index = findSequenceOrLog("getSequenceSource", name);
    if (index < 0)
        return String();
    const TSShape::SequenceSource& source = mShape->sequences[std::size_t(index)].sourceData;
    char text[512];
    // Joins four fields with tabs: the origin, the first frame, the last frame and the total.
    // Frames 0 to 4 of a 30 frame "walk" read "walk", 0, 4, 30. Tabs keep the fields apart even
    // when the origin contains blanks.
    std::snprintf(text, sizeof(text), "%s\t%d\t%d\t%d", source.from.c_str(), source.start, source.end, source.total);
    return String(text);
}

std::int32_t TSShapeConstructor::getSequenceFrameCount(const String& name)
{
    const std::int32_t index = findSequenceOrLog("getSequenceFrameCount", name);
    // An unknown sequence gives 0 after its console line, so the index is not used on the table.
    return index < 0 ? 0 : mShape->sequences[std::size_t(index)].numKeyframes;
}

float TSShapeConstructor::getSequencePriority(const String& name)
{
    const std::int32_t index = findSequenceOrLog("getSequencePriority", name);
    // The shape keeps the priority as an integer, so a fraction given to setSequencePriority does
    // not come back. An unknown sequence gives 0, which can also be a real priority.
    return index < 0 ? 0.0f : float(mShape->sequences[std::size_t(index)].priority);
}

// Works out the motion from one ground frame to the next, as a translation followed by Euler
// angles. Only the first two ground frames are read. A sequence without usable ground frames
// leaves both values as they were constructed.
String TSShapeConstructor::getSequenceGroundSpeed(const String& name)
{
    const std::int32_t index = findSequenceOrLog("getSequenceGroundSpeed", name);
    if (index < 0)
        return String();
    const TSShape::Sequence& seq = mShape->sequences[std::size_t(index)];
    Point3F trans;
    Point3F rot;
    // 64-bit arithmetic lets f + 1 be formed below without overflow, whatever firstGroundFrame
    // holds.
    const std::int64_t f = seq.firstGroundFrame;
    // The shorter of the two tables sets the limit, so one range test covers both the translation
    // and the rotation read at the same index.
    const std::int64_t frames = std::int64_t(std::min(mShape->groundTranslations.size(), mShape->groundRotations.size()));
    if (seq.numGroundFrames >= 1 && f >= 0 && f < frames)
    {
        // With one ground frame the motion is measured from the origin.
        const bool two = seq.numGroundFrames >= 2 && f + 1 < frames;
        // With firstGroundFrame 4, two ground frames and six entries in the tables, f + 1 = 5 is
        // below 6, so entry 4 is the start and entry 5 the end. If the sequence has just one,
        // entry 4 becomes the end.
        const Point3F t0 = two ? mShape->groundTranslations[std::size_t(f)] : Point3F();
        const Point3F t1 = mShape->groundTranslations[std::size_t(two ? f + 1 : f)];
        trans.set(t1.x - t0.x, t1.y - t0.y, t1.z - t0.z);
        QuaternionF q0 = two ? mShape->groundRotations[std::size_t(f)].getQuatF() : QuaternionF();
        const QuaternionF q1 = mShape->groundRotations[std::size_t(two ? f + 1 : f)].getQuatF();
        // Equal rotations mean no turn, so the step through a matrix is skipped and rot keeps its
        // initial value.
        if (!(q0 == q1))
        {
            QuaternionF step;
            // The inverse of the first rotation combined with the second leaves the turn between
            // them. Subtracting the Euler angles of the two frames would not give that turn in
            // general.
            step.mul(q0.inverse(), q1);
            MatrixF m;
            step.setMatrix(m);
            rot = m.toEuler();
        }
    }
    char text[256];
    std::snprintf(text, sizeof(text), "%g %g %g %g %g %g", double(trans.x), double(trans.y), double(trans.z),
                  double(rot.x), double(rot.y), double(rot.z));
    return String(text);
}

bool TSShapeConstructor::getSequenceCyclic(const String& name)
{
    const std::int32_t index = findSequenceOrLog("getSequenceCyclic", name);
    // An unknown sequence answers false, the same as one that is not cyclic; the console line
    // tells them apart.
    return index >= 0 && mShape->sequences[std::size_t(index)].testFlags(TSShape::Cyclic);
}

// Reports the blend flag, the reference sequence and the reference frame, separated by tabs. An
// unknown sequence gives a bare "0" without tabs, which a script that reads the first field takes
// for a non-blend.
String TSShapeConstructor::getSequenceBlend(const String& name)
{
    const std::int32_t index = findSequenceOrLog("getSequenceBlend", name);
    if (index < 0)
        return "0";
    const TSShape::Sequence& seq = mShape->sequences[std::size_t(index)];
    char text[512];
    // The reference name and frame come from the sequence's source data, not from the flag, so the
    // three fields are read independently of one another.
    std::snprintf(text, sizeof(text), "%d\t%s\t%d", seq.testFlags(TSShape::Blend) ? 1 : 0,
                  seq.sourceData.extra.c_str(), seq.sourceData.extraValue);
    return String(text);
}

std::int32_t TSShapeConstructor::getTriggerCount(const String& name)
{
    const std::int32_t index = findSequenceOrLog("getTriggerCount", name);
    return index < 0 ? 0 : mShape->sequences[std::size_t(index)].numTriggers;
}

// Lists one trigger as "frame state", in the terms addTrigger and removeTrigger take: the keyframe
// number and a signed state number. index counts within this sequence, not within the trigger
// table that the sequences share.
String TSShapeConstructor::getTrigger(const String& name, std::int32_t index)
{
    const std::int32_t seqIndex = findSequenceOrLog("getTrigger", name);
    if (seqIndex < 0)
        return String();
    const TSShape::Sequence& seq = mShape->sequences[std::size_t(seqIndex)];
    // Added in 64 bits, so that a large index cannot overflow the sum before the tests below have
    // judged it.
    const std::int64_t at = std::int64_t(seq.firstTrigger) + index;
    // Two ranges are tested: index against this sequence's own triggers, so that those of a
    // neighbour are not reported, and the resulting position against the shared table, so that the
    // read stays inside it.
    if (index < 0 || index >= seq.numTriggers || at < 0 || std::uint64_t(at) >= mShape->triggers.size())
    {
        Con::errorLine("TSShapeConstructor::getTrigger: index out of range (0-%d)", seq.numTriggers - 1);
        return String();
    }
    const TSShape::Trigger& trigger = mShape->triggers[std::size_t(at)];
    // The keyframe addTrigger stored, so a listed trigger removes by its frame:
    // scaled by the keyframe count instead, a trigger on the last keyframe
    // would read back one frame past the end, which removeTrigger refuses.
    const std::int32_t frame =
        std::int32_t(std::lround(double(trigger.pos) * double(std::max(1, seq.numKeyframes - 1))));
    // The mask keeps the low 30 bits, which hold the state, and drops the top bit, which is read
    // separately as the sign.
    const std::uint32_t bits = trigger.state & 0x3fffffffu;
    std::int32_t state = 0;
    // Shifts until nothing is left, so the number of rounds is the position of the highest bit.
    // Bits of 4, binary 100, take three rounds and give state 3; no bits at all give 0.
    for (std::uint32_t b = bits; b; b >>= 1)
        ++state; // the highest state bit, counted from 1
    // The top bit tells a positive state from a negative one. The stored value 0x80000004
    // therefore reads as 3, and 0x00000004 as -3.
    if (!(trigger.state & 0x80000000u))
        state = -state;
    char text[32];
    // Two 32-bit integers with signs, a blank and the end mark take at most 24 characters, so the
    // buffer of 32 holds them.
    std::snprintf(text, sizeof(text), "%d %d", frame, state);
    return String(text);
}

// ---- Setters ---------------------------------------------------------------------------------------

bool TSShapeConstructor::setSequencePriority(const String& name, float priority)
{
    ChangeSet::Command cmd("setSequencePriority");
    // The command records the priority as it was passed in, before it is cut to an integer.
    // Running the command again goes through the same conversion.
    cmd.addArgs(name, String::format("%g", double(priority)));
    const std::int32_t index = findSequenceOrLog("setSequencePriority", name);
    if (index < 0)
        return false;
    // Truncated toward zero. A value no 32-bit integer holds (or not a number)
    // has no defined conversion, so it is refused.
    if (!(std::fabs(priority) < 2147483520.0f))
    {
        // The limit is the largest float below 2 to the power 31, and the comparison is strict. It
        // is written as a negated "less than" because comparisons with a value that is not a
        // number are false, which sends such a value here as well.
        Con::errorLine("TSShapeConstructor::setSequencePriority: Invalid priority %g", double(priority));
        return false;
    }
    // The cast drops the fraction, so 4.9 is stored as 4 and -4.9 as -4. It comes after the range
    // test because converting an out-of-range float is undefined.
    mShape->sequences[std::size_t(index)].priority = std::int32_t(priority);
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::setSequenceGroundSpeed(const String& name, const Point3F& transSpeed,
                                                const Point3F& rotSpeed)
{
    ChangeSet::Command cmd("setSequenceGroundSpeed");
    cmd.addArgs(name, seqPointText(transSpeed), seqPointText(rotSpeed));
    // The shape finds the sequence and rebuilds its ground frames. This method does no look-up of
    // its own, so a refusal comes back as false without a console line from here.
    if (!mShape->setSequenceGroundSpeed(name, transSpeed, rotSpeed))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::setSequenceCyclic(const String& name, bool cyclic)
{
    ChangeSet::Command cmd("setSequenceCyclic");
    cmd.addArgs(name, seqBoolText(cyclic));
    const std::int32_t index = findSequenceOrLog("setSequenceCyclic", name);
    if (index < 0)
        return false;
    TSShape::Sequence& seq = mShape->sequences[std::size_t(index)];
    // A flag that already has the wanted value counts as success, but nothing is recorded, so
    // repeated calls do not fill the change set with commands that change nothing.
    if (seq.testFlags(TSShape::Cyclic) == cyclic)
        return true;
    // Only the cyclic bit is touched, and the other flags of the sequence stay as they are. The
    // cast forms the complement as an unsigned 32-bit value.
    if (cyclic)
        seq.flags |= TSShape::Cyclic;
    else
        seq.flags &= ~std::uint32_t(TSShape::Cyclic);
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::setSequenceBlend(const String& name, bool blend, const String& blendSeq,
                                          std::int32_t blendFrame)
{
    ChangeSet::Command cmd("setSequenceBlend");
    cmd.addArgs(name, seqBoolText(blend), blendSeq, seqIntText(blendFrame));
    // The index is not needed, as the shape takes the name. The call is there so that an unknown
    // sequence is logged under this method's name.
    if (findSequenceOrLog("setSequenceBlend", name) < 0)
        return false;
    // The reference sequence and frame are judged by the shape. If it refuses them, the call
    // returns false and the command is not recorded.
    if (!mShape->setSequenceBlend(name, blend, blendSeq, blendFrame))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::renameSequence(const String& oldName, const String& newName)
{
    ChangeSet::Command cmd("renameSequence");
    cmd.addArgs(oldName, newName);
    // Only the old name is looked up here. Whether the new one is free is decided by the shape,
    // whose refusal is returned as false.
    if (findSequenceOrLog("renameSequence", oldName) < 0)
        return false;
    if (!mShape->renameSequence(oldName, newName))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::addSequence(const String& source, const String& name, std::int32_t start,
                                     std::int32_t end, bool padRot, bool padTrans)
{
    ChangeSet::Command cmd("addSequence");
    // The source is recorded whole, before the split below. A repeated command then passes through
    // splitSequenceSource again and arrives at the same path and name.
    cmd.addArgs(source, name, seqIntText(start), seqIntText(end), seqBoolText(padRot), seqBoolText(padTrans));
    String path;
    String srcName;
    splitSequenceSource(source, path, srcName);
    // srcName is the sequence inside the source, and name is what the new sequence will be called
    // in this shape. Swapping the two strings would still compile, so their order matters here.
    if (!mShape->addSequence(Quenor::Path(path.c_str()), srcName, name, start, end, padRot, padTrans))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::removeSequence(const String& name)
{
    ChangeSet::Command cmd("removeSequence");
    cmd.addArgs(name);
    // The name goes straight to the shape, so an unknown sequence shows up as a false result and
    // not as a console line from this method.
    if (!mShape->removeSequence(name))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::addTrigger(const String& name, std::int32_t keyframe, std::int32_t state)
{
    ChangeSet::Command cmd("addTrigger");
    cmd.addArgs(name, seqIntText(keyframe), seqIntText(state));
    // The keyframe and the signed state are handed over as given. getTrigger turns the stored
    // position and bits back into the same two numbers.
    if (!mShape->addTrigger(name, keyframe, state))
        return false;
    mChangeSet.add(cmd);
    return true;
}

bool TSShapeConstructor::removeTrigger(const String& name, std::int32_t keyframe, std::int32_t state)
{
    ChangeSet::Command cmd("removeTrigger");
    cmd.addArgs(name, seqIntText(keyframe), seqIntText(state));
    // The trigger is chosen by keyframe and state, not by its index. A script that has its index
    // reads both numbers with getTrigger first and passes them on.
    if (!mShape->removeTrigger(name, keyframe, state))
        return false;
    mChangeSet.add(cmd);
    return true;
}

// ---- Registration ------------------------------------------------------------------------------------

namespace
{
// These entries work like those of the node methods: checkShape comes first, and while it refuses,
// the script gets a fallback value and the method is not run.
std::int32_t tsc_getSequenceCount(TSShapeConstructor* self)
{
    return self->checkShape("getSequenceCount") ? self->getSequenceCount() : 0;
}
std::int32_t tsc_getSequenceIndex(TSShapeConstructor* self, String name)
{
    return self->checkShape("getSequenceIndex") ? self->getSequenceIndex(name) : -1;
}
String tsc_getSequenceName(TSShapeConstructor* self, std::int32_t index)
{
    return self->checkShape("getSequenceName") ? self->getSequenceName(index) : String();
}
String tsc_getSequenceSource(TSShapeConstructor* self, String name)
{
    return self->checkShape("getSequenceSource") ? self->getSequenceSource(name) : String();
}
std::int32_t tsc_getSequenceFrameCount(TSShapeConstructor* self, String name)
{
    return self->checkShape("getSequenceFrameCount") ? self->getSequenceFrameCount(name) : 0;
}
// The fallback here is -1, while the method itself answers 0 for an unknown sequence, so the two
// cases give different numbers.
float tsc_getSequencePriority(TSShapeConstructor* self, String name)
{
    return self->checkShape("getSequencePriority") ? self->getSequencePriority(name) : -1.0f;
}
bool tsc_setSequencePriority(TSShapeConstructor* self, String name, float priority)
{
    return self->checkShape("setSequencePriority") && self->setSequencePriority(name, priority);
}
String tsc_getSequenceGroundSpeed(TSShapeConstructor* self, String name)
{
    return self->checkShape("getSequenceGroundSpeed") ? self->getSequenceGroundSpeed(name) : String();
}
bool tsc_setSequenceGroundSpeed(TSShapeConstructor* self, String name, const Point3F& transSpeed,
                                const Point3F& rotSpeed)
{
    return self->checkShape("setSequenceGroundSpeed") && self->setSequenceGroundSpeed(name, transSpeed, rotSpeed);
}
// The && yields false when checkShape refuses, the same answer as for a sequence that is not
// cyclic.
bool tsc_getSequenceCyclic(TSShapeConstructor* self, String name)
{
    return self->checkShape("getSequenceCyclic") && self->getSequenceCyclic(name);
}
bool tsc_setSequenceCyclic(TSShapeConstructor* self, String name, bool cyclic)
{
    return self->checkShape("setSequenceCyclic") && self->setSequenceCyclic(name, cyclic);
}
// The fallback is an empty string, whereas an unknown sequence in a loaded shape gives "0".
String tsc_getSequenceBlend(TSShapeConstructor* self, String name)
{
    return self->checkShape("getSequenceBlend") ? self->getSequenceBlend(name) : String();
}
bool tsc_setSequenceBlend(TSShapeConstructor* self, String name, bool blend, String blendSeq,
                          std::int32_t blendFrame)
{
    return self->checkShape("setSequenceBlend") && self->setSequenceBlend(name, blend, blendSeq, blendFrame);
}
bool tsc_renameSequence(TSShapeConstructor* self, String oldName, String newName)
{
    return self->checkShape("renameSequence") && self->renameSequence(oldName, newName);
}
bool tsc_addSequence(TSShapeConstructor* self, String source, String name, std::int32_t start, std::int32_t end,
                     bool padRot, bool padTrans)
{
    return self->checkShape("addSequence") && self->addSequence(source, name, start, end, padRot, padTrans);
}
bool tsc_removeSequence(TSShapeConstructor* self, String name)
{
    return self->checkShape("removeSequence") && self->removeSequence(name);
}
std::int32_t tsc_getTriggerCount(TSShapeConstructor* self, String name)
{
    return self->checkShape("getTriggerCount") ? self->getTriggerCount(name) : 0;
}
String tsc_getTrigger(TSShapeConstructor* self, String name, std::int32_t index)
{
    return self->checkShape("getTrigger") ? self->getTrigger(name, index) : String();
}
bool tsc_addTrigger(TSShapeConstructor* self, String name, std::int32_t keyframe, std::int32_t state)
{
    return self->checkShape("addTrigger") && self->addTrigger(name, keyframe, state);
}
bool tsc_removeTrigger(TSShapeConstructor* self, String name, std::int32_t keyframe, std::int32_t state)
{
    return self->checkShape("removeTrigger") && self->removeTrigger(name, keyframe, state);
}
} // namespace

ENGINE_SCRIPT_METHOD0_HEADED(TSShapeConstructor, getSequenceCount, tsc_getSequenceCount,
                             "virtual S32 getSequenceCount()", "Get the total number of sequences in the shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequenceIndex, tsc_getSequenceIndex,
                            "virtual S32 getSequenceIndex( const char* name)",
                            "Find the index of the sequence with the given name; -1 when there is none, as when "
                            "testing for a \"walk\" sequence.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequenceName, tsc_getSequenceName,
                            "virtual const char* getSequenceName( S32 index )",
                            "Get the name of the indexed sequence (0 to getSequenceCount()-1).");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequenceSource, tsc_getSequenceSource,
                            "virtual const char* getSequenceSource( const char* name )",
                            "Get information about where the sequence data came from: the TAB separated \"from "
                            "reserved start end total\", where from is a DSQ path or an existing sequence's name "
                            "(empty for sequences embedded in the shape), start and end the first and last source "
                            "frames used and total the number of source frames.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequenceFrameCount, tsc_getSequenceFrameCount,
                            "virtual S32 getSequenceFrameCount( const char* name )",
                            "Get the number of keyframes in the sequence.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequencePriority, tsc_getSequencePriority,
                            "virtual F32 getSequencePriority( const char* name )", "Get the priority of a sequence.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setSequencePriority, tsc_setSequencePriority,
                            "virtual bool setSequencePriority( const char* name, F32 priority )",
                            "Set the priority of a sequence.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequenceGroundSpeed, tsc_getSequenceGroundSpeed,
                            "virtual const char* getSequenceGroundSpeed( const char* name )",
                            "Get the ground speed of the sequence as \"trans.x trans.y trans.z rot.x rot.y rot.z\"; "
                            "only the first two ground frames are examined and the speed is taken as constant.");
// The one default belongs to rotSpeed, the last parameter. A call with a name and a translation
// speed thus sets a motion without rotation.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setSequenceGroundSpeed, tsc_setSequenceGroundSpeed,
                            "virtual bool setSequenceGroundSpeed( const char* name, Point3F transSpeed, Point3F "
                            "rotSpeed )",
                            "Set the translation and rotation ground speed of the sequence by generating ground "
                            "keyframes in place of existing ones; transSpeed in world units per frame, rotSpeed in "
                            "radians per frame (default \"0 0 0\"), as \"run\" with \"5 0 0\" or \"spin\" with "
                            "\"0 0 0\", \"4 0 0\".",
                            Point3F::Zero);
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequenceCyclic, tsc_getSequenceCyclic,
                            "virtual bool getSequenceCyclic( const char* name )",
                            "Check if this sequence is cyclic (looping).");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setSequenceCyclic, tsc_setSequenceCyclic,
                            "virtual bool setSequenceCyclic( const char* name, bool cyclic )",
                            "Mark a sequence as cyclic or non-cyclic, as \"ambient\" true and \"shoot\" false.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getSequenceBlend, tsc_getSequenceBlend,
                            "virtual const char* getSequenceBlend( const char* name )",
                            "Get information about blended sequences: the TAB separated blend flag, reference "
                            "sequence and reference frame; the last two only for sequences made blends with "
                            "setSequenceBlend.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, setSequenceBlend, tsc_setSequenceBlend,
                            "virtual bool setSequenceBlend( const char* name, bool blend, const char* blendSeq, S32 "
                            "blendFrame )",
                            "Mark a sequence as a blend or non-blend. A blend plays on top of other sequences, its "
                            "node transforms kept relative to a reference frame, as \"look\", true, \"root\", 0.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, renameSequence, tsc_renameSequence,
                            "virtual bool renameSequence( const char* oldName, const char* newName )",
                            "Rename a sequence; names are unique, so this fails when the new name is taken, as "
                            "\"walking\" to \"walk\".");
// The four defaults fill start, end, padRot and padTrans in that order, so a call needs just the
// source and the name. It then takes frames 0 to the last, pads rotations and does not pad
// translations.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, addSequence, tsc_addSequence,
                            "virtual bool addSequence( const char* source, const char* name, S32 start, S32 end, bool "
                            "padRot, bool padTrans )",
                            "Add a new sequence from an existing sequence's name, or a DTS, DAE or DSQ file "
                            "optionally followed by the name of one sequence in it (a shape path followed by \" "
                            "run\"). start (default 0) and end (default -1, the last frame) choose the frames. padRot "
                            "and padTrans add root-pose rotation or translation keys for nodes the source does not "
                            "animate but whose root pose differs from this shape's. Examples copy \"ambient\" from a "
                            "DTS file, \"run\" from a DAE file, a whole DSQ file, and frames 0 to 4 and 4 to the end "
                            "of an existing \"walk\".",
                            0, -1, true, false);
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, removeSequence, tsc_removeSequence,
                            "virtual bool removeSequence( const char* name )", "Remove the sequence from the shape.");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getTriggerCount, tsc_getTriggerCount,
                            "virtual S32 getTriggerCount( const char* name )",
                            "Get the number of triggers in the specified sequence.");
// To clear a sequence's triggers, a script reads each text here and passes its two numbers to
// removeTrigger. Going from the last index down avoids skipping entries as the list shrinks.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, getTrigger, tsc_getTrigger,
                            "virtual const char* getTrigger( const char* name, S32 index )",
                            "Get information about the indexed trigger (0 to getTriggerCount()-1) as \"frame "
                            "state\", as when listing all triggers of \"back\".");
// Neither the keyframe nor the state has a default, here or in removeTrigger, so scripts give both
// numbers.
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, addTrigger, tsc_addTrigger,
                            "virtual bool addTrigger( const char* name, S32 keyframe, S32 state )",
                            "Add a new trigger to the sequence at a keyframe with a state, as (\"walk\", 3, 1) or "
                            "(\"walk\", 5, -1).");
ENGINE_SCRIPT_METHOD_HEADED(TSShapeConstructor, removeTrigger, tsc_removeTrigger,
                            "virtual bool removeTrigger( const char* name, S32 keyframe, S32 state )",
                            "Remove a trigger from the sequence, as (\"walk\", 3, 1).");
