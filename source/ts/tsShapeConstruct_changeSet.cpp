// ChangeSet: how a constructor's recorded edits merge as they arrive, and
// how they are written back as the statements of its onLoad function.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/compiler/scriptLexer.h"
#include "core/stream/stream.h"
#include "core/strings/stringTable.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
// Indexed by CommandType; names compare without case.
constexpr const char* kCommandNames[] = {
    "AddNode",
    "RemoveNode",
    "RenameNode",
    "SetNodeTransform",
    "SetNodeParent",
    "AddMesh",
    "AddPrimitive",
    "RemoveMesh",
    "SetMeshSize",
    "SetMeshType",
    "SetMeshMaterial",
    "RemoveObject",
    "RenameObject",
    "SetObjectNode",
    "SetBounds",
    "RenameDetailLevel",
    "RemoveDetailLevel",
    "SetDetailLevelSize",
    "AddImposter",
    "RemoveImposter",
    "AddCollisionDetail",
    "AddSequence",
    "RemoveSequence",
    "RenameSequence",
    "SetSequenceCyclic",
    "SetSequenceBlend",
    "SetSequencePriority",
    "SetSequenceGroundSpeed",
    "AddTrigger",
    "RemoveTrigger",
};
// Checks that the counts agree, not the order. commandTypeOf turns an index into a CommandType, so
// a new kind must take the same place in the enum and in this table.
static_assert(std::size(kCommandNames) == ChangeSet::CmdInvalid, "one name per command kind");

using Cmd = ChangeSet::Command;

// Names of nodes, meshes, objects and sequences match without regard to case throughout the merge
// rules; the exact comparison is tried first.
bool sameName(const String& a, const String& b)
{
    return a == b || a.equal(b, String::NoCase);
}
/// A command whose first argument names the thing.
bool commandOf(const Cmd& cmd, ChangeSet::CommandType type, const String& name)
{
    return cmd.type == type && cmd.argc > 0 && sameName(cmd.argv[0], name);
}
bool startsWithNoCase(const String& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.length() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}
// Lets differently spelt flags compare equal: "true", "TRUE", "1" and "0.5" give true, while "0",
// "false" and empty text give false because strtod finds no non-zero number.
bool flagValue(const String& text)
{
    if (strcasecmp(text.c_str(), "true") == 0)
        return true;
    return std::strtod(text.c_str(), nullptr) != 0.0;
}
String objectNameOf(const String& meshName)
{
    std::int32_t size = 999;
    return String::splitTrailingNumber(meshName, size);
}
// The counterpart of objectNameOf: it keeps the number and drops the name. The starting value 999
// is the result whenever the split writes no size.
std::int32_t detailSizeOf(const String& meshName)
{
    std::int32_t size = 999;
    (void)String::splitTrailingNumber(meshName, size);
    return size;
}
// These edits lose their meaning once the mesh is gone, so the rules that remove a mesh, object or
// detail level erase them as a group.
bool isMeshEdit(ChangeSet::CommandType type)
{
    return type == ChangeSet::CmdSetMeshSize || type == ChangeSet::CmdSetMeshType ||
           type == ChangeSet::CmdSetMeshMaterial;
}
// Triggers are not part of this group; addRemoveSequence tests for them separately.
bool isSequenceSetter(ChangeSet::CommandType type)
{
    return type == ChangeSet::CmdSetSequenceCyclic || type == ChangeSet::CmdSetSequenceBlend ||
           type == ChangeSet::CmdSetSequencePriority || type == ChangeSet::CmdSetSequenceGroundSpeed;
}
} // namespace

// ---- Commands --------------------------------------------------------------------

ChangeSet::Command::Command(const char* methodName) : name(StringTable::get().insert(methodName).c_str()) {}

// argc never passes MaxArgs, so loops that run up to argc stay inside argv.
void ChangeSet::Command::addArgs(const String& arg)
{
    if (argc < MaxArgs)
        argv[argc++] = arg;
}

