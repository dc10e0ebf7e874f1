// The character's queue of unit commands. Slot 0 is the current command;
// every command that leaves the queue is handed to onRemoveCmd first.
#include "krn_common/characterCommon.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
/// The display name of a command for traces.
String commandText(const unitCmd& command)
{
    return CConverterCommon::cmdToString(command.getCode(), command.getCategory());
}

SimTime currentSimTime()
{
    return Sim::getCurrentTime();
}
} // namespace

// Queue methods call this after their change is complete, so the controller refreshes its input
// state from the final queue. It does nothing for a character that is not controlled, or while
// there is no controller.
void CCharacterCommon::afterQueueChange()
{
    if (isControlled())
        if (CGC* controller = CGC::get())
            controller->updateInputState();
}

void CCharacterCommon::onRemoveCmd(const unitCmd& /*command*/, std::int32_t /*formerIndex*/) {}

// The index must be below mCmdCount. It is not checked here, so callers test it first; on an empty
// queue the unsigned count would wrap.
void CCharacterCommon::removeCmdSlot(std::uint32_t index)
{
    // The copy is taken before the shift overwrites the slot, and the hook runs while the queue
    // still holds the command at its old index.
    const unitCmd removed = mCmds[index];
    onRemoveCmd(removed, static_cast<std::int32_t>(index));
    for (std::uint32_t i = index; i + 1 < mCmdCount; ++i)
        mCmds[i] = mCmds[i + 1];
    --mCmdCount;
    // The slot freed at the end goes back to a default command, so no stale copy stays behind the
    // count.
    mCmds[mCmdCount] = unitCmd();
    if (mCmdCount == 0)
        mIdleSince = currentSimTime();
}

void CCharacterCommon::addCmd(const unitCmd& command)
{
    if (mCmdCount >= MaxCommands)
    {
        CIO::warning("%s - too many commands, ignoring.", "CCharacterCommon::addCmd");
        return;
    }
    mCmds[mCmdCount++] = command;
    if (mTraceCmds)
        CIO::test("(%d) %s received a command: %s", mId, mName, commandText(command).c_str());
    afterQueueChange();
}

void CCharacterCommon::insertCmd(std::int32_t position, const unitCmd& command)
{
    if (mCmdCount >= MaxCommands)
    {
        CIO::warning("%s - too many commands, ignoring.", "CCharacterCommon::insertCmd");
        return;
    }
    // The sign is tested before the cast, since a negative number would become a huge unsigned
    // one. A position equal to mCmdCount is valid and appends.
    if (position < 0 || std::uint32_t(position) > mCmdCount)
    {
        CIO::warning("%s - wrong position, ignoring.", "CCharacterCommon::insertCmd");
        return;
    }
    // Shifting starts at the end so that no slot is overwritten before it is copied: with three
    // commands and position 1, slot 2 goes to 3, then slot 1 to 2.
    for (std::uint32_t i = mCmdCount; i > std::uint32_t(position); --i)
        mCmds[i] = mCmds[i - 1];
    mCmds[position] = command;
    ++mCmdCount;
    if (mTraceCmds)
        CIO::test("(%d) %s inserted a command: %s", mId, mName, commandText(command).c_str());
    afterQueueChange();
}

void CCharacterCommon::moveCmd(std::int32_t position)
{
    if (position < 0 || std::uint32_t(position) >= mCmdCount)
    {
        CIO::warning("%s - wrong position, ignoring.", "CCharacterCommon::moveCmd");
        return;
    }
    // Rotates the front part of the queue: A, B, C with position 2 becomes C, A, B. Nothing leaves
    // the queue, so onRemoveCmd is not called and the count stays.
    const unitCmd moved = mCmds[position];
    for (std::int32_t i = position; i > 0; --i)
        mCmds[i] = mCmds[i - 1];
    mCmds[0] = moved;
    if (mTraceCmds)
        CIO::test("(%d) %s move a command: %s from: %d to: %d position.", mId, mName, commandText(moved).c_str(), position, 0);
    afterQueueChange();
}

