// The game's start-up scripts against the names the code and data rely on:
// the program's own check run in a copy of the built game folder, faults it
// must name, and the names file covering the code's table of script names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "qv/gameScriptContract.h"
#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
fs::path namesFile()
{
    return fs::path(test::dataFolder()) / "content" / "names.txt";
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// A copy of the built game folder as "game" beside "tests/data/content",
/// the layout of a checkout, so that the names file is reached as the
/// check's documented relative path.
struct CheckoutCopy
{
    explicit CheckoutCopy(const std::string& tag) : root(test::freshFolder(tag))
    {
        fs::rename(test::builtGameCopy(tag + "_game"), root / "game");
        fs::create_directories(root / "tests/data/content");
        fs::copy_file(namesFile(), names());
    }
    ~CheckoutCopy() { fs::remove_all(root); }
    CheckoutCopy(const CheckoutCopy&) = delete;
    CheckoutCopy& operator=(const CheckoutCopy&) = delete;

    fs::path names() const { return root / "tests/data/content/names.txt"; }
    test::ProgramRun check() const
    {
        return test::runProgram(root / "game", "main.cs -contentcheck ../tests/data/content/names.txt",
                                "SDL_VIDEODRIVER=dummy ");
    }

    fs::path root;
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

/// The literal of a statement that starts at text[at]: one of the calls
/// that take script text, "(", blanks, then a quoted text whose backslash
/// escapes any character but a line end. Returns where the match ends (0
/// when there is none) and sets the literal without its quotes.
std::size_t statementAt(const std::string& text, std::size_t at, std::string& literal)
{
    std::size_t next = std::string::npos;
    if (text[at] == 'e' || text[at] == 'c')
        for (const char* word : {"evaluateFormatted(", "evaluateText(", "callFunction("})
            if (text.compare(at, std::strlen(word), word) == 0)
                next = at + std::strlen(word);
    if (next == std::string::npos)
        return 0;
    while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next])))
        ++next;
    if (next >= text.size() || text[next] != '"')
        return 0;
    const std::size_t open = ++next;
    while (next < text.size() && text[next] != '"')
    {
        if (text[next] == '\\')
        {
            if (next + 1 >= text.size() || text[next + 1] == '\n' || text[next + 1] == '\r')
                return 0;
            ++next;
        }
        ++next;
    }
    if (next >= text.size())
        return 0;
    literal = text.substr(open, next - open);
    return next + 1;
}

/// The functions the statements of the game's code call: the script text
/// of every evaluate or call with a literal, each name followed by "(" that
/// is not a method, a variable or a made object.
std::map<std::string, std::string> calledFunctions(const fs::path& folder)
{
    // The statements are found by hand: a regular expression searched over
    // whole source files took seconds.
    static const std::regex call(R"re((^|[^\w.:$%])([A-Za-z_]\w*)\s*\()re");
    static const std::regex word(R"(\w+)");
    std::map<std::string, std::string> called;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string text = test::fileBytes(entry.path());
        std::string script;
        for (std::size_t from = 0; from < text.size();)
        {
            const std::size_t end = statementAt(text, from, script);
            if (end == 0)
            {
                ++from;
                continue;
            }
            from = end;
            // callFunction names the function alone.
            if (std::regex_match(script, word))
                called.emplace(script, entry.path().filename().string());
            for (std::sregex_iterator c(script.begin(), script.end(), call), last; c != last; ++c)
            {
                const std::string name = (*c)[2];
                const std::size_t at = std::size_t(c->position(2));
                const bool made = at >= 4 && script.compare(at - 4, 4, "new ") == 0;
                if (!made && name != "if" && name != "return" && name != "while" && name != "for")
                    called.emplace(name, entry.path().filename().string());
            }
        }
    }
    return called;
}

