// Shape constructors as a modder meets them: the program runs a script that
// declares a constructor for a shape beside it, whose onLoad edits nodes,
// objects, meshes, sequences and triggers and writes the edits back into the
// shape's script; the next load of the shape replays them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

namespace
{
// Runs one script in the game program and checks that shape edits survive an unload. The
// constructor's onLoad edits box.dts, saves the edits with writeChangeSet and dumps the result.
// Deleting the only object that shows the shape unloads it, and a second object loads it again.
// The test then compares the printed counts, the written box.cs and the two dumps. File text is
// read in binary so that CRLF line ends stay as written, and a file that cannot be opened reads as
// an empty string.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TEST(VorlithShapeConstructor, EditsWrittenFromOnLoadReplayOnTheNextLoad)
{
    const fs::path folder = test::freshFolder("vorlith_shape_constructor");
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "box.dts").string()));
    test::writeEmptyGameItemLists(folder);
    // The order inside the script matters. Both dumps are taken after the edits, before.txt at the
    // end of the first onLoad and after.txt once the second load is done, so they should match.
    // FirstBox has to be deleted before SecondBox is made, or the shape would still be held and
    // nothing would be replayed.
    test::writeFile(folder / "run.cs",
                    "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n};\n"
                    "function BoxDts::onLoad(%this)\n{\n"
                    "   %this.addNode(\"Tip\", \"Hand\", \"0 0 1 0 0 1 0\");\n"
                    "   %this.renameObject(\"Glass\", \"Pane\");\n"
                    "   %this.setMeshMaterial(\"Box 64\", \"glass\");\n"
                    "   %this.addSequence(\"Walk\", \"WalkStart\", 0, 1);\n"
                    "   %this.addTrigger(\"WalkStart\", 1, 3);\n"
                    "   %this.setSequenceGroundSpeed(\"Wave\", \"1 0 0\");\n"
                    "   %this.writeChangeSet();\n"
                    "   %this.dumpShape(\"./before.txt\");\n"
                    "   echo(\"edited \" @ %this.getNodeCount() @ \" \" @ %this.getSequenceCount() @ \" \" @ "
                    "%this.getTrigger(\"WalkStart\", 0));\n"
                    "}\n"
                    "function BoxDts::onUnload(%this)\n{\n   echo(\"unloaded\");\n}\n"
                    "new TSStatic(FirstBox) { shapeName = \"./box.dts\"; };\n"
                    "FirstBox.delete();\n"
                    "echo(\"first deleted\");\n"
                    "new TSStatic(SecondBox) { shapeName = \"./box.dts\"; };\n"
                    "BoxDts.dumpShape(\"./after.txt\");\n"
                    "echo(\"replayed \" @ BoxDts.getNodeCount() @ \" \" @ BoxDts.getSequenceCount() @ \" \" @ "
                    "BoxDts.getTrigger(\"WalkStart\", 0));\n"
                    "SecondBox.delete();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "run.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // Four nodes and three sequences include the added Tip and WalkStart; the final "1 3" is the
    // trigger passed to addTrigger, read back by getTrigger.
    EXPECT_TRUE(test::hasLine(run.output, "edited 4 3 1 3")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "replayed 4 3 1 3")) << run.output;
    // The first shape went with its object, so the second load replayed the script.
    const std::size_t edited = run.output.find("edited 4 3 1 3");
    // The search starts at the edited line, so it finds the first unload after it. Deleting
    // SecondBox comes after the replayed line and cannot satisfy the order check below.
    const std::size_t unloaded = run.output.find("unloaded", edited == std::string::npos ? 0 : edited);
    const std::size_t replayed = run.output.find("replayed 4 3 1 3");
    // npos is the largest size_t, so a missing edited or unloaded line already fails its
    // comparison. A missing replayed line would pass as the largest value, hence the separate test
    // for it.
    EXPECT_TRUE(edited < unloaded && unloaded < replayed && replayed != std::string::npos)
        << run.output;
    const std::string script = fileText(folder / "box.cs");
    // The written call has a fourth argument, "0", that the script left out.
    EXPECT_NE(script.find("function BoxDts::onLoad(%this)\r\n{\r\n"
                          "   %this.addNode(\"Tip\", \"Hand\", \"0 0 1 0 0 1 0\", \"0\");\r\n"),
              std::string::npos)
        << script;
    // The script passed 1 and 3 as bare numbers; the change set writes every argument here in
    // quotes.
    EXPECT_NE(script.find("   %this.addTrigger(\"WalkStart\", \"1\", \"3\");\r\n"), std::string::npos) << script;
    // Two missing dumps would both read as empty and compare equal, so one is first shown to have
    // content.
    EXPECT_FALSE(fileText(folder / "before.txt").empty());
    EXPECT_EQ(fileText(folder / "after.txt"), fileText(folder / "before.txt"));
    // With an error code, remove_all reports a failed cleanup here instead of throwing and failing
    // the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
