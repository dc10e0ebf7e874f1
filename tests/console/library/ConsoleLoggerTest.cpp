#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/library/consoleLogger.h"
#include "console/simTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
class ConsoleLoggerTest : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"loggertest"};
    /// Console output reaches consumers only while the console is on.
    test::LogCapture mConsoleOn;

    /// A registered logger made as a script's "new" makes it.
    ConsoleLogger* make(std::vector<const char*> arguments, const char* level = nullptr)
    {
        auto* logger = new ConsoleLogger;
        if (level)
            logger->setDataField(StringTable::get().insert("level"), nullptr, level);
        EXPECT_TRUE(logger->processArguments(static_cast<std::int32_t>(arguments.size()), arguments.data()));
        EXPECT_TRUE(logger->addToSim());
        return logger;
    }

    static void printAllLevels(const char* tag)
    {
        Con::printLine("%s normal", tag);
        Con::warnLine("%s warning", tag);
        Con::errorLine("%s error", tag);
    }
};
} // namespace

TEST_F(ConsoleLoggerTest, LevelsFilterLinesAndEveryLineEndsInCrLf)
{
    struct Case
    {
        const char* level;
        const char* expected;
    };
    const Case cases[] = {
        {"normal", "x normal\r\nx warning\r\nx error\r\n"},
        {"warning", "x warning\r\nx error\r\n"},
        {"error", "x error\r\n"},
    };
    for (const Case& item : cases)
    {
        const std::string file = mFolder.path(std::string(item.level) + ".log");
        ConsoleLogger* logger = make({file.c_str()}, item.level);
        EXPECT_TRUE(logger->isAttached());
        printAllLevels("x");
        logger->deleteObject();
        EXPECT_EQ(mFolder.read(std::string(item.level) + ".log"), item.expected) << item.level;
    }
}

TEST_F(ConsoleLoggerTest, SecondArgumentAppendsOnlyWhenItIsTheLast)
{
    const std::string file = mFolder.path("a.log");
    struct Case
    {
        std::vector<const char*> extra;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "new\r\n"},        {{"true"}, "old\r\nnew\r\n"},   {{"1"}, "old\r\nnew\r\n"},
        {{"false"}, "new\r\n"}, {{"true", "extra"}, "new\r\n"},
    };
    for (const Case& item : cases)
    {
        mFolder.write("a.log", "old\r\n");
        std::vector<const char*> arguments{file.c_str()};
        arguments.insert(arguments.end(), item.extra.begin(), item.extra.end());
        ConsoleLogger* logger = make(arguments);
        Con::printLine("new");
        logger->deleteObject();
        EXPECT_EQ(mFolder.read("a.log"), item.expected) << item.extra.size();
    }
}

TEST_F(ConsoleLoggerTest, AttachAndDetachAreRefusedTwice)
{
    ConsoleLogger* logger = make({mFolder.path("b.log").c_str()});
    EXPECT_EQ(test::callMethod(logger, {"attach"}), "0");
    Con::printLine("first");
    EXPECT_EQ(test::callMethod(logger, {"detach"}), "1");
    EXPECT_EQ(test::callMethod(logger, {"detach"}), "0");
    Con::printLine("unseen");
    EXPECT_EQ(mFolder.read("b.log"), "first\r\n");
    EXPECT_EQ(test::callMethod(logger, {"attach"}), "1");
    Con::printLine("second");
    logger->deleteObject();
    EXPECT_EQ(mFolder.read("b.log"), "second\r\n");
}

TEST_F(ConsoleLoggerTest, TwoLoggersEachGetTheirLevels)
{
    ConsoleLogger* all = make({mFolder.path("all.log").c_str()});
    ConsoleLogger* errors = make({mFolder.path("errors.log").c_str()}, "error");
    printAllLevels("y");
    all->deleteObject();
    errors->deleteObject();
    EXPECT_EQ(mFolder.read("all.log"), "y normal\r\ny warning\r\ny error\r\n");
    EXPECT_EQ(mFolder.read("errors.log"), "y error\r\n");
}

TEST_F(ConsoleLoggerTest, MissingOrUnopenableFilesFailToAttach)
{
    auto* logger = new ConsoleLogger;
    EXPECT_FALSE(logger->processArguments(0, nullptr));
    logger->deleteObject();

    using Create = ConsoleLogger* (*)();
    auto create = test::exportedFunction<Create>("fnConsoleLogger_create");
    ASSERT_NE(create, nullptr);
    ConsoleLogger* unnamed = create();
    ASSERT_NE(unnamed, nullptr);
    test::LogCapture& log = mConsoleOn;
    log.clear();
    EXPECT_FALSE(unnamed->attach());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "ConsoleLogger failed to attach: no filename supplied."));
    unnamed->deleteObject();

    std::filesystem::create_directories(mFolder.native("folder"));
    const std::string folder = mFolder.path("folder");
    log.clear();
    ConsoleLogger* onFolder = make({folder.c_str()});
    EXPECT_FALSE(onFolder->isAttached());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ConsoleLogger failed to attach: could not open '" + folder + "'."));
    onFolder->deleteObject();
}

TEST_F(ConsoleLoggerTest, LinesFromTwoThreadsStayWhole)
{
    ConsoleLogger* logger = make({mFolder.path("threads.log").c_str()});
    const std::string a(200, 'a');
    const std::string b(200, 'b');
    auto print = [](const std::string* text)
    {
        for (int i = 0; i < 200; ++i)
            Con::printLine("%s", text->c_str());
    };
    std::thread first(print, &a);
    std::thread second(print, &b);
    first.join();
    second.join();
    logger->deleteObject();
    const std::string text = mFolder.read("threads.log");
    std::size_t start = 0;
    std::size_t lines = 0;
    while (start < text.size())
    {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        EXPECT_TRUE(line == a || line == b) << line.substr(0, 20);
        start = end + 2;
        ++lines;
    }
    EXPECT_GT(lines, 0u);
}