void ChangeSet::Command::addIntArgs(std::int32_t a, std::int32_t b)
{
    // Numbers are kept as decimal text. addSetDetailLevelSize and addTrigger compare that text
    // directly, so equal numbers must be recorded in the same form.
    addArgs(String::format("%d", a), String::format("%d", b));
}

// A linear search in which "addNode" finds "AddNode" at index 0. A null or unknown name gives
// CmdInvalid, which add discards.
ChangeSet::CommandType ChangeSet::commandTypeOf(const char* name)
{
    for (std::int32_t i = 0; i < CmdInvalid; ++i)
        if (name && strcasecmp(name, kCommandNames[i]) == 0)
            return CommandType(i);
    return CmdInvalid;
}

// Erasing moves later commands down one place. The rules walk from the end, so the indexes they
// have yet to visit stay valid, but a reference to the erased slot must not be read afterwards.
void ChangeSet::removeAt(std::uint32_t index)
{
    if (index < mCommands.size())
        mCommands.erase(mCommands.begin() + index);
}

// ---- Merging ----------------------------------------------------------------------
// Each rule returns true when the new command is to be appended.

void ChangeSet::add(Command& command)
{
    // The type is worked out again on each call, so write can pass recorded commands through add a
    // second time.
    command.type = commandTypeOf(command.name);
    if (command.type == CmdInvalid)
        return;
    // Edits whose first argument starts with "__proxy__" are not recorded, whatever their kind.
    if (command.argc > 0 && startsWithNoCase(command.argv[0], "__proxy__"))
        return;
    // For AddSequence the first argument is the source and the second the new name, so the name
    // needs its own test.
    if (command.type == CmdAddSequence && command.argc > 1 && startsWithNoCase(command.argv[1], "__proxy__"))
        return;

    // Kinds without a case below, such as AddNode, AddMesh and SetMeshSize, are appended
    // unchanged. The rules search from newest to oldest, so the first match is the latest edit of
    // that thing, and they may rewrite or erase older commands even when they return true.
    bool append = true;
    switch (command.type)
    {
    case CmdRemoveNode:
        append = addRemoveNode(command);
        break;
    case CmdRenameNode:
        append = addRenameNode(command);
        break;
    case CmdSetNodeTransform:
        append = addSetNodeTransform(command);
        break;
    case CmdSetNodeParent:
        append = addSetNodeParent(command);
        break;
    case CmdRemoveMesh:
        append = addRemoveMesh(command);
        break;
    case CmdSetMeshType:
    case CmdSetMeshMaterial:
        append = addSetMeshTypeOrMaterial(command);
        break;
    case CmdRemoveObject:
        append = addRemoveObject(command);
        break;
    case CmdRenameObject:
    case CmdRenameDetailLevel:
        append = addRenameOwnKind(command);
        break;
    case CmdSetObjectNode:
        append = addSetObjectNode(command);
        break;
    case CmdSetBounds:
        append = addSetBounds(command);
        break;
    case CmdRemoveDetailLevel:
        append = addRemoveDetailLevel(command);
        break;
    case CmdSetDetailLevelSize:
        append = addSetDetailLevelSize(command);
        break;
    case CmdAddImposter:
        append = addAddImposter(command);
        break;
    case CmdRemoveImposter:
        append = addRemoveImposter(command);
        break;
    case CmdAddSequence:
        append = addAddSequence(command);
        break;
    case CmdRemoveSequence:
        append = addRemoveSequence(command);
        break;
    case CmdRenameSequence:
        append = addRenameSequence(command);
        break;
    case CmdSetSequenceCyclic:
    case CmdSetSequenceBlend:
        append = addToggle(command);
        break;
    case CmdSetSequencePriority:
    case CmdSetSequenceGroundSpeed:
        append = addSequenceSetter(command);
        break;
    case CmdAddTrigger:
    case CmdRemoveTrigger:
        append = addTrigger(command);
        break;
    default:
        break;
    }
    if (append)
        mCommands.push_back(command);
}

