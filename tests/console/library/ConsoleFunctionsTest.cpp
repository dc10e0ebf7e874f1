#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "console/runtime/consolePaths.h"
#include "platform/platformPaths.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

TEST(ConsoleFunctions, RegisteredWithTheirCountsAndUsage)
{
    test::expectRegistrations({
        {"log", 2, 2,
         "@brief Logs a message to the console.\n\n@param message The message text.\n@note By default, "
         "messages "
         "will appear white in the console.\n@ingroup Logging"},
        {"logError", 2, 2,
         "@brief Logs an error message to the console.\n\n@param message The message text.\n@note By "
         "default, "
         "errors will appear red in the console.\n@ingroup Logging"},
        {"logWarning", 2, 2,
         "@brief Logs a warning message to the console.\n\n@param message The message text.\n\n@note By "
         "default, "
         "warnings will appear turquoise in the console.\n@ingroup Logging"},
        {"getUserPath", 0, 0, "no params"},
        {"saveClientPrefs", 1, 1, ""},
        {"expandFilename", 2, 2, ""},
        {"expandOldFilename", 2, 2, ""},
        {"collapseFilename", 2, 2, ""},
        {"setScriptPathExpando", 3, 4, ""},
        {"removeScriptPathExpando", 2, 2, ""},
        {"isScriptPathExpando", 2, 2, ""},
        {"TestFunction2Args", 3, 3, ""},
    });
}

TEST(ConsoleFunctions, LogPrintsAtItsLevel)
{
    test::LogCapture log;
    test::callVoid("log", {"plain %s text"});
    test::callVoid("logWarning", {"careful"});
    test::callVoid("logError", {"broken"});
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "plain %s text"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "careful"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "broken"));
}

TEST(ConsoleFunctions, UserPathAndFilenameFunctions)
{
    const std::string folder = "/tmp/quenor-functions-" + std::to_string(getpid());
    Con::setUserDataPathForTesting(folder.c_str());
    EXPECT_EQ(test::callText("getUserPath", {}), folder + "/");
    Con::setUserDataPathForTesting(nullptr);

    Con::clearPathExpandos();
    test::callVoid("setScriptPathExpando", {"Game", "/q/game"});
    EXPECT_TRUE(test::callBool("isScriptPathExpando", {"game"}));
    EXPECT_EQ(test::callText("collapseFilename", {"/q/game/a/b.cs"}), "~/a/b.cs");
    test::callVoid("setScriptPathExpando", {"Tools", "/q/tools", "TRUE"});
    char out[Con::PathBufferSize];
    EXPECT_FALSE(expandScriptFilename(out, "^tools/x.cs", Con::RunningScript()));
    test::callVoid("setScriptPathExpando", {"Tools", "/q/tools", "0"});
    EXPECT_TRUE(expandScriptFilename(out, "^tools/x.cs", Con::RunningScript()));
    test::callVoid("removeScriptPathExpando", {"GAME"});
    EXPECT_FALSE(test::callBool("isScriptPathExpando", {"game"}));
    Con::clearPathExpandos();

    // With no script running, names come back as given.
    EXPECT_EQ(test::callText("expandFilename", {"~/a.cs"}), "~/a.cs");
    EXPECT_EQ(test::callText("expandOldFilename", {"./a.cs"}), "./a.cs");
}

TEST(ConsoleFunctions, TheExpandoFunctionsAreToolsOnly)
{
    Con::clearPathExpandos();
    struct Case
    {
        const char* call;
        const char* name;
    };
    const Case cases[] = {
        {"collapseFilename(\"/q/game/a.cs\");", "collapseFilename"},
        {"setScriptPathExpando(\"game\", \"/q/game\");", "setScriptPathExpando"},
        {"removeScriptPathExpando(\"game\");", "removeScriptPathExpando"},
        {"isScriptPathExpando(\"game\");", "isScriptPathExpando"},
    };
    for (const Case& c : cases)
    {
        ConsoleConstructor* record = test::findConsoleFunction(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_TRUE(record->mToolOnly) << c.name;
        test::LogCapture log;
        Con::evaluateText(c.call);
        const std::string refusal =
            std::string("::") + c.name + " - attempting to call tools only function from outside of tools.";
        bool refused = false;
        for (const auto& line : log.lines())
            refused = refused ||
                      (line.level == ConsoleLogEntry::Error && line.text.size() >= refusal.size() &&
                       line.text.compare(line.text.size() - refusal.size(), refusal.size(), refusal) == 0);
        EXPECT_TRUE(refused) << c.name;
    }
    // The refused call made no expando.
    EXPECT_FALSE(Con::isScriptPathExpando("game"));
    Con::clearPathExpandos();
}

TEST(ConsoleFunctions, TestFunction2ArgsReturnsItsFixedText)
{
    EXPECT_EQ(test::callText("TestFunction2Args", {"a", "b"}), "Return Value");
}
