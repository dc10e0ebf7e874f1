// Variables, functions, instant groups, output, tagged strings and build
// flags, through the registered native bodies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/process.h"
#include "core/strings/stringTable.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
// Each test starts with a fresh namespace setup and installed function calls, because the tests
// reach functions by name. TearDown shuts down the namespaces only: nothing here clears the global
// variables a test sets, hence the distinct $svf names.
class ScriptVariableFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Namespace::init();
        CodeBlock::installFunctionCalls();
    }
    void TearDown() override { Namespace::shutdown(); }

    static std::string call(const char* name, std::initializer_list<const char*> args)
    {
        return test::callScriptFunction(name, args);
    }
};
} // namespace

TEST_F(ScriptVariableFunctions, GetSetAndDeleteVariables)
{
    call("setVariable", {"$svfA", "one"});
    // The name works without its dollar sign here, so "svfA" reads what was stored as "$svfA".
    EXPECT_EQ(call("getVariable", {"svfA"}), "one");
    call("setVariable", {"$svfB", "two"});
    // The pattern is in capitals while the variables are not: matching ignores case, and the star
    // takes both $svfA and $svfB.
    call("deleteVariables", {"$SVF*"});
    EXPECT_EQ(call("getVariable", {"$svfA"}), "");
    // getVariable gives "" for a missing variable and for an empty one, so only this lookup proves
    // that the entry itself is gone.
    EXPECT_EQ(Con::findGlobalVariable("$svfB"), nullptr);
}

TEST_F(ScriptVariableFunctions, IsDefinedAssignsWhatIsMissing)
{
    // The answer describes the state before the call: "0" comes back although the same call stores
    // "5", which the next line reads.
    EXPECT_EQ(call("isDefined", {"$svfX", "5"}), "0");
    EXPECT_EQ(call("getVariable", {"$svfX"}), "5");
    EXPECT_EQ(call("isDefined", {"$svfX"}), "1");
    EXPECT_EQ(call("isDefined", {"0"}), "0");

    test::LogCapture log;
    EXPECT_EQ(call("isDefined", {""}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "isDefined() - did you forget to put quotes around the variable name?"));
    // No script function is running, so there is no frame in which a local could be looked up. The
    // call logs that and answers "0".
    EXPECT_EQ(call("isDefined", {"%local"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "_fnisDefinedimpl() - no local variable frame."));
    // A second argument can only be assigned to a variable. A name without a $ or % prefix cannot
    // take the "7", so the call reports an error.
    EXPECT_EQ(call("isDefined", {"noSuchObject", "7"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "_fnisDefinedimpl() - can't assign a value to a variable of the form \"7\""));
}

TEST_F(ScriptVariableFunctions, FunctionsMethodsAndCalls)
{
    Con::evaluateText("function svfDouble(%a) { return %a * 2; }");
    EXPECT_EQ(call("isFunction", {"svfDouble"}), "1");
    EXPECT_EQ(call("isFunction", {"svfNeverSeenName"}), "0");
    // Asking about an unknown function must not add its name to the string table. This holds only
    // while nothing else in the test program inserts the same name.
    EXPECT_TRUE(StringTable::get().lookup("svfNeverSeenName").isNull());
    EXPECT_EQ(call("getFunctionPackage", {"svfDouble"}), "");
    EXPECT_EQ(call("isMethod", {"SvfUnknownSpace", "x"}), "0");
    EXPECT_EQ(call("call", {"svfDouble", "21"}), "42");
    test::LogCapture log;
    // An unknown function gives an empty result and a warning, not an error, so a caller cannot
    // tell it from a function that returned "".
    EXPECT_EQ(call("call", {"svfNoSuch"}), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "svfNoSuch: Unknown command."));
}

TEST_F(ScriptVariableFunctions, InstantGroupStack)
{
    Con::setVariableText("$instantGroup", "");
    // Popping with nothing pushed must leave the variable as it is.
    call("popInstantGroup", {});
    EXPECT_EQ(call("getVariable", {"$instantGroup"}), "");
    Con::setVariableText("$instantGroup", "first");
    // A push saves the current group and then sets the new one, or "" without an argument. The
    // stack holds "first", then "first" and "", so the two pops below restore "" and then "first".
    call("pushInstantGroup", {});
    EXPECT_EQ(call("getVariable", {"$instantGroup"}), "");
    call("pushInstantGroup", {"second"});
    EXPECT_EQ(call("getVariable", {"$instantGroup"}), "second");
    call("popInstantGroup", {});
    call("popInstantGroup", {});
    EXPECT_EQ(call("getVariable", {"$instantGroup"}), "first");
}

TEST_F(ScriptVariableFunctions, OutputJoinsItsArguments)
{
    test::LogCapture log;
    call("echo", {"a", "b", "c"});
    // The arguments are joined without a separator and are not used as a format: "w" and "%s" must
    // come out as "w%s".
    call("warn", {"w", "%s"});
    call("error", {"e"});
    // Each call gives exactly one line. The check is fatal because the lines below index the list
    // and would read past its end if one were missing.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "abc");
    EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Normal);
    EXPECT_EQ(log.lines()[1].text, "w%s");
    EXPECT_EQ(log.lines()[1].level, ConsoleLogEntry::Warning);
    EXPECT_EQ(log.lines()[2].level, ConsoleLogEntry::Error);
}