void CCharacterCommon::popFirstCmd()
{
    if (mCmdCount == 0)
    {
        CIO::warning("%s - trying to pop a non-existant command!", "CCharacterCommon::popFirstCmd");
        CIO::warning("Zero command: %s", commandText(mCmds[0]).c_str());
        return;
    }
    if (mTraceCmds)
        CIO::test("(%d) %s popped first cmd, which was %s", mId, mName, commandText(mCmds[0]).c_str());
    removeCmdSlot(0);
    afterQueueChange();
}

void CCharacterCommon::removeAnimCmds()
{
    if (mTraceCmds)
        CIO::test("(%d) %s removes all commands of type: %d", mId, mName, int(unitCmd::CategoryAnimation));
    // The index stays put after a removal because the next command slides into the same slot. Two
    // animations in slots 0 and 1 are therefore both reported to onRemoveCmd with index 0.
    for (std::uint32_t i = 0; i < mCmdCount;)
    {
        if (mCmds[i].getCategory() == unitCmd::CategoryAnimation)
            removeCmdSlot(i);
        else
            ++i;
    }
    afterQueueChange();
}

void CCharacterCommon::removeCmdsOfType(std::int32_t code, std::int32_t category)
{
    if (mTraceCmds)
        CIO::test("(%d) %s removes all commands of type %d with ID %d", mId, mName, category, code);
    // Taking the move from a walking character must also end the walk. TeleportTo settles it on
    // its current tile and empties the queue through clearCmds, commands of other types included.
    if (code == unitCmd::CodeMove && category == unitCmd::CategoryMovement && isWalking())
        TeleportTo(mTile);
    for (std::uint32_t i = 0; i < mCmdCount;)
    {
        if (mCmds[i].getCode() == code && mCmds[i].getCategory() == category)
            removeCmdSlot(i);
        else
            ++i;
    }
    afterQueueChange();
}

void CCharacterCommon::removeCmdAt(std::int32_t index)
{
    if (mTraceCmds)
        CIO::test("(%d) %s removes a command by index %d", mId, mName, index);
    if (index < 0 || std::uint32_t(index) >= mCmdCount)
        return;
    if (index == 0 && isWalking())
    {
        // TeleportTo clears the queue itself. A changed count shows that the command at slot 0 is
        // already gone, and a second removal would hit another command or an empty queue.
        const std::uint32_t before = mCmdCount;
        TeleportTo(mTile);
        if (mCmdCount != before)
        {
            afterQueueChange();
            return;
        }
    }
    removeCmdSlot(std::uint32_t(index));
    afterQueueChange();
}

void CCharacterCommon::clearCmds()
{
    if (mTraceCmds)
        CIO::test("(%d) %s - all commands cleared", mId, mName);
    // The hook is called for the whole queue before any slot is reset, so the reported indexes are
    // the original ones, with no shifting between calls.
    const std::uint32_t count = mCmdCount;
    for (std::uint32_t i = 0; i < count; ++i)
        onRemoveCmd(unitCmd(mCmds[i]), static_cast<std::int32_t>(i));
    for (std::uint32_t i = 0; i < count; ++i)
        mCmds[i] = unitCmd();
    mCmdCount = 0;
    if (count)
        mIdleSince = currentSimTime();
    afterQueueChange();
}

// Returns the match in the lowest slot. Category -1 and the key ReservedKey each switch their test
// off. The pointer leads into the queue itself, so after a removal or insertion it may show a
// different command.
unitCmd* CCharacterCommon::findCmd(std::int32_t code, std::int32_t category, std::int32_t key, std::int32_t* index)
{
    for (std::uint32_t i = 0; i < mCmdCount; ++i)
    {
        unitCmd& command = mCmds[i];
        if (command.getCode() != code)
            continue;
        if (category != -1 && command.getCategory() != category)
            continue;
        if (key != unitCmd::ReservedKey && !command.hasParam(key))
            continue;
        if (index)
            *index = static_cast<std::int32_t>(i);
        return &command;
    }
    if (index)
        *index = -1;
    return nullptr;
}

bool CCharacterCommon::hasCmdOfCategory(std::int32_t category) const
{
    for (std::uint32_t i = 0; i < mCmdCount; ++i)
        if (mCmds[i].getCategory() == category)
            return true;
    return false;
}
