// Scripts and console lines recorded into a journal and replayed from it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/process.h"
#include "core/util/journal/journal.h"
#include "platform/posixVolume.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// Records calls into a journal in a temporary folder and plays them back, checking that playback
// gives the same results. SetUp mounts the folder as "game" and makes it the current directory, so
// a plain name such as a.cs and the native path mRoot / "a.cs" mean the same file. A test stops
// recording before it plays the journal.
class JournaledScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = test::freshFolder("journaled_script");
        // Connections of other tests of this program lock the journal, as
        // they would a program's; each test records and plays from a
        // stopped, unlocked journal.
        Journal::Stop();
        Journal::undoDisableForTests();
        // The whole engine, so that its shutdown leaves the class namespaces
        // as later tests expect them.
        Con::initScriptEngine();
        CodeBlock::installFunctionCalls();
        // exec is looked up by name and added to the global namespace with its own usage and
        // argument limits, so the tests run the engine's real command.
        const ConsoleConstructor* exec = test::findConsoleFunction("exec");
        ASSERT_NE(exec, nullptr);
        Namespace::global()->addCommand(StringTable::get().insert("exec"), exec->mBoolCallback, exec->mUsage,
                                        exec->mMinArgs, exec->mMaxArgs);
        // Saved before setCwd() below changes it; TearDown puts it back for later tests.
        mSavedCwd = Quenor::FS::getCwd();
        ASSERT_TRUE(Quenor::FS::mount(
            String("game"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(mRoot.string().c_str())))));
        ASSERT_TRUE(Quenor::FS::setCwd(Quenor::Path("game:/")));
        Con::setVariableText("$value", "");
    }
    void TearDown() override
    {
        // Stopped first, so that the journal is no longer in use when its folder is unmounted and
        // deleted.
        Journal::Stop();
        Quenor::FS::unmount(String("game"));
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        Con::shutdownScriptEngine();
        fs::remove_all(mRoot);
    }
    // The result is text: "1" when the script ran, "0" when it could not be read.
    static std::string exec(const char* name, const char* journalScript)
    {
        return test::callScriptFunction("exec", {name, "0", journalScript});
    }

    fs::path mRoot;

private:
    Quenor::Path mSavedCwd;
};

// The lines the console input signal delivers, copied.
std::vector<std::string> gLines;
// The data comes with a length and need not end in a zero, and the text is read after the call
// that delivered it, hence the sized copy.
void keepLine(const RawData& data)
{
    gLines.emplace_back(data.data, data.size);
}
} // namespace

TEST_F(JournaledScript, AJournaledExecReplaysItsScriptWithoutTheFile)
{
    test::writeFile(mRoot / "a.cs", "$value = \"from the journal\";");
    Journal::Record("game:/run.jrn");
    EXPECT_EQ(exec("a.cs", "1"), "1");
    Journal::Stop();
    EXPECT_EQ(Con::getVariableText("$value"), std::string("from the journal"));
    // A journaled exec is never written to a compiled file.
    EXPECT_FALSE(fs::exists(mRoot / "a.cs.dso"));

    // With the file gone and $value emptied, the text can only come back from the journal.
    fs::remove(mRoot / "a.cs");
    Con::setVariableText("$value", "");
    Journal::Play("game:/run.jrn");
    test::LogCapture log;
    EXPECT_EQ(exec("a.cs", "1"), "1");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].text, "Executing (journal-read) a.cs.");
    EXPECT_EQ(Con::getVariableText("$value"), std::string("from the journal"));
}

TEST_F(JournaledScript, AMissingJournaledScriptFailsAgainOnPlayback)
{
    Journal::Record("game:/missing.jrn");
    {
        // A scope of its own keeps the recording's messages out of the capture that playback
        // checks.
        test::LogCapture log;
        EXPECT_EQ(exec("missing.cs", "1"), "0");
    }
    Journal::Stop();

    Journal::Play("game:/missing.jrn");
    test::LogCapture log;
    EXPECT_EQ(exec("missing.cs", "1"), "0");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Error);
    EXPECT_EQ(log.lines()[0].text, "Journal script read (failed) for missing.cs");
}

TEST_F(JournaledScript, ConsoleInputIsRecordedAndReplayed)
{
    gLines.clear();
    // One subscription serves both recording and playback; an equal delegate removes it at the
    // end.
    getConsoleInputSignal().subscribe(ConsoleInputSignal::DelegateSig(&keepLine));
    Journal::Record("game:/console.jrn");
    const char line[] = "echo(\"typed\");";
    RawData data;
    // The terminating zero is left out: an array of 15 bytes gives 14 bytes of input.
    ASSERT_TRUE(data.alloc(sizeof(line) - 1));
    std::memcpy(data.data, line, sizeof(line) - 1);
    triggerConsoleInput(data);
    // The call takes over the buffer and leaves the caller's RawData empty.
    EXPECT_EQ(data.data, nullptr);
    Journal::Stop();
    ASSERT_EQ(gLines, (std::vector<std::string>{line}));

    gLines.clear();
    Journal::Play("game:/console.jrn");
    // One pass of event processing replays the recorded line through the signal.
    EXPECT_FALSE(Process::processEvents());
    getConsoleInputSignal().removeDelegate(ConsoleInputSignal::DelegateSig(&keepLine));
    EXPECT_EQ(gLines, (std::vector<std::string>{line}));
}
