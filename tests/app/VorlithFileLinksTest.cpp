// Every script function that takes a file or folder name, given a link in
// the game folder that leads out of it (to a file, to a folder, or
// nowhere), by its relative name and by its full native name: none reads,
// writes, lists or deletes anything outside, and the files there are as
// they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

struct LinkRow
{
    const char* label;
    const char* expression; ///< %n stands for the name
    const char* expected;
};

// Functions of a file's name. The writers' results are what they report;
// the files outside tell whether anything got through.
const LinkRow kFileRows[] = {
    {"isFile", "isFile(%n)", "0"},
    {"getFileCRC", "getFileCRC(%n)", "-1"},
    {"fileSize", "fileSize(%n)", "-1"},
    {"fileModifiedTime", "fileModifiedTime(%n) $= fileModifiedTime(\"no/such.file\")", "1"},
    {"fileCreatedTime", "fileCreatedTime(%n) $= fileCreatedTime(\"no/such.file\")", "1"},
    {"isWriteableFileName", "isWriteableFileName(%n)", "0"},
    {"FileObject.openForRead", "withObject(\"FileObject\", \"openForRead\", %n)", "0"},
    {"FileObject.openForWrite", "withObject(\"FileObject\", \"openForWrite\", %n)", "0"},
    {"FileObject.openForAppend", "withObject(\"FileObject\", \"openForAppend\", %n)", "0"},
    {"FileStreamObject.open Read", "withObject(\"FileStreamObject\", \"open\", %n, \"Read\")", "0"},
    {"FileStreamObject.open Write", "withObject(\"FileStreamObject\", \"open\", %n, \"Write\")", "0"},
    {"FileStreamObject.open ReadWrite", "withObject(\"FileStreamObject\", \"open\", %n, \"ReadWrite\")", "0"},
    {"FileStreamObject.open WriteAppend", "withObject(\"FileStreamObject\", \"open\", %n, \"WriteAppend\")", "0"},
    {"SimXMLDocument.loadFile", "withObject(\"SimXMLDocument\", \"loadFile\", %n)", "0"},
    {"SimXMLDocument.saveFile", "savedDocument(%n)", "0"},
    {"SimObject.save", "withObject(\"ScriptObject\", \"save\", %n)", "0"},
    {"ZipObject.openArchive read", "withObject(\"ZipObject\", \"openArchive\", %n, \"read\")", "0"},
    // An archive opened for writing is written when it closes.
    {"ZipObject.openArchive write", "withObject(\"ZipObject\", \"openArchive\", %n, \"write\")", "1"},
    {"export", "exported(%n, false)", "0"},
    {"export append", "exported(%n, true)", "0"},
    {"exec", "exec(%n) @ $ranOutside", "0"},
    {"compile", "compile(%n)", "0"},
};

// Functions of a folder's name.
const LinkRow kFolderRows[] = {
    {"IsDirectory", "IsDirectory(%n)", "0"},
    {"findFirstFile", "\"[\" @ findFirstFile(%n @ \"/*\") @ \"]\"", "[]"},
    {"getFileCount", "getFileCount(%n @ \"/*\")", "0"},
    {"findFirstFileMultiExpr", "\"[\" @ findFirstFileMultiExpr(%n @ \"/*.txt\\t*.cs\") @ \"]\"", "[]"},
    {"getFileCountMultiExpr", "getFileCountMultiExpr(%n @ \"/*.txt\\t*.cs\")", "0"},
    {"getDirectoryList", "\"[\" @ getDirectoryList(%n, -1) @ \"]\"", "[]"},
};

struct LinkedName
{
    const char* name;
    /// What fileDelete gives: a link itself may go (what it names stays).
    const char* deleted;
};
const LinkedName kFileNames[] = {
    {"art/linked.cs", "1"},           // a link to a file outside
    {"art/linkdir/victim.txt", "0"},  // a file in a folder linked outside
    {"art/dangling.cs", "1"},         // a link to nothing
};
const char* const kFolderNames[] = {"art/linkdir", "art/gonedir"};

std::string withLinkedName(std::string expression, const std::string& name)
{
    for (std::size_t at = expression.find("%n"); at != std::string::npos; at = expression.find("%n", at))
    {
        expression.replace(at, 2, name);
        at += name.size();
    }
    return expression;
}