// Follows the node back through its renames while erasing edits that the removal makes pointless.
// If the log itself added the node, the add and the removal both vanish. Otherwise
// RenameNode("A","B") followed by RemoveNode("B") leaves just RemoveNode("A").
bool ChangeSet::addRemoveNode(Command& command)
{
    String traced = command.argv[0];
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        if (commandOf(cmd, CmdAddNode, traced))
        {
            removeAt(std::uint32_t(i));
            return false;
        }
        if (cmd.type == CmdRenameNode && sameName(cmd.argv[1], traced))
        {
            // Copy the older name before erasing, since cmd refers into the vector. Commands
            // further back know the node by this name.
            traced = cmd.argv[0];
            removeAt(std::uint32_t(i));
        }
        else if (commandOf(cmd, CmdSetNodeTransform, traced) || commandOf(cmd, CmdSetNodeParent, traced))
            removeAt(std::uint32_t(i));
    }
    // The renames are gone from the log, so on replay the node still has its earliest traced name.
    command.argv[0] = traced;
    return true;
}

// Folds the rename into the command that gave the node its current name. AddNode simply takes the
// new name, and A to B followed by B to C becomes A to C.
bool ChangeSet::addRenameNode(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        if (commandOf(cmd, CmdAddNode, command.argv[0]))
        {
            cmd.argv[0] = command.argv[1];
            return false;
        }
        if (cmd.type == CmdRenameNode && sameName(cmd.argv[1], command.argv[0]))
        {
            cmd.argv[1] = command.argv[1];
            // Renaming back to the starting name cancels out: A to B, then B to A, leaves no
            // command.
            if (sameName(cmd.argv[0], cmd.argv[1]))
                removeAt(std::uint32_t(i));
            return false;
        }
        // An older rename freed the wanted name, so this one must stay behind it. With
        // AddNode("C"), RenameNode("A","B") and now RenameNode("C","A"), searching further would
        // turn the add into AddNode("A") while the original A still holds that name.
        if (cmd.type == CmdRenameNode && sameName(cmd.argv[0], command.argv[1]))
            return true;
    }
    return true;
}

bool ChangeSet::addSetNodeTransform(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        if (commandOf(cmd, CmdAddNode, command.argv[0]))
        {
            // AddNode takes name, parent, transform and world flag, while SetNodeTransform has no
            // parent, so its values move up one place. Three arguments here give the add four.
            cmd.argv[2] = command.argv[1];
            cmd.argv[3] = command.argv[2];
            cmd.argc = std::min(command.argc + 1, Command::MaxArgs);
            return false;
        }
        if (commandOf(cmd, CmdSetNodeTransform, command.argv[0]))
        {
            // The newer transform replaces the older one at the older one's place in the log.
            cmd = command;
            return false;
        }
    }
    return true;
}

bool ChangeSet::addSetNodeParent(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        // Both kinds hold the parent in argv[1], so one assignment serves either. The matched
        // command keeps its place in the log.
        if (commandOf(cmd, CmdAddNode, command.argv[0]) || commandOf(cmd, CmdSetNodeParent, command.argv[0]))
        {
            cmd.argv[1] = command.argv[1];
            return false;
        }
    }
    return true;
}

// Erases type, material and size edits of the mesh on the way back. If an AddMesh or AddPrimitive
// made the mesh, that command goes too and the removal is not recorded.
bool ChangeSet::addRemoveMesh(Command& command)
{
    const String& mesh = command.argv[0];
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        if (cmd.type == CmdAddMesh && sameName(cmd.argv[0], mesh))
        {
            removeAt(std::uint32_t(i));
            return false;
        }
        // A later mesh was copied from this one, so the source must still exist when that AddMesh
        // replays. The removal is appended behind it, and older edits, which the copy may depend
        // on, stay.
        if (cmd.type == CmdAddMesh && sameName(cmd.argv[2], mesh))
            return true;
        if (commandOf(cmd, CmdAddPrimitive, mesh))
        {
            removeAt(std::uint32_t(i));
            return false;
        }
        if (isMeshEdit(cmd.type) && cmd.argc > 0 && sameName(cmd.argv[0], mesh))
            removeAt(std::uint32_t(i));
    }
    return true;
}

