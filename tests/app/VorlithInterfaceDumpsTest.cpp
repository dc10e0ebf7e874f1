// The program writes the engine interface's documentation dump and its XML
// description from a script, into a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithInterfaceDumps, ScriptWritesDocsAndApiDescription)
{
    const fs::path folder = test::freshFolder("vorlith_interface_dumps");
    fs::copy_file(fs::path(test::dataFolder()) / "app" / "engineInterfaceDumps.cs", folder / "run.cs");
    // The script's relative output paths are expected to land in this folder, where the checks
    // below look. Both display variables are removed, so the dumps have to work without a window
    // system.
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_NE(output.find("interface dumps done 0"), std::string::npos) << output;

    // A missing file ends the test here, since the reads below need both; the folder then stays on
    // disk.
    ASSERT_TRUE(fs::is_regular_file(folder / "engineDocs.txt")) << output;
    ASSERT_TRUE(fs::is_regular_file(folder / "engineApi.xml")) << output;
    // Binary mode leaves line ends untranslated, so the search below really proves CR LF pairs in
    // the file.
    std::ifstream docs(folder / "engineDocs.txt", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(docs)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("/*! @addtogroup Console */\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("bool dumpEngineDocs("), std::string::npos);

    // The description is well-formed XML.
    const test::ProgramRun lint =
        test::runCommand("xmllint --noout '" + (folder / "engineApi.xml").string() + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    fs::remove_all(folder);
}
