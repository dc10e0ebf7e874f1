// Scripts that nest calls without end, each way a script can nest them: the
// run stops at the call bound with one line naming what it refused, and the
// program goes on to its next event.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

struct DeepCallRow
{
    const char* name;      ///< the function a scheduled event runs, with 0
    const char* functions; ///< its script
    const char* line;      ///< the line the run ends with; none for a run that ends by itself
    const char* reached;   ///< $depth after the run
};

const DeepCallRow kDeepCallRows[] = {
    {"direct", "function direct(%n) { $depth = %n; return direct(%n + 1); }",
     "CodeBlock::execute - direct: script calls nested deeper than 1000; the script run ends", "999"},
    {"byCall", "function byCall(%n) { $depth = %n; return call(\"byCall\", %n + 1); }",
     "CodeBlock::execute - byCall: script calls nested deeper than 1000; the script run ends", "999"},
    {"byMethod",
     "function DeepBox::down(%this, %n) { $depth = %n; return %this.down(%n + 1); }\n"
     "function byMethod(%n) { %box = new ScriptObject() { class = DeepBox; }; %box.down(%n); }",
     "CodeBlock::execute - down: script calls nested deeper than 1000; the script run ends", "998"},
    {"byExec",
     "function byExec(%n)\n"
     "{\n"
     "   %file = new FileObject();\n"
     "   %file.openForWrite(\"self.cs\");\n"
     "   %file.writeLine(\"$depth++; exec(\\\"self.cs\\\");\");\n"
     "   %file.close();\n"
     "   %file.delete();\n"
     "   $depth = %n;\n"
     "   exec(\"self.cs\");\n"
     "}",
     "CodeBlock::execute - self.cs: script calls nested deeper than 1000; the script run ends", "999"},
    // Each eval nests two calls: the function and the eval's text.
    {"evalTo300",
     "function down300(%n) { if (%n >= 300) return %n; return eval(\"return down300(\" @ (%n + 1) @ \");\"); }\n"
     "function evalTo300(%n) { $depth = down300(%n); }",
     nullptr, "300"},
    {"byEval", "function byEval(%n) { $depth = %n; eval(\"byEval(\" @ (%n + 1) @ \");\"); }",
     "CodeBlock::execute - byEval: script calls nested deeper than 1000; the script run ends", "499"},
};
} // namespace

TEST(VorlithDeepCalls, EveryWayOfNestingEndsAtTheBoundAndTheProgramGoesOn)
{
    const test::TempFolder folder("vorlith_deep_calls");
    std::string script;
    std::string names;
    for (const DeepCallRow& row : kDeepCallRows)
    {
        script += std::string(row.functions) + "\n";
        names += std::string(names.empty() ? "" : " ") + row.name;
    }
    // Each row runs as an event of its own, as the main loop runs it; the
    // next event reports where it stopped and starts the next row.
    script += "$rows = \"" + names + "\";\n"
              "function runRow(%i)\n"
              "{\n"
              "   %row = getWord($rows, %i);\n"
              "   if (%row $= \"\") { echo(\"every row ran\"); return; }\n"
              "   $depth = \"\";\n"
              "   schedule(5, 0, %row, 0);\n"
              "   schedule(10, 0, \"reportRow\", %i);\n"
              "}\n"
              "function reportRow(%i) { echo(getWord($rows, %i) SPC \"reached\" SPC $depth); runRow(%i + 1); }\n"
              "runRow(0);\n";
    test::writeFile(folder.path() / "deep.cs", script);
    const test::ProgramRun run = test::runProgram(
        folder.path(), "deep.cs", "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string expected;
    for (const DeepCallRow& row : kDeepCallRows)
    {
        if (row.line)
            expected += std::string(row.line) + "\n";
        expected += std::string(row.name) + " reached " + row.reached + "\n";
    }
    expected += "every row ran\n";
    const std::size_t banner = run.output.find('\n');
    ASSERT_NE(banner, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(banner + 1), expected);
}