bool ChangeSet::addSetMeshTypeOrMaterial(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        // A setting older than this AddMesh would replay before the mesh is added, so the new one
        // must come after it instead of changing the older one.
        if (cmd.type == CmdAddMesh && sameName(cmd.argv[0], command.argv[0]))
            return true;
        if (commandOf(cmd, command.type, command.argv[0]))
        {
            cmd.argv[1] = command.argv[1];
            return false;
        }
    }
    return true;
}

// Works on whole objects by cutting the size off mesh names. The removal is recorded even when
// mesh additions were erased. RenameObject("Box","Crate"), SetObjectNode("Crate","n") and
// RemoveObject("Crate") leave just RemoveObject("Box").
bool ChangeSet::addRemoveObject(Command& command)
{
    String traced = command.argv[0];
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        if (cmd.type == CmdAddMesh && sameName(objectNameOf(cmd.argv[0]), traced))
            removeAt(std::uint32_t(i));
        else if (cmd.type == CmdAddMesh && sameName(objectNameOf(cmd.argv[2]), traced))
            break;
        else if ((cmd.type == CmdRemoveMesh || isMeshEdit(cmd.type)) && cmd.argc > 0 &&
                 sameName(objectNameOf(cmd.argv[0]), traced))
            removeAt(std::uint32_t(i));
        else if (cmd.type == CmdRenameObject && sameName(cmd.argv[1], traced))
        {
            traced = cmd.argv[0];
            removeAt(std::uint32_t(i));
        }
        else if (commandOf(cmd, CmdSetObjectNode, traced))
            removeAt(std::uint32_t(i));
    }
    // The loop may have stopped at an AddMesh that copies from this object. Renames after that
    // point are already erased, so the traced name is the one the object has when the removal
    // replays.
    command.argv[0] = traced;
    return true;
}

// Serves objects and detail levels, looking just at renames of the same kind. A chain collapses
// into one command, and a chain that returns to its first name disappears.
bool ChangeSet::addRenameOwnKind(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        if (cmd.type != command.type)
            continue;
        if (sameName(cmd.argv[1], command.argv[0]))
        {
            cmd.argv[1] = command.argv[1];
            if (sameName(cmd.argv[0], cmd.argv[1]))
                removeAt(std::uint32_t(i));
            return false;
        }
        // The wanted name was freed by this older rename, so the new command has to replay after
        // it.
        if (sameName(cmd.argv[0], command.argv[1]))
            return true;
    }
    return true;
}

bool ChangeSet::addSetObjectNode(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        // A mesh added to the object afterwards replays in the order made.
        if (cmd.type == CmdAddMesh && sameName(objectNameOf(cmd.argv[0]), command.argv[0]))
            return true;
        if (commandOf(cmd, CmdSetObjectNode, command.argv[0]))
        {
            cmd.argv[1] = command.argv[1];
            return false;
        }
    }
    return true;
}

// The last bounds win. The new command goes to the end rather than into the old slot, so it
// replays after the edits recorded in between.
bool ChangeSet::addSetBounds(Command&)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
        if (mCommands[i].type == CmdSetBounds)
            removeAt(std::uint32_t(i));
    return true;
}

// Drops mesh commands whose names carry this size, since the level's meshes go with it. Text that
// is not a number reads as size 0.
bool ChangeSet::addRemoveDetailLevel(Command& command)
{
    const std::int32_t n = std::int32_t(std::strtol(command.argv[0].c_str(), nullptr, 10));
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        // This must be tested before the erasing cases: a mesh copied from the level needs it on
        // replay, so the removal stays behind the copy.
        if (cmd.type == CmdAddMesh && detailSizeOf(cmd.argv[2]) == n)
            return true;
        if (cmd.type == CmdAddMesh && detailSizeOf(cmd.argv[0]) == n)
            removeAt(std::uint32_t(i));
        else if ((cmd.type == CmdAddPrimitive || cmd.type == CmdRemoveMesh || isMeshEdit(cmd.type)) &&
                 cmd.argc > 0 && detailSizeOf(cmd.argv[0]) == n)
            removeAt(std::uint32_t(i));
        else if ((cmd.type == CmdAddImposter || cmd.type == CmdAddCollisionDetail) && cmd.argc > 0 &&
                 std::strtol(cmd.argv[0].c_str(), nullptr, 10) == n)
        {
            // The log created this level itself, so its creation and its removal cancel.
            removeAt(std::uint32_t(i));
            return false;
        }
    }
    return true;
}

