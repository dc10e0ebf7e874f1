// A shape constructor in the program: loading a shape runs its script, whose
// onLoad edits the shape and writes the edits back, and a second run
// replays them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

TEST(VorlithShapeConstructor, AShapeScriptEditsTheShapeAndWritesItsChanges)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_shape_constructor");
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "box.dts").string()));
    test::writeFile(folder / "box.cs",
                    "singleton TSShapeConstructor(BoxDts)\n{\n   baseShape = \"./box.dts\";\n};\n\n"
                    "function BoxDts::onLoad(%this)\n{\n"
                    "   if (%this.getNodeIndex(\"Base\") < 0)\n"
                    "   {\n"
                    "      %this.renameNode(\"Root\", \"Base\");\n"
                    "      %this.addNode(\"Tip\", \"Hand\", \"0 0 1 0 0 1 0\");\n"
                    "      %this.removeObject(\"Glass\");\n"
                    "      %this.writeChangeSet();\n"
                    "   }\n"
                    "   echo(\"nodes \" @ %this.getNodeCount() @ \" objects \" @ %this.getObjectCount());\n"
                    "}\n");
    test::writeFile(folder / "load.cs", "datablock StaticShapeData(BoxData) { shapeFile = \"./box.dts\"; };\n"
                                        "echo(\"base \" @ BoxDts.getNodeIndex(\"Base\"));\n");
    const test::ProgramRun first = test::runProgram(folder, "load.cs");
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(test::hasLine(first.output, "nodes 4 objects 3")) << first.output;
    EXPECT_TRUE(test::hasLine(first.output, "base 0")) << first.output;

    std::ifstream in(folder / "box.cs", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("   %this.renameNode(\"Root\", \"Base\");\r\n"
                              "   %this.addNode(\"Tip\", \"Hand\", \"0 0 1 0 0 1 0\", \"0\");\r\n"
                              "   %this.removeObject(\"Glass\");\r\n}\r\n"),
              std::string::npos)
        << text.str();

    // The written onLoad replays the same edits.
    const test::ProgramRun second = test::runProgram(folder, "load.cs");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(test::hasLine(second.output, "base 0")) << second.output;
    std::filesystem::remove_all(folder);
}
