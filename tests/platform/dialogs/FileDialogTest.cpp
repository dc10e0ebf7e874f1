/*
 * Runs the file dialog classes against a shell script that takes the place of zenity, so no window
 * appears and the choice is known in advance. A test prepares the output and exit code with
 * answer, runs Execute from script or C++, then reads the dialog's fields and, where it matters,
 * the arguments the script recorded. Each fixture test has its own script engine, Sim and folder,
 * while PATH and the working folder belong to the whole process and are put back afterwards. The
 * parser of zenity's output is also tested by itself, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/strings/stringTable.h"
#include "platform/dialogs/fileDialog.h"
#include "platform/dialogs/fileDialogResult.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"
#include "shim/dialogs/zenityFileDialog.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
/// Puts a fake zenity first on PATH: it records its arguments and prints
/// the prepared answer with the prepared exit code.
class FileDialogTest : public ::testing::Test
{
protected:
    // Saves the process-wide settings before changing them, and puts the fake program in place
    // before any dialog can run.
    FileDialogTest() : folder(test::freshFolder("filedialog"))
    {
        // getenv returns null when the variable is unset, and a std::string must not be built from
        // null.
        const char* path = std::getenv("PATH");
        mOldPath = path ? path : "";
        fs::create_directories(folder / "bin");
        // The script writes one argument per line to args, replacing those of the run before, then
        // prints answer and exits with the number in status. It moves to / first, so the files it
        // reads afterwards are named by their full paths.
        test::writeFile(folder / "bin" / "zenity", "#!/bin/sh\n"
                                                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                       (folder / "args").string() +
                                                       "\"\n"
                                                       "cd /\n"
                                                       "cat \"" +
                                                       (folder / "answer").string() + "\"\nexit $(cat \"" +
                                                       (folder / "status").string() + "\")\n");
        // Without the execute permission the search along PATH would pass over this file.
        fs::permissions(folder / "bin" / "zenity", fs::perms::owner_all);
        // The old PATH stays behind the new folder because the script itself needs cat.
        setenv("PATH", ((folder / "bin").string() + ":" + mOldPath).c_str(), 1);
        // Until a test prepares something else, the dialog behaves as if it had been cancelled.
        answer("", 1);
        mOldCwd = Platform::getCurrentDirectory().c_str();
        Con::initScriptEngine();
        Sim::init();
    }
    // Takes things down in the reverse order of the constructor. The working folder is restored
    // before the test folder is removed, because a test may have moved into it.
    ~FileDialogTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
        (void)Platform::setCurrentDirectory(mOldCwd.c_str());
        setenv("PATH", mOldPath.c_str(), 1);
        fs::remove_all(folder);
    }

    // Takes effect at the next Execute, as the script reads both files when it runs. The text
    // should end in a newline where zenity would print one.
    void answer(const std::string& text, int status)
    {
        test::writeFile(folder / "answer", text);
        test::writeFile(folder / "status", std::to_string(status));
    }
    // Returns what the latest run received, one argument per line, so a search that includes the
    // closing newline matches the end of an argument too.
    std::string arguments()
    {
        std::ifstream in(folder / "args");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Evaluates a script that returns a value and hands it back as a std::string, which stays
    // valid through later evaluations.
    std::string field(const char* script) { return Con::evaluateText(script).getText(); }

    fs::path folder;
    std::string mOldPath, mOldCwd;
};
} // namespace

TEST_F(FileDialogTest, StylesStartPerClass)
{
    // The base class starts with the same bits as the open dialog; the save and folder dialogs
    // each have their own.
    const struct
    {
        const char* className;
        std::uint8_t style;
    } cases[] = {
        {"FileDialog", 0x09}, {"OpenFileDialog", 0x09}, {"SaveFileDialog", 0x06}, {"OpenFolderDialog", 0x45}};
    for (const auto& c : cases)
    {
        // The cast gives null both for an unknown class name and for a class that is no
        // FileDialog.
        auto* dialog = dynamic_cast<FileDialog*>(ConsoleObject::createByName(c.className));
        ASSERT_NE(dialog, nullptr) << c.className;
        EXPECT_EQ(dialog->getData().mStyle, c.style) << c.className;
        delete dialog;
    }
}

TEST_F(FileDialogTest, BoundFieldsReadAndWriteStyleBits)
{
    Con::evaluateText("$d = new OpenFileDialog();");
    const struct
    {
        const char* value;
        const char* read;
    } cases[] = {{"0", "false"},   {"2.5", "true"}, {"false", "false"},
                 {"TRUE", "true"}, {"x", "false"},  {"1", "true"}};
    for (const auto& c : cases)
    {
        // The value arrives as quoted text. A number other than 0 and the word true in any case
        // set the bit, while text that is neither, such as x, clears it.
        Con::evaluateFormatted("$d.MustExist = \"%s\";", c.value);
        EXPECT_EQ(field("return $d.MustExist;"), c.read) << c.value;
    }
    // The same value as a bare number rather than text. This time the style bit itself is checked
    // and not only what the field reads back.
    Con::evaluateText("$d.MustExist = 2.5;");
    auto* dialog = dynamic_cast<FileDialog*>(Sim::lookupObject(Con::getVariableText("d")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getData().mStyle & DialogStyle::MustExist);
    Con::evaluateText("$d.delete();");
}

TEST_F(FileDialogTest, DefaultPathTakesOnlyExistingFolders)
{
    test::writeFile(folder / "plain.txt", "x");
    Con::evaluateText("$d = new OpenFileDialog();");
    const std::string before = field("return $d.defaultPath;");
    EXPECT_EQ(before, Platform::getCurrentDirectory().c_str());
    Con::evaluateFormatted("$d.defaultPath = \"%s\";", (folder / "plain.txt").c_str());
    EXPECT_EQ(field("return $d.defaultPath;"), before) << "a file's path changes nothing";
    // The path is given with a slash at its end, yet must read back as the full path made from the
    // name without one.
    Con::evaluateFormatted("$d.defaultPath = \"%s/\";", folder.c_str());
    char full[1024];
    Platform::makeFullPath(folder.c_str(), full, sizeof(full));
    EXPECT_EQ(field("return $d.defaultPath;"), full);
    // Scripts can read fileName but not set it: the assignment leaves the field as it was.
    Con::evaluateText("$d.fileName = \"refused\";");
    EXPECT_EQ(field("return $d.fileName;"), "");
    Con::evaluateText("$d.delete();");
}

TEST_F(FileDialogTest, OneFileLandsInFileName)
{
    answer("/data/maps/one.mis\n", 0);
    // The filter text alternates names and pattern lists, split by bars, with semicolons inside a
    // list. The pair Maps and *.mis;*.map must reach zenity as the single argument
    // --file-filter=Maps | *.mis *.map.
    Con::evaluateText(
        "$d = new OpenFileDialog(); $d.title = \"Pick\"; $d.filters = \"Maps|*.mis;*.map|All|*.*\";"
        "$ok = $d.Execute();");
    EXPECT_TRUE(Con::getVariableBool("ok"));
    EXPECT_EQ(field("return $d.fileName;"), "/data/maps/one.mis");
    const std::string args = arguments();
    EXPECT_NE(args.find("--file-selection\n"), std::string::npos);
    // The default path is passed with a slash at its end, which marks it as a folder to start in
    // and not as a file to select.
    EXPECT_NE(args.find("--filename=" + Platform::toSystemPath(Platform::getCurrentDirectory()) + "/\n"),
              std::string::npos)
        << args;
    EXPECT_NE(args.find("--title=Pick\n"), std::string::npos);
    EXPECT_NE(args.find("--file-filter=Maps | *.mis *.map\n"), std::string::npos);
    EXPECT_EQ(args.find("--multiple"), std::string::npos);
    Con::evaluateText("$d.delete();");
}

TEST_F(FileDialogTest, MultipleFilesFillTheArray)
{
    const char sep = ZenityFileDialog::MultipleSeparator;
    // The third name contains a bar, which must survive: only MultipleSeparator divides the
    // output.
    answer(std::string("/a/one.txt") + sep + "/a/two.txt" + sep + "/a/th|ree.txt\n", 0);
    Con::evaluateText("$d = new OpenFileDialog(); $d.MultipleFiles = true; $ok = $d.Execute();");
    EXPECT_TRUE(Con::getVariableBool("ok"));
    EXPECT_EQ(field("return $d.files[0];"), "/a/one.txt");
    EXPECT_EQ(field("return $d.files[1];"), "/a/two.txt");
    EXPECT_EQ(field("return $d.files[2];"), "/a/th|ree.txt");
    EXPECT_EQ(field("return $d.fileCount;"), "3");
    EXPECT_EQ(field("return $d.fileName;"), "");

    // Runs the same object again. The new result replaces the old list, so the count is 1 and not
    // 4.
    answer("/a/only.txt\n", 0);
    Con::evaluateText("$ok = $d.Execute();");
    EXPECT_EQ(field("return $d.files[0];"), "/a/only.txt");
    EXPECT_EQ(field("return $d.fileCount;"), "1");
    Con::evaluateText("$d.delete();");
}

TEST_F(FileDialogTest, FailuresChangeNothingAndTheWorkingFolderComesBack)
{
    // Moves to a folder other than the one the fixture started in, so that coming back to it can
    // be told from never having left the start.
    ASSERT_TRUE(Platform::setCurrentDirectory(folder.c_str()));
    const std::string cwd = Platform::getCurrentDirectory().c_str();
    for (const char* changePath : {"true", "false"})
    {
        answer("", 1); // cancelled
        Con::evaluateFormatted("$d = new SaveFileDialog(); $d.changePath = %s; $ok = $d.Execute();",
                               changePath);
        EXPECT_FALSE(Con::getVariableBool("ok"));
        EXPECT_EQ(field("return $d.fileName;"), "");
        EXPECT_EQ(Platform::getCurrentDirectory().c_str(), cwd);
        // A success after the cancelled run on the same object. The chosen folder /x need not
        // exist, and the working folder stays the same for both values of changePath.
        answer("/x/saved.txt\n", 0);
        Con::evaluateText("$ok = $d.Execute();");
        EXPECT_TRUE(Con::getVariableBool("ok"));
        EXPECT_EQ(field("return $d.fileName;"), "/x/saved.txt");
        EXPECT_EQ(Platform::getCurrentDirectory().c_str(), cwd);
        Con::evaluateText("$d.delete();");
    }
    // Shows the arguments of the last run in the loop, a save dialog.
    EXPECT_NE(arguments().find("--save\n"), std::string::npos);

    // Neither open nor save: no dialog at all.
    Con::evaluateText("$d = new FileDialog();");
    auto* dialog = dynamic_cast<FileDialog*>(Sim::lookupObject(Con::getVariableText("d")));
    dialog->getData().mStyle = 0;
    EXPECT_FALSE(dialog->Execute());
    Con::evaluateText("$d.delete();");
}

TEST_F(FileDialogTest, ExecuteShowsEachClassInItsDocumentationAndIgnoresExtraArguments)
{
    Namespace* dialogs = Namespace::find(StringTable::get().insert("FileDialog"));
    ASSERT_NE(dialogs, nullptr);
    const NamespaceEntry* execute = dialogs->findEntry(StringTable::get().insert("Execute"));
    ASSERT_NE(execute, nullptr);
    // A missing usage text becomes an empty string, so the checks below fail with a message
    // instead of reading null.
    const std::string usage = execute->mUsage ? execute->mUsage : "";
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(usage.rfind("@brief Launches the OS file browser", 0), 0u) << usage;
    for (const char* example : {"new OpenFileDialog()", "new SaveFileDialog()", "new OpenFolderDialog()"})
        EXPECT_NE(usage.find(example), std::string::npos) << example;
    const std::string result =
        "@return True if the file was selected was successfully found (opened) or declared (saved).";
    // The usage must end with this sentence: the distance from its last occurrence to the end
    // equals its own length.
    EXPECT_EQ(usage.size() - usage.rfind(result), result.size()) << usage;
    // No count check: an extra argument is ignored and the dialog runs.
    EXPECT_EQ(execute->mMinArgs, 0);
    EXPECT_EQ(execute->mMaxArgs, 0);
    answer("/data/maps/one.mis\n", 0);
    Con::evaluateText("$d = new OpenFileDialog(); $ok = $d.Execute(1, 2);");
    EXPECT_TRUE(Con::getVariableBool("ok"));
    EXPECT_EQ(field("return $d.fileName;"), "/data/maps/one.mis");
    Con::evaluateText("$d.delete();");
}

TEST_F(FileDialogTest, MissingZenityIsFalse)
{
    // The folder does not exist and is now all of PATH, so neither the fake nor an installed
    // zenity can be found. The fixture's destructor restores the variable.
    setenv("PATH", (folder / "nothing").c_str(), 1);
    OpenFileDialog dialog;
    EXPECT_FALSE(dialog.Execute());
}

TEST(FileDialogResult, ParsesOutput)
{
    const char sep = ZenityFileDialog::MultipleSeparator;
    using Paths = std::vector<std::string>;
    // One closing newline is dropped and others stay in the name. With multiple set, the empty
    // piece between two separators is skipped, leaving /a and /b; without it the separator is part
    // of the one path. Output without a path is a failure. Bytes that are not valid UTF-8 become
    // U+FFFD, written EF BF BD: the overlong pair C0 AF and the surrogate ED A0 80 give five of
    // them, one per byte.
    const struct
    {
        std::string output;
        bool multiple;
        bool ok;
        Paths paths;
    } cases[] = {
        {"/a/b.txt\n", false, true, {"/a/b.txt"}},
        {"/a/line\nbreak.txt\n", false, true, {"/a/line\nbreak.txt"}},
        {"", false, false, {}},
        {"\n", false, false, {}},
        {std::string("/a") + sep + sep + "/b\n", true, true, {"/a", "/b"}},
        {std::string("/a") + sep + "/b", false, true, {std::string("/a") + sep + "/b"}},
        {"/bad\xff\xc3(.txt\n", false, true, {"/bad\xEF\xBF\xBD\xEF\xBF\xBD(.txt"}},
        {"/ok\xc3\xa9\xf0\x9f\x98\x80\n", false, true, {"/ok\xc3\xa9\xf0\x9f\x98\x80"}},
        {"/over\xc0\xaf\xed\xa0\x80\n",
         false,
         true,
         {"/over\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
    };
    for (const auto& c : cases)
    {
        Paths paths;
        EXPECT_EQ(parseFileDialogResult(c.output, c.multiple, paths), c.ok) << c.output;
        EXPECT_EQ(paths, c.paths) << c.output;
    }
}

TEST_F(FileDialogTest, ASavedNameWithoutAnExtensionTakesTheFiltersFirst)
{
    // A name without an extension takes the first one in the filters: level becomes level.mis. One
    // that has an extension keeps it, the pattern * offers none to add, and the dot in the folder
    // /a.d does not count as the file's.
    const struct
    {
        const char* filters;
        const char* chosen;
        const char* fileName;
    } cases[] = {
        {"Maps|*.mis;*.map|All|*.*", "/a/level\n", "/a/level.mis"},
        {"Maps|*.mis", "/a/level.old\n", "/a/level.old"},
        {"Saves (*.sav)|*.sav", "/a/slot\n", "/a/slot.sav)"},
        {"All files|*", "/a/plain\n", "/a/plain"},
        {"Text|*.txt", "/a.d/plain\n", "/a.d/plain.txt"},
    };
    Con::evaluateText("$d = new SaveFileDialog();");
    for (const auto& c : cases)
    {
        answer(c.chosen, 0);
        Con::evaluateFormatted("$d.filters = \"%s\"; $ok = $d.Execute();", c.filters);
        EXPECT_TRUE(Con::getVariableBool("ok")) << c.filters;
        EXPECT_EQ(field("return $d.fileName;"), c.fileName) << c.filters;
    }
    // The extension comes back without its dot.
    EXPECT_EQ(FileDialog::defaultExtensionOf("Text|*.txt"), "txt");
    EXPECT_EQ(FileDialog::defaultExtensionOf(""), "");
    // An open dialog takes the name as chosen.
    answer("/a/level\n", 0);
    Con::evaluateText("$o = new OpenFileDialog(); $o.filters = \"Maps|*.mis\"; $o.Execute();");
    EXPECT_EQ(field("return $o.fileName;"), "/a/level");
    Con::evaluateText("$d.delete(); $o.delete();");
}