// Joins successive changes: 100 to 200, then 200 to 300, becomes 100 to 300, and a further change
// to 100 erases the command.
bool ChangeSet::addSetDetailLevelSize(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        if (cmd.type == CmdSetDetailLevelSize && cmd.argv[1] == command.argv[0])
        {
            cmd.argv[1] = command.argv[1];
            if (cmd.argv[1] == cmd.argv[0])
                removeAt(std::uint32_t(i));
            return false;
        }
        // Size 100 is free only after an older change such as 100 to 200. A new change from 50 to
        // 100 must therefore follow it and cannot be folded into anything earlier.
        if (cmd.type == CmdSetDetailLevelSize && cmd.argv[0] == command.argv[1])
            return true;
        if (cmd.type == CmdAddImposter && cmd.argc > 0 && cmd.argv[0] == command.argv[0])
        {
            // An imposter made by the log can be created at the new size directly, with no
            // separate size change.
            cmd.argv[0] = command.argv[1];
            return false;
        }
    }
    return true;
}

// Removes the first later change that starts from the dropped imposter's size. Such a change
// exists when addSetDetailLevelSize could not fold it: after AddImposter("50"), 100 to 200 and 50
// to 100, replacing the imposter erases the last command.
void ChangeSet::eraseSizeChangeAfter(std::size_t index, const String& oldSize)
{
    for (std::size_t j = index + 1; j < mCommands.size(); ++j)
        if (mCommands[j].type == CmdSetDetailLevelSize && mCommands[j].argv[0] == oldSize)
        {
            removeAt(std::uint32_t(j));
            return;
        }
}

bool ChangeSet::addAddImposter(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        if (mCommands[i].type == CmdRemoveImposter)
            removeAt(std::uint32_t(i));
        else if (mCommands[i].type == CmdAddImposter)
        {
            // Do this before overwriting the slot, because the old size is read from it. Just a
            // later element is erased, so index i still names the imposter.
            eraseSizeChangeAfter(i, mCommands[i].argv[0]);
            mCommands[i] = command;
            return false;
        }
    }
    return true;
}

// Erases recorded imposters together with their size changes, yet is appended regardless, so that
// an imposter not made by this log is removed on replay too.
bool ChangeSet::addRemoveImposter(Command&)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
        if (mCommands[i].type == CmdAddImposter)
        {
            eraseSizeChangeAfter(i, mCommands[i].argv[0]);
            removeAt(std::uint32_t(i));
        }
    return true;
}

bool ChangeSet::addAddSequence(Command& command)
{
    const String& source = command.argv[0];
    if (!startsWithNoCase(source, "__backup__"))
        return true;
    // Skips the ten characters of "__backup__" and cuts at the last underscore, so
    // "__backup__run_fast_3" gives "run_fast". Without a further underscore the whole rest is the
    // base name.
    String base = source.substr(10);
    const std::uint32_t underscore = base.find('_', 0, String::Right);
    if (underscore != String::NPos)
        base = base.substr(0, underscore);
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        // The base sequence was changed by a setter more recently than any match below, so the
        // backup remains the source.
        if (isSequenceSetter(cmd.type) && sameName(cmd.argv[0], base))
            break;
        if ((cmd.type == CmdAddSequence && cmd.argc > 1 && sameName(cmd.argv[1], source)) ||
            (isSequenceSetter(cmd.type) && cmd.argc > 1 && sameName(cmd.argv[1], source)))
        {
            // source refers to this argument, so the search has to end here; further comparisons
            // would see the new text.
            command.argv[0] = base;
            break;
        }
    }
    return true;
}

