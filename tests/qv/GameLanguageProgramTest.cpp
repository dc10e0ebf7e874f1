// The language switch as a player's or modder's script uses it: "vorlith t.cs"
// in a folder beside its localised GUI files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

// Exercises the chain a script goes through: it lists the languages, defines the two functions the
// switch calls, switches, executes a starred name and prints the preference. The expected lines
// show that order.
TEST(GameLanguageProgram, AScriptSwitchesToGermanAndRunsTheGermanFile)
{
    const std::filesystem::path folder = test::freshFolder("languageprogram");
    // The three files differ in what they print, so the output tells which one the star was
    // resolved to.
    test::writeFile(folder / "gui/x.german.gui", "echo(\"x in german\");\n");
    test::writeFile(folder / "gui/x.english.gui", "echo(\"x in english\");\n");
    test::writeFile(folder / "gui/x.gui", "echo(\"x plain\");\n");
    // The list and both functions come before the switch because the script runs from top to
    // bottom. installFonts is empty, so the only trace of that step is its log line.
    test::writeFile(folder / "t.cs", "$localizationLanguages[0] = \"english\";\n"
                                     "$localizationLanguages[1] = \"german\";\n"
                                     "function execLocalizationManifest(%language) {\n"
                                     "    echo(\"manifest for \" @ %language);\n"
                                     "}\n"
                                     "function installFonts() { }\n"
                                     "echo(\"switched=\" @ switchGameLanguage(\"german\"));\n"
                                     "execLocalized(\"gui/x.*.gui\");\n"
                                     "echo($pref::KRN::Language);\n");
    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string expected[] = {
        "Info: GameLanguage::switchLanguage - applying a new language: german",
        "Info: GameLanguage::switchLanguage - language applied successfully.",
        "manifest for german",
        "Info: GameLanguage::switchLanguage - installing fonts.",
        "Info: GameLanguage::switchLanguage - reloading localized scripts.",
        "switched=1",
        "x in german",
        "german",
    };
    std::size_t at = 0;
    // The added newline lets the very first line of output match the "\n" + line + "\n" search as
    // well.
    const std::string output = "\n" + run.output;
    for (const std::string& line : expected)
    {
        const std::size_t found = output.find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << run.output;
        // This stops on the newline that ends the match, which also opens the next one. In
        // "\nab\ncd\n", "ab" is found at 0 and the search goes on from 3.
        at = found + line.size() + 1;
    }
    // The loop accepts extra lines between the expected ones, so the files that must not run need
    // checks of their own.
    EXPECT_EQ(run.output.find("x in english"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("x plain"), std::string::npos) << run.output;
    std::filesystem::remove_all(folder);
}
