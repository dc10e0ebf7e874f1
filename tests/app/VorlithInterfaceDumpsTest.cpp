// The program writes the engine interface's documentation dump and its XML
// description from a script, into a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
std::string runCapturing(const std::string& command, int* status)
{
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    *status = pclose(pipe);
    return output;
}
} // namespace

TEST(VorlithInterfaceDumps, ScriptWritesDocsAndApiDescription)
{
    const fs::path folder = test::freshFolder("vorlith_interface_dumps");
    fs::copy_file(fs::path(test::dataFolder()) / "app" / "engineInterfaceDumps.cs", folder / "run.cs");
    int status = -1;
    const std::string output =
        runCapturing("cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                         std::string(test::vorlithPath()) + "' run.cs 2>&1",
                     &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("interface dumps done 0"), std::string::npos) << output;

    ASSERT_TRUE(fs::is_regular_file(folder / "engineDocs.txt")) << output;
    ASSERT_TRUE(fs::is_regular_file(folder / "engineApi.xml")) << output;
    std::ifstream docs(folder / "engineDocs.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(docs)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("/*! @addtogroup Console */\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("bool dumpEngineDocs("), std::string::npos);

    // The description is well-formed XML.
    int lint = -1;
    const std::string lintOutput =
        runCapturing("xmllint --noout '" + (folder / "engineApi.xml").string() + "' 2>&1", &lint);
    EXPECT_TRUE(WIFEXITED(lint) && WEXITSTATUS(lint) == 0) << lintOutput;
    fs::remove_all(folder);
}