// Traces the name back through renames and erases setters and triggers of the sequence.
// AddSequence("run","jog") followed by RemoveSequence("jog") leaves nothing.
bool ChangeSet::addRemoveSequence(Command& command)
{
    String traced = command.argv[0];
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        if (cmd.type == CmdAddSequence && sameName(cmd.argv[1], traced))
        {
            removeAt(std::uint32_t(i));
            return false;
        }
        // Another sequence was built from this one and needs it on replay. Leaving the loop,
        // rather than returning, still stores the traced name below.
        if (cmd.type == CmdAddSequence && sameName(cmd.argv[0], traced))
            break;
        if (cmd.type == CmdRenameSequence && sameName(cmd.argv[1], traced))
        {
            traced = cmd.argv[0];
            removeAt(std::uint32_t(i));
        }
        else if ((isSequenceSetter(cmd.type) || cmd.type == CmdAddTrigger || cmd.type == CmdRemoveTrigger) &&
                 cmd.argc > 0 && sameName(cmd.argv[0], traced))
            removeAt(std::uint32_t(i));
    }
    command.argv[0] = traced;
    return true;
}

bool ChangeSet::addRenameSequence(Command& command)
{
    const String oldName = command.argv[0];
    const String newName = command.argv[1];
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        if (cmd.type != CmdAddSequence && cmd.type != CmdRenameSequence)
            continue;
        // Another rename freed the wanted name, so append behind it. A rename that ended in
        // oldName is excluded, because then the two form an undo and are merged below.
        if (cmd.type == CmdRenameSequence && sameName(cmd.argv[0], newName) &&
            !sameName(cmd.argv[1], oldName))
            return true;
        if (!sameName(cmd.argv[1], oldName))
            continue;
        // Commands from here on were recorded while the sequence had its old name. If the rename
        // at i is erased, they move down one place and the scan starts at i itself.
        std::size_t from = i + 1;
        cmd.argv[1] = newName;
        if (cmd.type == CmdRenameSequence && sameName(cmd.argv[0], cmd.argv[1]))
        {
            removeAt(std::uint32_t(i));
            from = i;
        }
        // The sequence now has its new name from this point, so later setters must use it.
        // AddSequence("a","run"), SetSequenceCyclic("run","1") and a rename to "jog" become an add
        // of "jog" and a setter on "jog".
        for (std::size_t j = from; j < mCommands.size(); ++j)
            if (isSequenceSetter(mCommands[j].type) && sameName(mCommands[j].argv[0], oldName))
                mCommands[j].argv[0] = newName;
        return false;
    }
    return true;
}

// Two opposite settings cancel: SetSequenceCyclic("run","1") then SetSequenceCyclic("run","0")
// leaves neither. An equal flag is passed over, and the search stops at the command that added the
// sequence.
bool ChangeSet::addToggle(Command& command)
{
    const bool blend = command.type == CmdSetSequenceBlend;
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        if (cmd.type == CmdAddSequence && sameName(cmd.argv[1], command.argv[0]))
            return true;
        if (!commandOf(cmd, command.type, command.argv[0]) ||
            flagValue(cmd.argv[1]) == flagValue(command.argv[1]))
            continue;
        // Blending on and off cancel just when they name the same reference sequence and frame,
        // since otherwise they do not undo each other.
        if (blend && (!sameName(cmd.argv[2], command.argv[2]) ||
                      std::strtol(cmd.argv[3].c_str(), nullptr, 10) !=
                          std::strtol(command.argv[3].c_str(), nullptr, 10)))
            continue;
        removeAt(std::uint32_t(i));
        return false;
    }
    return true;
}