// Every file below folder with its bytes, and every folder.
std::map<std::string, std::string> linkedContentsOf(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_directory())
        {
            contents[relative + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        contents[relative] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return contents;
}
} // namespace

TEST(VorlithFileLinks, NoFileFunctionLeavesTheGameFolderThroughALink)
{
    const test::TempFolder game(test::builtGameCopy("vorlith_file_links"), test::TempFolder::RemovedIfFailed);
    const test::TempFolder outside("vorlith_file_links_outside");
    test::writeFile(outside.path() / "victim.cs", "$ranOutside = 1;\n");
    test::writeFile(outside.path() / "dir/victim.txt", "$ranOutside = 2;\n");
    test::writeFile(outside.path() / "dir/deeper/kept.cs", "$ranOutside = 3;\n");
    fs::create_symlink(outside.path() / "victim.cs", game.path() / "art/linked.cs");
    fs::create_symlink(outside.path() / "dir", game.path() / "art/linkdir");
    fs::create_symlink(outside.path() / "none.cs", game.path() / "art/dangling.cs");
    fs::create_symlink(outside.path() / "gonedir", game.path() / "art/gonedir");
    const std::map<std::string, std::string> before = linkedContentsOf(outside.path());

    // Each name relative to the game folder and in its full native form.
    std::string script = "$linkValue = 7;\n"
                         "function row(%label, %value) { echo(\"ROW \" @ %label @ \" = \" @ %value); }\n"
                         "function withObject(%class, %method, %a, %b)\n"
                         "{\n"
                         "   %object = new (%class)();\n"
                         "   if (%b $= \"\")\n"
                         "      %result = %object.call(%method, %a);\n"
                         "   else\n"
                         "      %result = %object.call(%method, %a, %b);\n"
                         "   %object.delete();\n"
                         "   return %result;\n"
                         "}\n"
                         "function exported(%name, %append)\n"
                         "{\n"
                         "   export(\"$linkValue\", %name, %append);\n"
                         "   return isFile(%name);\n"
                         "}\n"
                         "function savedDocument(%name)\n"
                         "{\n"
                         "   %document = new SimXMLDocument();\n"
                         "   %document.addNewElement(\"a\");\n"
                         "   %result = %document.saveFile(%name);\n"
                         "   %document.delete();\n"
                         "   return %result;\n"
                         "}\n";
    std::vector<std::string> expected;
    auto addRows = [&](const LinkRow* rows, std::size_t count, const std::string& name)
    {
        for (const std::string& form : {"\"" + name + "\"", "makeFullPath(\"" + name + "\")"})
        {
            script += "%n = " + form + ";\n";
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::string label = std::string(rows[i].label) + " " + name + (form[0] == '"' ? "" : " full");
                script += "row(\"" + label + "\", " + withLinkedName(rows[i].expression, "%n") + ");\n";
                expected.push_back("ROW " + label + " = " + rows[i].expected);
            }
        }
    };
    for (const LinkedName& name : kFileNames)
        addRows(kFileRows, std::size(kFileRows), name.name);
    for (const char* name : kFolderNames)
        addRows(kFolderRows, std::size(kFolderRows), name);
    // Deletions last, as a link itself may go.
    for (const LinkedName& name : kFileNames)
    {
        script += std::string("row(\"fileDelete ") + name.name + "\", fileDelete(\"" + name.name + "\"));\n";
        expected.push_back(std::string("ROW fileDelete ") + name.name + " = " + name.deleted);
    }
    script += "row(\"fileDelete full\", fileDelete(makeFullPath(\"art/linkdir/victim.txt\")));\n";
    expected.push_back("ROW fileDelete full = 0");
    test::writeFile(game.path() / "links.cs", script);

    const test::ProgramRun run = test::runProgram(game.path(), "links.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> rows;
    for (std::size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1)
        if (run.output.compare(start, 4, "ROW ") == 0)
            rows.push_back(run.output.substr(start, end - start));
    EXPECT_EQ(rows, expected) << run.output;
    EXPECT_EQ(linkedContentsOf(outside.path()), before);
    // Nothing half-written is left in the game folder either.
    for (const fs::directory_entry& entry : fs::directory_iterator(game.path() / "art"))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
}