TEST_F(ScriptVariableFunctions, TraceAndLogMode)
{
    test::LogCapture log;
    // Without an argument tracing is switched on. The flag is shared state, so the second call
    // with "0" also leaves it off for the tests that follow.
    call("trace", {});
    EXPECT_TRUE(scriptEvalState().mTraceOn);
    call("trace", {"0"});
    EXPECT_FALSE(scriptEvalState().mTraceOn);
    EXPECT_TRUE(log.contains("Console trace enabled."));
    EXPECT_TRUE(log.contains("Console trace disabled."));
    // Only the low two bits choose the mode.
    call("setLogMode", {"4"});
    // 4 is 100 in binary, so its low two bits are 0.
    EXPECT_EQ(Con::getLogMode(), 0);
}

TEST_F(ScriptVariableFunctions, TaggedStringsBitsAndIdentifiers)
{
    // A tagged string is the byte 1, the tag's digits, a space and the text. The literal is split
    // after \x01 because a hex escape takes every hex digit that follows, so "\x0112" would not be
    // the byte 1 followed by "12".
    EXPECT_EQ(call("detag", {"\x01"
                             "12 hello there"}),
              "hello there");
    // With no space after the digits there is no text part, so the result is empty rather than the
    // tag.
    EXPECT_EQ(call("detag", {"\x01"
                             "12"}),
              "");
    EXPECT_EQ(call("detag", {"plain text"}), "plain text");
    EXPECT_EQ(call("getTag", {"\x01"
                              "12 hello"}),
              "12");
    EXPECT_EQ(call("getTag", {"\x01"
                              "12"}),
              "12");
    EXPECT_EQ(call("getTag", {"plain"}), "plain");
    // The value is counted as a 32-bit pattern: -1 has all 32 bits set, and the lowest negative
    // number has just the sign bit.
    EXPECT_EQ(call("countBits", {"-1"}), "32");
    EXPECT_EQ(call("countBits", {"-2147483648"}), "1");
    EXPECT_EQ(call("countBits", {"255"}), "8");
    const std::string uuid = call("generateUUID", {});
    // The usual text form has 32 hex digits and four hyphens, 36 characters, with the first hyphen
    // after eight digits.
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_EQ(uuid[8], '-');
    EXPECT_NE(uuid, call("generateUUID", {}));
}

TEST_F(ScriptVariableFunctions, PathsAndBuildFlags)
{
    EXPECT_EQ(call("getModNameFromPath", {"scripts/client/init.cs"}), "scripts");
    EXPECT_EQ(call("getModNameFromPath", {"init.cs"}), "");
    EXPECT_EQ(call("getPrefsPath", {"prefs.cs"}), "prefs.cs");
    EXPECT_EQ(call("getPrefsPath", {}), "");
    EXPECT_EQ(call("isShippingBuild", {}), "1");
    EXPECT_EQ(call("isDebugBuild", {}), "0");
    EXPECT_EQ(call("isToolBuild", {}), "0");
    EXPECT_EQ(call("isCurrentScriptToolScript", {}), "0");
    EXPECT_EQ(call("getWebDeployment", {}), "0");
}

TEST_F(ScriptVariableFunctions, QuitWithErrorMessageLogsTheTextLiterally)
{
    test::LogCapture log;
    call("quitWithErrorMessage", {"broken %s here"});
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "broken %s here"));
    EXPECT_FALSE(Process::processEvents());
    EXPECT_EQ(Process::getReturnStatus(), 0);
    // A failing run says so to whoever started the program.
    call("quitWithErrorMessage", {"failed", "4"});
    EXPECT_FALSE(Process::processEvents());
    EXPECT_EQ(Process::getReturnStatus(), 4);
    // Process state outlives this test, so the last request carries 0 in place of the 4 used
    // above.
    Process::requestShutdown(0);
    EXPECT_FALSE(Process::processEvents());
}

TEST_F(ScriptVariableFunctions, DebugvPrintsNameAndValue)
{
    Con::setVariableText("$svfShown", "value");
    test::LogCapture log;
    call("debugv", {"$svfShown"});
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "$svfShown = value"));
    // There is no local frame here, so the value after the equals sign is empty, but the line is
    // still printed.
    call("debugv", {"%svfLocal"});
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "%svfLocal = "));
}

TEST_F(ScriptVariableFunctions, ExportWritesMatchingVariablesToAFile)
{
    // The process id keeps test programs that run at the same time from writing the same file.
    const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_svf_export.cs";
    // B is set before A on purpose: the order check at the end then shows that the file does not
    // follow the order of assignment.
    Con::setVariableText("$svfExportB", "two words");
    Con::setVariableText("$svfExportA", "1");
    call("export", {"$svfExport*", path.c_str()});
    // Binary mode keeps the "\r\n" line ends that are checked below.
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[256] = {};
    const std::size_t read = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    // The file is removed before the expectations on its text, so a mismatch there leaves nothing
    // behind.
    std::remove(path.c_str());
    const std::string text(buffer, read);
    EXPECT_NE(text.find("$svfExportB = \"two words\";\r\n"), std::string::npos) << text;
    EXPECT_LT(text.find("svfExportA"), text.find("svfExportB")) << text;
}