// The latest value replaces the older one in place, unless the sequence was added in between; then
// the setter must follow that add.
bool ChangeSet::addSequenceSetter(Command& command)
{
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        Cmd& cmd = mCommands[i];
        if (cmd.type == CmdAddSequence && sameName(cmd.argv[1], command.argv[0]))
            return true;
        if (commandOf(cmd, command.type, command.argv[0]))
        {
            cmd.argv[1] = command.argv[1];
            // Ground speed has two values, translation and rotation, and both must change
            // together; priority has just the one.
            if (command.type == CmdSetSequenceGroundSpeed)
                cmd.argv[2] = command.argv[2];
            return false;
        }
    }
    return true;
}

// Adding and removing a trigger with the same keyframe and state cancel in either order. The
// search does not go past the command that added the sequence, as older triggers belong to what
// had the name before.
bool ChangeSet::addTrigger(Command& command)
{
    const CommandType opposite = command.type == CmdAddTrigger ? CmdRemoveTrigger : CmdAddTrigger;
    for (std::size_t i = mCommands.size(); i-- > 0;)
    {
        const Cmd& cmd = mCommands[i];
        if (cmd.type == CmdAddSequence && sameName(cmd.argv[1], command.argv[0]))
            return true;
        if (commandOf(cmd, opposite, command.argv[0]) && cmd.argv[1] == command.argv[1] &&
            cmd.argv[2] == command.argv[2])
        {
            removeAt(std::uint32_t(i));
            return false;
        }
    }
    return true;
}

// ---- Writing ------------------------------------------------------------------------

namespace
{
/// The argument as it is written: under the folder it becomes "./rest";
/// only a separator after the folder counts, so "ogre2/x" is not under "ogre".
String shortenedArgument(const String& arg, const String& folder)
{
    const std::uint32_t n = folder.length();
    // An empty folder shortens nothing, and an argument equal to the folder itself is kept whole.
    // With folder "art/shapes", "art/shapes/box.dae" becomes "./box.dae".
    if (n == 0 || arg.length() <= n || arg.compare(folder, n, String::NoCase) != 0)
        return arg;
    const char separator = arg.c_str()[n];
    if (separator != '/' && separator != '\\')
        return arg;
    return String("./") + arg.substr(n + 1);
}
} // namespace

void ChangeSet::write(TSShape* shape, Stream& stream, const String& folder) const
{
    // Merges into a temporary set, so the recorded commands stay as they are. Copies are needed
    // because add takes a changeable command and may rewrite its arguments.
    ChangeSet fresh;
    for (const Command& recorded : mCommands)
    {
        Command copy = recorded;
        fresh.add(copy);
    }
    // Backup sequences present in the shape get a removal at write time. Going through add lets it
    // cancel an AddSequence of that name or fall in behind one that uses it as a source. With a
    // null shape this step is skipped.
    if (shape)
        for (std::size_t s = 0; s < shape->sequences.size(); ++s)
        {
            const String& name = shape->getName(shape->sequences[s].nameIndex);
            if (!startsWithNoCase(name, "__backup__"))
                continue;
            Command remove("removeSequence");
            remove.addArgs(name);
            fresh.add(remove);
        }

    std::string line;
    std::string escaped;
    for (const Command& cmd : fresh.mCommands)
    {
        line = "   %this.";
        line += cmd.name;
        line += '(';
        for (std::int32_t a = 0; a < cmd.argc; ++a)
        {
            const String text = shortenedArgument(cmd.argv[a], folder);
            // Leaves room for four characters per input character, as in "\x01", plus the
            // terminating zero.
            escaped.assign(std::size_t(text.length()) * 4 + 1, '\0');
            expandEscapes(escaped.data(), text.c_str());
            // A leading colour 0 reads back with a marker byte in front of it;
            // its plain byte escape reads back as itself.
            if (text.c_str()[0] == 1)
                escaped.replace(0, 3, "\\x01");
            if (a > 0)
                line += ", ";
            line += '"';
            // Append through c_str: the buffer is padded with zero characters to its full size,
            // and appending the string itself would write them into the script.
            line += escaped.c_str();
            line += '"';
        }
        line += ");\r\n";
        (void)stream.write(std::uint32_t(line.size()), line.data());
    }
}
