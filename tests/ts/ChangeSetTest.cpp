/*
 * Feeds shape editing commands to a ChangeSet and compares what it keeps, and the script it
 * writes, with literal text. A command built by command() goes through ChangeSet::add, which
 * merges it with the ones recorded before it; recorded() then turns the surviving list into
 * strings, while written() sends it through a memory stream and returns the script. Since merging
 * depends on what was added earlier, the order of the add calls is part of each test's input.
 * Arguments are plain strings from start to end, so numbers and booleans are also given as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

namespace
{
// The order of args becomes the order of argv, which the merge rules address by position. An empty
// list gives a command with no arguments.
ChangeSet::Command command(const char* name, std::vector<std::string> args)
{
    ChangeSet::Command cmd(name);
    for (const std::string& arg : args)
        cmd.addArgs(String(arg.c_str()));
    return cmd;
}

/// Each recorded command as "name(a,b,...)".
std::vector<std::string> recorded(const ChangeSet& set)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < set.size(); ++i)
    {
        std::string text = std::string(set[i].name) + "(";
        // The comma goes before each argument but the first, so an empty argument shows up as two
        // commas in a row: addNode with B and an empty parent reads "addNode(B,,...".
        for (std::int32_t a = 0; a < set[i].argc; ++a)
            text += (a ? "," : "") + std::string(set[i].argv[a].c_str());
        out.push_back(text + ")");
    }
    return out;
}

std::string written(const ChangeSet& set, const char* folder, TSShape* shape = nullptr)
{
    MemStream stream(256);
    set.write(shape, stream, String(folder));
    // The write position is the length of the output, so it has to be read before the stream is
    // rewound to 0.
    const std::uint32_t size = stream.getPosition();
    std::string text(size, '\0');
    (void)stream.setPosition(0);
    // A set that writes nothing gives size 0; the read is skipped and the empty string is
    // returned.
    if (size)
    {
        EXPECT_TRUE(stream.read(size, text.data()));
    }
    return text;
}

struct MergeCase
{
    const char* what;
    std::vector<std::pair<const char*, std::vector<std::string>>> commands;
    std::vector<std::string> expected;
};
} // namespace

TEST(ChangeSet, MergesEachNewCommandWithTheRecordedOnes)
{
    // A renamed item is traced back to the name the shape knows: renameNode A to B, then
    // removeNode B, leaves removeNode(A). Names match without case, but the surviving spelling
    // differs: a second setNodeTransform replaces the first and brings its own "n", while
    // setSequenceGroundSpeed keeps the earlier "run" and takes the new values. Cyclic flags
    // compare by meaning, so "true" then "0" cancel out, whereas trigger keyframes compare as text
    // and "5" does not match "05".
    const std::vector<MergeCase> cases = {
        {"add then rename",
         {{"addNode", {"A", "", "0 0 0 0 0 1 0", "0"}}, {"renameNode", {"A", "B"}}},
         {"addNode(B,,0 0 0 0 0 1 0,0)"}},
        {"add, rename, remove",
         {{"addNode", {"A", "", "0 0 0 0 0 1 0", "0"}}, {"renameNode", {"A", "B"}}, {"removeNode", {"B"}}},
         {}},
        {"rename back", {{"renameNode", {"A", "B"}}, {"renameNode", {"B", "A"}}}, {}},
        {"rename chain", {{"renameNode", {"A", "B"}}, {"renameNode", {"B", "C"}}}, {"renameNode(A,C)"}},
        {"rename then remove", {{"renameNode", {"A", "B"}}, {"removeNode", {"B"}}}, {"removeNode(A)"}},
        {"transform folds into add",
         {{"addNode", {"N", "P", "0 0 0 0 0 1 0", "0"}}, {"setNodeTransform", {"N", "1 2 3 0 0 1 0", "1"}}},
         {"addNode(N,P,1 2 3 0 0 1 0,1)"}},
        {"second transform replaces",
         {{"setNodeTransform", {"N", "1 0 0 0 0 1 0", "0"}},
          {"setNodeTransform", {"n", "2 0 0 0 0 1 0", "1"}}},
         {"setNodeTransform(n,2 0 0 0 0 1 0,1)"}},
        {"parent folds into add",
         {{"addNode", {"N", "P", "t", "0"}}, {"setNodeParent", {"N", "Q"}}},
         {"addNode(N,Q,t,0)"}},
        {"bounds keep the last",
         {{"setBounds", {"0 0 0 1 1 1"}}, {"setBounds", {"0 0 0 2 2 2"}}},
         {"setBounds(0 0 0 2 2 2)"}},
        {"cyclic toggled back",
         {{"setSequenceCyclic", {"run", "true"}}, {"setSequenceCyclic", {"run", "0"}}},
         {}},
        {"cyclic twice the same",
         {{"setSequenceCyclic", {"run", "1"}}, {"setSequenceCyclic", {"run", "1"}}},
         {"setSequenceCyclic(run,1)", "setSequenceCyclic(run,1)"}},
        {"trigger added and removed",
         {{"addTrigger", {"run", "5", "1"}}, {"removeTrigger", {"run", "5", "1"}}},
         {}},
        {"trigger keyframes differ in text",
         {{"addTrigger", {"run", "5", "1"}}, {"removeTrigger", {"run", "05", "1"}}},
         {"addTrigger(run,5,1)", "removeTrigger(run,05,1)"}},
        {"ground speed keeps the last",
         {{"setSequenceGroundSpeed", {"run", "1 0 0", "0 0 0"}},
          {"setSequenceGroundSpeed", {"RUN", "2 0 0", "0 0 1"}}},
         {"setSequenceGroundSpeed(run,2 0 0,0 0 1)"}},
        {"proxy targets are not recorded",
         {{"renameNode", {"__PROXY__seq", "x"}},
          {"addSequence", {"a.dsq", "__proxy__b", "0", "-1", "1", "0"}}},
         {}},
        {"names without a kind are dropped", {{"dumpShape", {""}}, {"writeChangeSet", {}}}, {}},
        {"object rename then remove",
         {{"renameObject", {"Box", "Crate"}},
          {"setObjectNode", {"Crate", "Hand"}},
          {"removeObject", {"Crate"}}},
         {"removeObject(Box)"}},
        {"sequence rename follows setters",
         {{"addSequence", {"walk.dsq walk", "walk", "0", "-1", "1", "0"}},
          {"renameSequence", {"walk", "stroll"}}},
         {"addSequence(walk.dsq walk,stroll,0,-1,1,0)"}},
    };
    for (const MergeCase& c : cases)
    {
        // Each case needs its own set, or its commands would merge with those of the case before.
        ChangeSet set;
        for (const auto& [name, args] : c.commands)
        {
            ChangeSet::Command cmd = command(name, args);
            set.add(cmd);
        }
        EXPECT_EQ(recorded(set), c.expected) << c.what;
    }
    // Folding changes the recorded add in place: setNodeTransform has three arguments, yet the
    // result still has the four of addNode and its type.
    ChangeSet set;
    ChangeSet::Command add = command("addNode", {"N", "", "0 0 0 0 0 1 0", "0"});
    set.add(add);
    ChangeSet::Command move = command("setNodeTransform", {"N", "0 0 1 0 0 1 0", "1"});
    set.add(move);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].argc, 4);
    EXPECT_EQ(set[0].type, ChangeSet::CmdAddNode);
}

// A name without a kind gives CmdInvalid, which is why the dumpShape case in the table above
// records nothing.
TEST(ChangeSet, KindsAreLookedUpWithoutCase)
{
    EXPECT_EQ(ChangeSet::commandTypeOf("addNode"), ChangeSet::CmdAddNode);
    EXPECT_EQ(ChangeSet::commandTypeOf("REMOVETRIGGER"), ChangeSet::CmdRemoveTrigger);
    EXPECT_EQ(ChangeSet::commandTypeOf("setSequenceGroundSpeed"), ChangeSet::CmdSetSequenceGroundSpeed);
    EXPECT_EQ(ChangeSet::commandTypeOf("dumpShape"), ChangeSet::CmdInvalid);
}

// The folder is replaced by "./" without regard to case, but only together with its slash:
// "ART/Shapes/Ogre/x.dts" becomes "./x.dts", while "art/shapes/ogre2/x.dts" and the bare
// "art/shapes/ogre" stay as they are.
TEST(ChangeSet, WritesOneEscapedStatementPerCommand)
{
    test::SimKernel kernel;
    ChangeSet set;
    ChangeSet::Command rename = command("renameNode", {"Bip01", "Root"});
    set.add(rename);
    ChangeSet::Command odd = command("renameObject", {"a\"b\\c'd\te\nf", "ART/Shapes/Ogre/x.dts"});
    set.add(odd);
    ChangeSet::Command folders = command("setObjectNode", {"art/shapes/ogre/", "art/shapes/ogre2/x.dts"});
    set.add(folders);
    // The hex escape in this literal ends at 'r' because that is no hex digit; a word starting
    // with a to f would be read as part of the number.
    ChangeSet::Command exact = command("setMeshMaterial", {"art/shapes/ogre", "\x01red"});
    set.add(exact);
    EXPECT_EQ(written(set, "art/shapes/ogre"),
              "   %this.renameNode(\"Bip01\", \"Root\");\r\n"
              "   %this.renameObject(\"a\\\"b\\\\c\\'d\\te\\nf\", \"./x.dts\");\r\n"
              "   %this.setObjectNode(\"./\", \"art/shapes/ogre2/x.dts\");\r\n"
              "   %this.setMeshMaterial(\"art/shapes/ogre\", \"\\x01red\");\r\n");
    EXPECT_EQ(set.size(), 4u);
}

TEST(ChangeSet, WritingCancelsBackupSequencesOfTheShape)
{
    test::SimKernel kernel;
    TSShape shape;
    // Sequences refer to their names by index, so the order here must agree with the nameIndex
    // values 0 and 1 below.
    shape.names = {String("__backup__walk_1"), String("run")};
    TSShape::Sequence backup;
    backup.nameIndex = 0;
    TSShape::Sequence run;
    run.nameIndex = 1;
    shape.sequences = {backup, run};

    // With nothing recorded, the backup sequence found in the shape still produces a
    // removeSequence, and "run" produces none.
    ChangeSet plain;
    EXPECT_EQ(written(plain, "", &shape), "   %this.removeSequence(\"__backup__walk_1\");\r\n");

    // Here the set itself adds the backup sequence, so the removal made while writing cancels that
    // add and no text is left.
    ChangeSet made;
    ChangeSet::Command add = command("addSequence", {"walk", "__backup__walk_1", "0", "-1", "1", "0"});
    made.add(add);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(written(made, "", &shape), "");
}