/// "kind | name" of every line of the names file.
std::set<std::string> contractLines()
{
    std::set<std::string> lines;
    std::istringstream in(test::fileBytes(namesFile()));
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t second = line.find(" |", line.find('|') + 1);
        lines.insert(line.substr(0, second));
    }
    return lines;
}

const char* kindWord(GameScript::Kind kind)
{
    switch (kind)
    {
    case GameScript::Kind::Function:
        return "function";
    case GameScript::Kind::Method:
        return "method";
    case GameScript::Kind::Object:
        return "object";
    case GameScript::Kind::Collection:
        return "collection";
    case GameScript::Kind::Variable:
        return "variable";
    case GameScript::Kind::Array:
        return "array";
    }
    return "";
}
} // namespace

TEST(GameContentScripts, TheStartUpScriptsDefineEveryNameOfTheContract)
{
    const CheckoutCopy copy("content_scripts_whole");
    const test::ProgramRun run = copy.check();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "Content check: 0 missing")) << run.output;
    EXPECT_EQ(run.output.find("missing: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Warning: "), std::string::npos) << run.output;
}

// A function taken out of the scripts and names the scripts never made are
// each named; a line the check cannot read fails it with that line.
TEST(GameContentScripts, EveryMissingNameAndUnreadLineIsNamedAndFailsTheRun)
{
    const CheckoutCopy copy("content_scripts_faults");
    const fs::path callbacks = copy.root / "game/scripts/gameCallbacks.cs";
    writeText(callbacks,
              replaced(test::fileBytes(callbacks), "function updateButtons(", "function renamedButtons("));
    const std::string names = test::fileBytes(copy.names());
    const auto shipped = std::count(names.begin(), names.end(), '\n');
    writeText(copy.names(), names + "object | NoSuchContentObject169\n"
                                    "object | KrnCursorDefault | PostEffect\n"
                                    "datablock | SelectionPostFx\n"
                                    "object | KrnCursorNumber%02d | GuiCursor | 8-10\n"
                                    "colour | KrnCursorDefault\n"
                                    "array | $krnCursor | 20\n"
                                    "object | KrnCursorDefault | GuiCursor | 3-1\n");
    const test::ProgramRun run = copy.check();
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string unread = "Content check - ../tests/data/content/names.txt line ";
    for (const std::string& line :
         {std::string("missing: function updateButtons"),
          std::string("missing: object NoSuchContentObject169"),
          std::string("missing: object KrnCursorDefault"), std::string("missing: datablock SelectionPostFx"),
          std::string("missing: object KrnCursorNumber08"), std::string("missing: object KrnCursorNumber10"),
          std::string("missing: array $krnCursor"),
          unread + std::to_string(shipped + 5) + " is not understood: colour | KrnCursorDefault",
          unread + std::to_string(shipped + 7) +
              " is not understood: object | KrnCursorDefault | GuiCursor | 3-1",
          std::string("Content check: 10 missing")})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
}

