/*
 * Loads shapes from real files through the resource's create call and checks what comes back, what
 * is logged and which script runs on the way. The extension decides how a file is read, and a
 * script of the same stem beside the shape runs during the load. Scripts and tests talk through
 * global console variables, which are set before each load and read after it. A console function
 * lets such a script start a second load from inside the first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
// Takes ownership of the created shape and deletes it on return, so callers learn only whether the
// load gave one. Side effects such as log entries and script variables remain for them to check.
bool createShape(const std::string& path)
{
    Resource<TSShape> resource;
    std::unique_ptr<TSShape> shape(static_cast<TSShape*>(resource.create(Quenor::Path(path.c_str()))));
    return shape != nullptr;
}
} // namespace

// The count of 2 includes the function's own name in argv[0], so a script passes exactly one
// argument, the path.
ConsoleFunction(tsResourceTestCreate, bool, 2, 2, "(path)")
{
    return createShape(consoleValueToText(argv[1]));
}

namespace
{
class TSShapeResourceTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("tsresource");

    // Runs before the fixture's members are destroyed, so the script engine and the drive still
    // exist while the folder goes.
    void TearDown() override { fs::remove_all(mRoot); }
    // Files are written through the plain path but loaded through this one with "c:" in front, and
    // the log texts quote this form too.
    std::string full(const std::string& name) const { return "c:" + (mRoot / name).string(); }
};
} // namespace

TEST_F(TSShapeResourceTest, ExtensionsChooseTheReader)
{
    // The upper-case extension must work like the lower-case one.
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "x.DTS").string()));
    test::writeFile(mRoot / "y.kmz", "not a document");
    // The file exists, so its failure comes from the extension; gone.dts is the one that is never
    // written.
    test::writeFile(mRoot / "z.obj", "v 0 0 0\n");
    test::LogCapture log;
    EXPECT_TRUE(createShape(full("x.DTS")));
    EXPECT_FALSE(createShape(full("y.kmz")));
    EXPECT_FALSE(createShape(full("z.obj")));
    EXPECT_FALSE(createShape(full("gone.dts")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Resource<TSShape>::create - Error reading '" + full("y.kmz") + "'"));
    // An archive that cannot be opened holds no document to read: it is named, and why.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Error: Could not read " + full("y.kmz") +
                                                         " into memory: it is no archive that can be opened"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Resource<TSShape>::create - '" + full("z.obj") +
                                                         "' has an unknown file format"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Resource<TSShape>::create - Could not open '" + full("gone.dts") + "'"));
    EXPECT_EQ(Resource<TSShape>::signature(), 0x68737374u);
}

TEST_F(TSShapeResourceTest, TheShapeScriptRunsOnceAndKeepsInstantGroup)
{
    ASSERT_TRUE(test::writeSampleShapeFile((mRoot / "self.dts").string()));
    // The script loads its own shape; that load must not run it again.
    test::writeFile(mRoot / "self.cs", "$tsResourceRuns = $tsResourceRuns + 1;\n"
                                       "$tsResourceGroup = $InstantGroup;\n"
                                       "$InstantGroup = \"Changed\";\n"
                                       "$tsResourceInner = tsResourceTestCreate(\"" +
                                           full("self.dts") + "\");\n");
    // Starts from a known 0, so one run leaves 1 and a repeated run would leave more.
    Con::setVariableText("$tsResourceRuns", "0");
    Con::setVariableText("$InstantGroup", "Kept");
    EXPECT_TRUE(createShape(full("self.dts")));
    EXPECT_STREQ(Con::getVariableText("$tsResourceRuns"), "1");
    // While the script runs the group is -1, not the caller's "Kept". The script's own change to
    // it is undone afterwards, as the last check shows.
    EXPECT_STREQ(Con::getVariableText("$tsResourceGroup"), "-1");
    EXPECT_STREQ(Con::getVariableText("$tsResourceInner"), "1");
    EXPECT_STREQ(Con::getVariableText("$InstantGroup"), "Kept");
}

TEST_F(TSShapeResourceTest, APathWithQuotesRunsNothingElse)
{
    // The folder name would end an exec("...") text and start a statement.
    const fs::path folder = mRoot / "a\");$tsResourceInjected=1;(\"";
    fs::create_directories(folder);
    ASSERT_TRUE(test::writeSampleShapeFile((folder / "q.dts").string()));
    // Shares folder and stem with the shape, so loading q.dts must run it.
    test::writeFile(folder / "q.cs", "$tsResourceQuoted = 1;\n");
    Con::setVariableText("$tsResourceInjected", "0");
    Con::setVariableText("$tsResourceQuoted", "0");
    EXPECT_TRUE(createShape("c:" + (folder / "q.dts").string()));
    EXPECT_STREQ(Con::getVariableText("$tsResourceInjected"), "0");
    // Proves the script did run; without this, the 0 above could just mean that no script was
    // started.
    EXPECT_STREQ(Con::getVariableText("$tsResourceQuoted"), "1");
}
