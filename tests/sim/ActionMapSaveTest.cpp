// Action maps written out as scripts and read back.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "platform/input/inputEventManager.h"
#include "sim/actionMap.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Saves action maps as script files in a mounted folder, compares the files byte for byte, and
// executes one to see that the same bindings return. Maps are built and questioned through script
// text, while files are read natively, past the script layer. The other tests cover the console
// listing and the names that cannot be written as script. A saved file is itself a program, so
// quoting, the order of lines and the guards around object creation are all part of what is
// compared.
class ActionMapSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
    }
    void TearDown() override
    {
        if (mOwnsManager)
            InputEventManager::destroy();
    }

    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    // Wraps an expression so that its value comes back as text: ret("m.getId()") evaluates "return
    // m.getId();".
    static std::string ret(const std::string& expression) { return eval("return " + expression + ";"); }
    std::string read(const std::string& relative) const
    {
        // Binary mode keeps line endings as they were written. A file that cannot be opened reads
        // as an empty text, so a failed save shows up as a mismatch.
        std::ifstream in(mFolder.native(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    // The name given here is the mount that scripts address as "amsave:/".
    test::MountedFolder mFolder{"amsave"};
    bool mOwnsManager = false;
};

// Lines are grouped by device, keyboard before joystick0, though the script binds them
// interleaved. Within a device they keep the order of binding. The first map is deleted and made
// anew, while the second is created just when it does not exist.
constexpr const char* kMoveMapFile = "// Quenor Input Map File\n"
                                     "if (isObject(amSaveMove)) amSaveMove.delete();\n"
                                     "new ActionMap(amSaveMove);\n"
                                     "amSaveMove.bind(keyboard, \"shift w\", amSaveSprint);\n"
                                     "amSaveMove.bindCmd(keyboard, \"k\", \"echo(\\\"hi\\\");\", \"\");\n"
                                     "amSaveMove.bind(keyboard, \"f\", amSaveFire);\n"
                                     "amSaveMove.bind(joystick0, \"xaxis\", SD, \"0.2 0.3\", 2, amSaveTurn);\n"
                                     "amSaveMove.bind(joystick0, \"button0\", amSaveFire);\n"
                                     "if (!isObject(amSaveMenu)) new ActionMap(amSaveMenu);\n"
                                     "amSaveMenu.bind(keyboard, \"ctrl-alt q\", RI, \"amSaveMenu::quit\");\n";
} // namespace

TEST_F(ActionMapSave, TwoMapsInOneFileReadBackTheSame)
{
    // The key e is bound and unbound again, so it must leave no line. The last two calls build one
    // file: save starts it, and save_noDelete with true appends to it without a second header
    // line.
    eval(R"(new ActionMap(amSaveMove);
            amSaveMove.bind(keyboard, "shift w", amSaveSprint);
            amSaveMove.bindCmd(keyboard, k, "echo(\"hi\");");
            amSaveMove.bind(joystick0, xaxis, SD, "0.2 0.3", 2, amSaveTurn);
            amSaveMove.bind(keyboard, f, amSaveFire);
            amSaveMove.bind(joystick0, button0, amSaveFire);
            amSaveMove.bind(keyboard, e, N, amSaveExp);
            amSaveMove.unbind(keyboard, e);
            new ActionMap(amSaveMenu);
            amSaveMenu.bind(keyboard, "ctrl-alt q", IRN, "amSaveMenu::quit");
            amSaveMove.save("amsave:/maps.cs");
            amSaveMenu.save_noDelete("amsave:/maps.cs", true);)");
    EXPECT_EQ(read("maps.cs"), kMoveMapFile);
    // Taken from the original map, so the rebuilt one is measured against a real earlier answer.
    const std::string before = ret("amSaveMove.getBinding(amSaveFire)");
    EXPECT_EQ(before, "keyboard\tf\tjoystick0\tbutton0");

    // A fresh simulation rebuilt from the file.
    Sim::shutdown();
    // The shutdown before this has to remove the old maps. The menu map's line skips creation when
    // the object exists, so a surviving map would answer the checks below without having been read
    // from the file.
    Sim::init();
    eval(R"(exec("amsave:/maps.cs");)");
    EXPECT_EQ(ret("amSaveMove.getBinding(amSaveFire)"), before);
    // The release command was never given; it is written as "" and read back as the empty part
    // after the tab.
    EXPECT_EQ(ret("amSaveMove.getCommand(keyboard, k)"), "echo(\"hi\");\t");
    EXPECT_EQ(ret("amSaveMove.getDeadZone(joystick0, xaxis)"), "0.2 0.3");
    EXPECT_EQ(ret("amSaveMenu.isInverted(keyboard, \"ctrl-alt q\")"), "1");

    // Saving over the file replaces it whole.
    eval(R"(amSaveMenu.save("amsave:/maps.cs");)");
    EXPECT_EQ(read("maps.cs"), "// Quenor Input Map File\n"
                               "if (isObject(amSaveMenu)) amSaveMenu.delete();\n"
                               "new ActionMap(amSaveMenu);\n"
                               "amSaveMenu.bind(keyboard, \"ctrl-alt q\", RI, \"amSaveMenu::quit\");\n");
    // No file under the ".saving" name may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("maps.cs.saving")));
}

TEST_F(ActionMapSave, ListingOnTheConsole)
{
    eval(R"(new ActionMap(amSaveList);
            amSaveList.bind(keyboard, "shift w", amSaveSprint);
            amSaveList.bindCmd(keyboard, k, "echo(\"hi\");", "");)");
    // Starts after the bindings are made, so the count below covers just what save() prints.
    test::LogCapture capture;
    eval("amSaveList.save();");
    // Without a file name the bindings go to the console, with no header and no creation lines,
    // hence two lines for two bindings. The assertion also guards the indexing that follows.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, "amSaveList.bind(keyboard, \"shift w\", amSaveSprint);");
    // The inner quotes appear bare here, whereas the file form escapes them.
    EXPECT_EQ(capture.lines()[1].text, "amSaveList.bindCmd(keyboard, \"k\", \"echo(\"hi\");\", \"\");");
}

TEST_F(ActionMapSave, NamesThatWouldNotReadBackAreNotWritten)
{
    test::LogCapture capture;
    // The first function name holds a parenthesis and a semicolon, which would change the meaning
    // of the script line it was written into.
    eval(R"(new ActionMap(amSaveOdd);
            amSaveOdd.bind(keyboard, a, "amSaveFn(); quit");
            amSaveOdd.bind(keyboard, b, amSaveGood);
            amSaveOdd.save("amsave:/odd.cs");)");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error,
                                 "ActionMap::save - the function name 'amSaveFn(); quit' of keyboard a cannot be "
                                 "written as a script name"));
    // The refusal covers a single binding: a is left out, b is still written and the file is
    // completed.
    EXPECT_EQ(read("odd.cs"), "// Quenor Input Map File\n"
                              "if (isObject(amSaveOdd)) amSaveOdd.delete();\n"
                              "new ActionMap(amSaveOdd);\n"
                              "amSaveOdd.bind(keyboard, \"b\", amSaveGood);\n");

    capture.clear();
    // Each line of a saved file addresses the map by name, so a map without one cannot be saved at
    // all, and no file may appear.
    eval(R"(%m = new ActionMap(); %m.bind(keyboard, a, amSaveGood); %m.save("amsave:/unnamed.cs");)");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error,
                                 "ActionMap::save - the map's name '' cannot be written as a script name"));
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("unnamed.cs")));

    capture.clear();
    // An empty file name is a failed open, unlike leaving the argument out, which lists on the
    // console.
    eval(R"(amSaveOdd.save("");)");
    EXPECT_TRUE(capture.contains(ConsoleLogEntry::Error, "Unable to open file '' for writing."));
}
