// The comments of a script file of declarations carried into a file that
// declares the same objects as a whole write gives it (the level editor's
// save): where each lands, which go with their objects, and that a second
// carry changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
class DeclarationComments : public ::testing::Test
{
protected:
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    std::string carry(const char* from, const char* into)
    {
        return eval("return carryScriptComments(\"" + mFolder.path(from) + "\", \"" + mFolder.path(into) + "\");");
    }
    std::string read(const char* name) const { return mFolder.read(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"declcomments"};
};

// A hand-written level: comments over the file, over nested declarations,
// over fields (one of a repeated name, one with an index), at the end of a
// field's line, before a closing brace, a block comment, over an object
// that is gone by the save, and after the last declaration.
const char* const kWritten = "// The level: a sky and a river.\n"
                             "new SimGroup(MissionGroup)\n"
                             "{\n"
                             "   /* The sky,\n"
                             "      its sun. */\n"
                             "   new ScatterSky(Sky)\n"
                             "   {\n"
                             "      // Up high.\n"
                             "      elevation = 50;\n"
                             "      azimuth = 230; // south-west\n"
                             "   };\n"
                             "   // Gone by the save.\n"
                             "   new Sun(OldSun) { };\n"
                             "   // An unnamed river.\n"
                             "   new River()\n"
                             "   {\n"
                             "      rippleDir[1] = \"0.8 0.6\";\n"
                             "      Node = \"0 0 0 1 1 0 0 1\";\n"
                             "      // Its second node.\n"
                             "      Node = \"9 0 0 1 1 0 0 1\";\n"
                             "      // (more nodes to come)\n"
                             "   };\n"
                             "};\n"
                             "// That is all.\n";

// The same objects written whole, in the writer's order and form (a name
// and a field in another case: the string table gives a name back in the
// case it first saw it in).
const char* const kSaved = "//--- OBJECT WRITE BEGIN ---\r\n"
                           "new SimGroup(MissionGroup) {\r\n"
                           "   canSave = \"1\";\r\n"
                           "\r\n"
                           "   new ScatterSky(sky) {\r\n"
                           "      azimuth = \"230\";\r\n"
                           "      Elevation = \"60\";\r\n"
                           "   };\r\n"
                           "   new River() {\r\n"
                           "      rippleDir[1] = \"0.8 0.6\";\r\n"
                           "      Node = \"0 0 0 1 1 0 0 1\";\r\n"
                           "      Node = \"9 0 0 1 1 0 0 1\";\r\n"
                           "      Node = \"18 0 0 1 1 0 0 1\";\r\n"
                           "   };\r\n"
                           "};\r\n"
                           "//--- OBJECT WRITE END ---\r\n";

const char* const kCarried = "//--- OBJECT WRITE BEGIN ---\r\n"
                             "// The level: a sky and a river.\r\n"
                             "new SimGroup(MissionGroup) {\r\n"
                             "   canSave = \"1\";\r\n"
                             "\r\n"
                             "   /* The sky,\r\n"
                             "   its sun. */\r\n"
                             "   new ScatterSky(sky) {\r\n"
                             "      azimuth = \"230\"; // south-west\r\n"
                             "      // Up high.\r\n"
                             "      Elevation = \"60\";\r\n"
                             "   };\r\n"
                             "   // An unnamed river.\r\n"
                             "   new River() {\r\n"
                             "      rippleDir[1] = \"0.8 0.6\";\r\n"
                             "      Node = \"0 0 0 1 1 0 0 1\";\r\n"
                             "      // Its second node.\r\n"
                             "      Node = \"9 0 0 1 1 0 0 1\";\r\n"
                             "      Node = \"18 0 0 1 1 0 0 1\";\r\n"
                             "      // (more nodes to come)\r\n"
                             "   };\r\n"
                             "};\r\n"
                             "//--- OBJECT WRITE END ---\r\n"
                             "// That is all.\r\n";
} // namespace

TEST_F(DeclarationComments, EachCommentGoesBeforeWhatItStoodBeforeAndOnlyOnce)
{
    mFolder.write("written.mis", kWritten);
    mFolder.write("saved.mis", kSaved);
    EXPECT_EQ(carry("written.mis", "saved.mis"), "1");
    EXPECT_EQ(read("saved.mis"), kCarried);
    // Carried again (a second save of the same level), nothing doubles.
    EXPECT_EQ(carry("saved.mis", "saved.mis"), "1");
    EXPECT_EQ(read("saved.mis"), kCarried);
}

TEST_F(DeclarationComments, AFileWithoutCommentsOrAMissingOneChangesNothing)
{
    mFolder.write("plain.mis", kSaved);
    mFolder.write("saved.mis", kSaved);
    EXPECT_EQ(carry("plain.mis", "saved.mis"), "1");
    EXPECT_EQ(read("saved.mis"), kSaved);
    test::LogCapture log;
    EXPECT_EQ(carry("missing.mis", "saved.mis"), "0");
    EXPECT_TRUE(log.contains("carryScriptComments() - cannot read " + mFolder.path("missing.mis")));
    // An unclosed quote leaves no place to carry a comment to.
    mFolder.write("broken.mis", "// x\nnew SimGroup(G) { a = \"open;\n};\n");
    EXPECT_EQ(carry("broken.mis", "saved.mis"), "0");
    EXPECT_EQ(read("saved.mis"), kSaved);
}