// What the screens show and the play view finds by name comes from the game
// folder: a copy that lacks one item menu text, one walk marker and the
// door's hit box fails the check, naming each.
TEST(GameContentScripts, AMissingTextMarkerOrHitBoxFailsTheRunNamingIt)
{
    const CheckoutCopy copy("content_scripts_shipped");
    const fs::path strings = copy.root / "game/scripts/text/strings.english.cs";
    writeText(strings,
              replaced(test::fileBytes(strings), "$inv_usage_string_drop = ", "$inv_usage_dropped = "));
    const fs::path world = copy.root / "game/scripts/world.cs";
    writeText(world, replaced(test::fileBytes(world), "datablock StaticShapeData(MarkerWalkOk)",
                              "datablock StaticShapeData(MarkerWalkFine)"));
    // The hit box's name in the shape's name table, spelt otherwise.
    const fs::path door = copy.root / "game/art/shapes/door.dts";
    writeText(door, replaced(test::fileBytes(door), std::string("HBa\0", 4), std::string("HXa\0", 4)));
    const test::ProgramRun run = copy.check();
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* line : {"missing: variable $inv_usage_string_drop", "missing: datablock MarkerWalkOk",
                             "missing: shapeobject art/shapes/door.dts HBa", "Content check: 3 missing"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
}

// A collection read by the index holds, at each index, the text its reader
// takes it for: action names where the foe's hit points and the hit and
// critical labels belong fail the check, naming the entries; an entry named
// without its index, or past the collection's end, is never found.
TEST(GameContentScripts, ACollectionEntryOfAnotherMeaningFailsTheRunNamingIt)
{
    const CheckoutCopy copy("content_scripts_entries");
    const fs::path strings = copy.root / "game/scripts/text/strings.english.cs";
    std::string text = test::fileBytes(strings);
    text = replaced(text, "$CursorHint0 = \" HP\";", "$CursorHint0 = \"Move\";");
    text = replaced(text, "$CursorHint1 = \"Hit\";", "$CursorHint1 = \"Attack\";");
    text = replaced(text, "$CursorHint2 = \"Critical\";", "$CursorHint2 = \"Talk\";");
    writeText(strings, text);
    writeText(copy.names(), test::fileBytes(copy.names()) + "entry | Cursor Hints | hit\n"
                                                            "entry | Cursor Hints/9 | hit\n"
                                                            "entry | Cursor Hints/x | hit\n");
    const test::ProgramRun run = copy.check();
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* line :
         {"missing: entry Cursor Hints/0", "missing: entry Cursor Hints/1", "missing: entry Cursor Hints/2",
          "missing: entry Cursor Hints", "missing: entry Cursor Hints/9", "missing: entry Cursor Hints/x",
          "Content check: 6 missing"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    EXPECT_EQ(run.output.find("missing: entry Cursor Hints/3"), std::string::npos) << run.output;
}

TEST(GameContentScripts, AMissingNamesFileFailsTheRun)
{
    const CheckoutCopy copy("content_scripts_no_file");
    fs::remove(copy.names());
    const test::ProgramRun run = copy.check();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.find("Content check: "), std::string::npos) << run.output;
}

// The names the game's statements call are the engine's own functions or
// names the check holds the scripts to.
TEST(GameContentScripts, EveryFunctionTheGameCodeCallsIsTheEnginesOrInTheNamesFile)
{
    test::ScriptEngine engine;
    std::set<std::string> listed;
    for (const std::string& line : contractLines())
        if (line.compare(0, 11, "function | ") == 0)
            listed.insert(line.substr(11));
    // The units call two functions only when the scripts ask for them: the
    // multiple-penetration answer once the code has found the function
    // defined, and the carried object's animation for a unit that a script
    // made pick one up. Scripts that do neither need not define them.
    for (const char* asked : {"isMultiPenAttack", "get_mapped_carry_anim"})
        listed.insert(asked);
    const fs::path source = fs::path(test::gameFolder()).parent_path() / "source";
    std::size_t seen = 0;
    for (const char* folder : {"qv", "krn_common"})
        for (const auto& [name, file] : calledFunctions(source / folder))
        {
            ++seen;
            EXPECT_TRUE(listed.count(name) == 1 || Con::functionExists(name.c_str()))
                << name << " (called in " << file << ") is neither the engine's nor in the names file";
        }
    EXPECT_GT(seen, 30u) << "the sweep found the game's statements";
}

// Every script name the game's code takes from its table is in the names
// file under the same kind, so the check covers what the code calls.
TEST(GameContentScripts, TheNamesFileHoldsEveryScriptNameTheCodeUses)
{
    const std::set<std::string> lines = contractLines();
    for (const GameScript::Entry& entry : GameScript::Table)
    {
        std::string name = entry.name;
        if (entry.kind == GameScript::Kind::Method)
            name = std::string(entry.scope) + "::" + name;
        const std::string line = std::string(kindWord(entry.kind)) + " | " + name;
        EXPECT_EQ(lines.count(line), 1u) << line;
    }
}
