/*
 * Checks how GameLanguage picks and runs localised files, switches language, strips language parts
 * from file names and reloads fonts. Most tests write small echo scripts into a mounted folder,
 * run them through the fixture's GameLanguage or the script functions, and read the captured log
 * to see what ran and in which order. The C++ calls and the script calls act on the same object,
 * so a switch made from script shows in mLanguage.mLanguage. That field and mLocalizedFiles are
 * often set directly to start from a known state. Script variables carry what the manifest
 * function was given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiTestFont.h"
#include "qv/gameLanguage.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Gives gtest a std::string, which it compares by content and prints on failure.
std::string languageText(const String& value)
{
    return value.c_str();
}

/// The script engine, a kernel and a scratch folder mounted as the game's,
/// with one GameLanguage.
class GameLanguageTest : public ::testing::Test
{
protected:
    /// A script file that prints its own name when run.
    void writeEcho(const std::string& name) const { mFolder.write(name, "echo(\"ran " + name + "\");\n"); }

    /// The "ran ..." lines the log holds, in order.
    static std::vector<std::string> ranFiles(const test::LogCapture& log)
    {
        std::vector<std::string> ran;
        // rfind at position 0 can match at the start of the text and nowhere else, so this is a
        // prefix test. "ran gui/x.gui" gives "gui/x.gui" once the four characters of "ran " are
        // cut off.
        for (const test::LoggedLine& line : log.lines())
            if (line.text.rfind("ran ", 0) == 0)
                ran.push_back(line.text.substr(4));
        return ran;
    }

    // The keys come in the map's own order, which the tests rely on: it ignores case and is not
    // the order of registration.
    std::vector<std::string> rememberedKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& [key, gui] : mLanguage.mLocalizedFiles)
            keys.push_back(languageText(key));
        return keys;
    }

    // Members are destroyed in reverse order, so the GameLanguage goes first, while the folder,
    // the kernel and the engine still exist.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"game"};
    GameLanguage mLanguage;
};

// In the calls below, the second argument asks for the name to be remembered for later switches,
// the third names a GUI object to delete first, and the fourth asks for a warning when no file is
// found.
TEST_F(GameLanguageTest, LocalizedExecTriesTheLanguageThenEnglishThenThePlainFile)
{
    struct Case
    {
        const char* language;
        std::vector<std::string> files;
        const char* ran;
        bool remembered;
    };
    // In the "English" row the chosen language and the fallback are the same, so with no English
    // file the plain one runs and the German one is passed over. In the last row an empty language
    // goes straight to the plain file, although an English one exists.
    const Case cases[] = {
        {"german", {"gui/x.german.gui", "gui/x.english.gui", "gui/x.gui"}, "gui/x.german.gui", true},
        {"german", {"gui/x.english.gui", "gui/x.gui"}, "gui/x.english.gui", true},
        {"german", {"gui/x.gui"}, "gui/x.gui", false},
        {"English", {"gui/x.german.gui", "gui/x.gui"}, "gui/x.gui", false},
        {"", {"gui/x.german.gui", "gui/x.english.gui", "gui/x.gui"}, "gui/x.gui", false},
    };
    for (const Case& c : cases)
    {
        // Files from the row before would change the choice: the German file of the first row
        // would win the second row too.
        std::filesystem::remove_all(mFolder.native("gui"));
        for (const std::string& file : c.files)
            writeEcho(file);
        mLanguage.mLanguage = c.language;
        // The rows share one pattern, so an entry left from an earlier row would hide that a plain
        // file is not remembered.
        mLanguage.mLocalizedFiles.clear();
        test::LogCapture log;
        EXPECT_TRUE(mLanguage.execLocalizedFile("gui/x.*.gui", true, "", true)) << c.language;
        EXPECT_EQ(ranFiles(log), std::vector<std::string>{c.ran}) << c.language;
        // What is kept is the pattern with its star, not the file that ran, so a later switch can
        // resolve it to another language. A run that ended at the plain file leaves no entry.
        EXPECT_EQ(rememberedKeys(),
                  c.remembered ? std::vector<std::string>{"gui/x.*.gui"} : std::vector<std::string>{})
            << c.language;
    }
}

TEST_F(GameLanguageTest, ANameWithoutAStarIsNeverRemembered)
{
    // The German file is there to show that a name without a star is run as given, even when a
    // variant for the current language lies beside it.
    writeEcho("gui/x.german.gui");
    writeEcho("gui/x.gui");
    mLanguage.mLanguage = "german";
    test::LogCapture log;
    EXPECT_TRUE(mLanguage.execLocalizedFile("gui/x.gui", true, "", true));
    EXPECT_EQ(ranFiles(log), std::vector<std::string>{"gui/x.gui"});
    EXPECT_TRUE(mLanguage.mLocalizedFiles.empty());
}

TEST_F(GameLanguageTest, AMissingFileIsReportedOnlyWhenAsked)
{
    mLanguage.mLanguage = "german";
    {
        // The inner scope ends this capture before the next begins, so its warning cannot appear
        // in the second log, which has to be empty.
        test::LogCapture log;
        EXPECT_FALSE(mLanguage.execLocalizedFile("gui/none.*.gui", true, "", true));
        EXPECT_TRUE(
            log.contains("Warning: GameLanguage::execLocalizedFile - file \"gui/none.*.gui\" not found."));
    }
    test::LogCapture log;
    EXPECT_FALSE(mLanguage.execLocalizedFile("gui/none.*.gui", true, "", false));
    EXPECT_TRUE(log.lines().empty());

    // safeExecFile takes no flag for the warning, and it reports the missing file in the same log
    // that was empty a moment ago.
    mLanguage.safeExecFile("gui/none.gui", "");
    EXPECT_TRUE(log.contains("Warning: GameLanguage::safeExecFile - file not found: gui/none.gui"));
}

// Only the compiled file exists: its name is what runs, and the GUI object
// the file makes again is deleted first.
TEST_F(GameLanguageTest, OnlyACompiledVariantRunsUnderItsOwnName)
{
    // The source has to exist for compile to read it. It is removed afterwards, which leaves the
    // .dso as the one file the pattern can resolve to.
    mFolder.write("gui/y.german.gui", "echo(\"ran compiled y\");\n");
    ASSERT_EQ(test::call({"compile", "gui/y.german.gui"}), "1");
    std::filesystem::remove(mFolder.native("gui/y.german.gui"));
    ASSERT_TRUE(std::filesystem::exists(mFolder.native("gui/y.german.gui.dso")));
    SimObject* old = test::newRegisteredObject("LanguageTestYGui");
    ASSERT_NE(old, nullptr);
    // SimObjectPtr clears itself when its object is deleted, so the test can ask whether the
    // object is gone without touching freed memory through old.
    SimObjectPtr<SimObject> watch(old);

    mLanguage.mLanguage = "german";
    test::LogCapture log;
    EXPECT_TRUE(mLanguage.execLocalizedFile("gui/y.*.gui", true, "LanguageTestYGui", true));
    EXPECT_EQ(ranFiles(log), std::vector<std::string>{"compiled y"});
    EXPECT_TRUE(watch.isNull());
    ASSERT_EQ(rememberedKeys(), std::vector<std::string>{"gui/y.*.gui"});
    // The map's value is the GUI name that was passed with the pattern.
    EXPECT_EQ(languageText(mLanguage.mLocalizedFiles.begin()->second), "LanguageTestYGui");
}

// A file name reaches exec as one argument: quotes and statement ends in it
// run nothing.
TEST_F(GameLanguageTest, AFileNameHoldingScriptRunsNothingElse)
{
    // Pasted into script text, this name would close the string and the call, and the assignment
    // after it would run as a statement. A file of exactly this name exists, so the call must also
    // succeed.
    const std::string name = "gui/q\");$languageInjected = 1;(\".gui";
    mFolder.write(name, "echo(\"ran quoted\");\n");
    test::LogCapture log;
    EXPECT_TRUE(mLanguage.execLocalizedFile(name.c_str(), true, "", true));
    EXPECT_EQ(ranFiles(log), std::vector<std::string>{"quoted"});
    EXPECT_STREQ(Con::getVariableText("$languageInjected"), "");

    // A name far beyond any path buffer is looked for whole and not found.
    const std::string longName = "gui/" + std::string(5000, 'n') + ".*.gui";
    // The last argument turns the warning off here and, as "0", in the script call below. Both
    // ways in must report failure for the same name.
    EXPECT_FALSE(mLanguage.execLocalizedFile(longName.c_str(), true, "", false));
    EXPECT_EQ(test::call({"execLocalized", longName, "1", "", "0"}), "0");
}

TEST_F(GameLanguageTest, ScriptFunctionReadsItsBooleanArguments)
{
    writeEcho("gui/x.german.gui");
    mLanguage.mLanguage = "german";
    // The file still runs and the result is still 1: a false second argument switches off the
    // remembering and nothing else.
    EXPECT_EQ(test::call({"execLocalized", "gui/x.*.gui", "no"}), "1");
    EXPECT_TRUE(mLanguage.mLocalizedFiles.empty()) << "\"no\" is false";
    // The word is read without regard to case, and the last argument becomes the GUI name stored
    // with the pattern.
    EXPECT_EQ(test::call({"execLocalized", "gui/x.*.gui", "TRUE", "XGui"}), "1");
    EXPECT_EQ(languageText(mLanguage.mLocalizedFiles.at("gui/x.*.gui")), "XGui");
    // Remembered again under another spelling, the first GUI name stays.
    EXPECT_EQ(test::call({"execLocalized", "GUI/X.*.gui", "2", "OtherGui"}), "1");
    // The map ignores case in its keys, so "GUI/X.*.gui" meets the entry already there. Key and
    // value both keep their first form.
    EXPECT_EQ(rememberedKeys(), std::vector<std::string>{"gui/x.*.gui"});
    EXPECT_EQ(languageText(mLanguage.mLocalizedFiles.at("gui/x.*.gui")), "XGui");
}

// ---- The switch -------------------------------------------------------------------

const char* const kSwitchFixture = "$localizationLanguages[0] = \" German \";\n"
                                   "$localizationLanguages[1] = \"english\";\n"
                                   "function execLocalizationManifest(%language) {\n"
                                   "    echo(\"manifest \" @ %language);\n"
                                   "    $languageManifest = %language;\n"
                                   "}\n"
                                   "function installFonts() { echo(\"fonts\"); }\n";

TEST_F(GameLanguageTest, ASwitchRunsTheManifestFontsAndFilesInOrder)
{
    // The fixture's first entry is " German " with spaces and a capital, so accepting "german"
    // shows that entries are trimmed and compared without regard to case. The manifest function
    // also copies its argument to a variable, which proves it was called.
    Con::evaluateText(kSwitchFixture);
    test::LogCapture log;
    EXPECT_EQ(test::call({"switchGameLanguage", "german"}), "1");
    EXPECT_EQ(languageText(mLanguage.mLanguage), "german");
    EXPECT_STREQ(Con::getVariableText("$pref::KRN::Language"), "german");
    EXPECT_STREQ(Con::getVariableText("$languageManifest"), "german");
    std::vector<std::string> lines;
    for (const test::LoggedLine& line : log.lines())
        lines.push_back(line.text);
    // The language is applied before the manifest runs, the fonts follow, and the localised
    // scripts come last. No file has been remembered in this test, so nothing follows the last
    // line.
    const std::vector<std::string> expected = {
        "Info: GameLanguage::switchLanguage - applying a new language: german",
        "Info: GameLanguage::switchLanguage - language applied successfully.",
        "manifest german",
        "Info: GameLanguage::switchLanguage - installing fonts.",
        "fonts",
        "Info: GameLanguage::switchLanguage - reloading localized scripts.",
    };
    EXPECT_EQ(lines, expected);

    // The current language in another case changes nothing.
    log.clear();
    // The first message is logged before the comparison and shows the name as it was passed in.
    // The stored spelling stays "german".
    EXPECT_EQ(test::call({"switchGameLanguage", "German"}), "0");
    EXPECT_EQ(languageText(mLanguage.mLanguage), "german");
    // The size is asserted because the next line indexes the list and would read past its end if
    // it were empty.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Info: GameLanguage::switchLanguage - applying a new language: German");
}

TEST_F(GameLanguageTest, LanguagesOutsideTheListAreRefused)
{
    Con::evaluateText(kSwitchFixture);
    struct Case
    {
        const char* setup;
        const char* language;
        const char* warning;
    };
    // The list ends at its first empty entry: with index 2 empty, "french" at index 3 is not seen.
    // It also ends after 255 names, so "klingon" at index 255 is one too far. An empty index 0
    // means there is no list at all, which has its own warning. A null warning stands for a row
    // that logs the first message and nothing more.
    const Case cases[] = {
        {"", "french",
         "Warning: GameLanguage::switchLanguage - language french is not in the supported list."},
        {"$localizationLanguages[2] = \"\"; $localizationLanguages[3] = \"french\";", "french",
         "Warning: GameLanguage::switchLanguage - language french is not in the supported list."},
        {"for (%i = 0; %i < 255; %i++) $localizationLanguages[%i] = \"l\" @ %i;"
         "$localizationLanguages[255] = \"klingon\";",
         "klingon", "Warning: GameLanguage::switchLanguage - language klingon is not in the supported list."},
        {"$localizationLanguages[0] = \"\";", "german",
         "Warning: GameLanguage::switchLanguage - no supported localization languages found."},
        {"", "x);quit(",
         "Warning: GameLanguage::switchLanguage - language x);quit( is not in the supported list."},
        {"", "", nullptr},
    };
    for (const Case& c : cases)
    {
        // The engine lives on from row to row, so this restores what a row may have changed. It
        // rewrites entries 0 and 1 and leaves the higher ones: after the fourth row empties entry
        // 0, the fifth has " German " there again, with the names from "l2" on still behind it.
        Con::evaluateText(kSwitchFixture);
        Con::evaluateText(c.setup);
        test::LogCapture log;
        EXPECT_FALSE(mLanguage.switchLanguage(c.language)) << c.language;
        // A refusal comes before any change: the language stays empty and the manifest function is
        // not called.
        EXPECT_EQ(languageText(mLanguage.mLanguage), "");
        EXPECT_STREQ(Con::getVariableText("$languageManifest"), "") << c.language;
        // The "applying a new language" message is logged ahead of the checks, so a refusal with a
        // warning makes two lines.
        const std::size_t expectedLines = c.warning ? 2u : 1u;
        ASSERT_EQ(log.lines().size(), expectedLines) << c.language;
        if (c.warning)
        {
            EXPECT_EQ(log.lines()[1].text, c.warning);
        }
    }
    // The last name a full list can hold is accepted.
    Con::evaluateText("for (%i = 0; %i < 255; %i++) $localizationLanguages[%i] = \"l\" @ %i;");
    // "l254" sits at index 254, the last of the 255 that are read.
    EXPECT_TRUE(mLanguage.switchLanguage("l254"));
}

// A language name from script is handed over as text: the manifest receives
// it whole and nothing of it runs.
TEST_F(GameLanguageTest, ALanguageNameNeverRunsAsScript)
{
    Con::evaluateText(kSwitchFixture);
    // The name has to be in the list, or the switch would refuse it before the manifest is reached
    // and the test would prove nothing.
    Con::evaluateText("$localizationLanguages[2] = \"x);$languageInjected = 1;(\";");
    EXPECT_TRUE(mLanguage.switchLanguage("x);$languageInjected = 1;("));
    EXPECT_STREQ(Con::getVariableText("$languageManifest"), "x);$languageInjected = 1;(");
    EXPECT_STREQ(Con::getVariableText("$languageInjected"), "");
}

TEST_F(GameLanguageTest, RememberedFilesRunAgainInCaseInsensitiveOrder)
{
    Con::evaluateText(kSwitchFixture);
    for (const char* file : {"gui/a.german.gui", "gui/a.english.gui", "gui/B.german.gui", "gui/B.english.gui",
                             "gui/c.german.gui", "gui/c.gui"})
        writeEcho(file);
    // Setting the field directly skips the manifest and the fonts, so the patterns below are
    // remembered under German without a switch.
    mLanguage.mLanguage = "german";
    // The patterns are registered in reverse, so the sorted result cannot come from the order of
    // the calls. The capital B matters too: an order that heeds case would put it before "a".
    for (const char* pattern : {"gui/c.*.gui", "gui/B.*.gui", "gui/a.*.gui"})
        ASSERT_TRUE(mLanguage.execLocalizedFile(pattern, true, "", true));
    EXPECT_EQ(rememberedKeys(), (std::vector<std::string>{"gui/a.*.gui", "gui/B.*.gui", "gui/c.*.gui"}));

    // The capture starts after the German runs, so it holds the files run by the switch and not
    // those run while registering.
    test::LogCapture log;
    ASSERT_TRUE(mLanguage.switchLanguage("english"));
    // "c" has a German and a plain file but no English one, so its plain file runs this time.
    EXPECT_EQ(ranFiles(log),
              (std::vector<std::string>{"gui/a.english.gui", "gui/B.english.gui", "gui/c.gui"}));
    // The file found in neither language is forgotten.
    EXPECT_EQ(rememberedKeys(), (std::vector<std::string>{"gui/a.*.gui", "gui/B.*.gui"}));
}

TEST(GameLanguage, StripLanguageFromFileName)
{
    struct Case
    {
        const char* name;
        const char* language;
        const char* stripped;
    };
    // With no language given, the middle part goes whatever it says, and a name with a single dot,
    // such as "a.b", is left alone. With a language, each occurrence goes: "x.german.y.german"
    // becomes "x.y". This match heeds case, unlike the switch, so ".German" stays.
    const Case cases[] = {
        {"levels/harbour.german.mis", "", "levels/harbour.mis"},
        {"harbour.mis", "", "harbour.mis"},
        {"a.b", "", "a.b"},
        {"x.german.y.german", "german", "x.y"},
        {"levels/harbour.German.mis", "german", "levels/harbour.German.mis"},
        {"levels/harbour.german.mis", "german", "levels/harbour.mis"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageText(GameLanguage::stripLanguageFromFileName(c.name, c.language)), c.stripped)
            << c.name << " / " << c.language;
}

// ---- Fonts around a switch ------------------------------------------------------

/// A profile counting the font notifications it receives.
class CountingProfile : public GuiControlProfile
{
public:
    // Counts the notice and then passes it on, so the profile still reacts as an ordinary one. The
    // null check comes first because a std::string must not be built from a null pointer.
    void onStaticModified(const char* slotName, const char* newValue) override
    {
        if (slotName && std::string(slotName) == "fontType")
            ++mFontTypeNotices;
        GuiControlProfile::onStaticModified(slotName, newValue);
    }
    std::int32_t mFontTypeNotices = 0;
};

TEST_F(GameLanguageTest, OnlyProfilesWhoseFontTypeChangedReload)
{
    // Declared first so that it outlives the font scope and the fonts made on it.
    GFXNullDevice device;
    test::GuiTestFontScope font;
    // The preference is a script variable, and refreshPreferences makes the font code read it. The
    // end of the test repeats the pair to undo it.
    Con::setVariableText("$pref::GUI::disableFontCache", "1");
    GFont::refreshPreferences();
    auto* changed = new CountingProfile;
    auto* kept = new CountingProfile;
    auto* deleted = new CountingProfile;
    // The manifest script below reaches the profile by this name, so it must be set for the
    // assignment to find it.
    changed->assignName("LanguageTestChangedProfile");
    ASSERT_TRUE(changed->addToSim());
    ASSERT_TRUE(kept->addToSim());
    ASSERT_TRUE(deleted->addToSim());
    // A count of one marks each profile as in use. The reload has to leave the count as it found
    // it, which is checked at the end.
    changed->incLoadCount();
    kept->incLoadCount();

    Con::evaluateText(kSwitchFixture);
    // Replaces the fixture's manifest function, so the font type changes during the switch,
    // between the remembering and the reload. It becomes "Serif german".
    Con::evaluateText("function execLocalizationManifest(%language) {"
                      "    LanguageTestChangedProfile.fontType = \"Serif \" @ %language; }");
    // The font types must be recorded before the switch changes them, because the reload compares
    // each profile with that record.
    test::call({"RememberFontTypesPreLanguageSwitch"});
    ASSERT_EQ(test::call({"switchGameLanguage", "german"}), "1");
    // The manifest's own assignment may already have raised the counter, so the reload is measured
    // from here.
    const std::int32_t beforeReload = changed->mFontTypeNotices;
    // This profile was alive when the record was made and is gone at the reload, which has to cope
    // with that.
    deleted->deleteObject();
    test::call({"ReloadFontTypesPostLanguageSwitch"});

    EXPECT_EQ(changed->mFontTypeNotices, beforeReload + 1);
    EXPECT_EQ(kept->mFontTypeNotices, 0);
    EXPECT_EQ(changed->getLoadCount(), 1);
    EXPECT_EQ(kept->getLoadCount(), 1);
    // The record is used once.
    test::call({"ReloadFontTypesPostLanguageSwitch"});
    EXPECT_EQ(changed->mFontTypeNotices, beforeReload + 1);
    // Takes back the counts added above before the profiles are deleted.
    changed->decLoadCount();
    kept->decLoadCount();
    // Gone before the device their fonts were made on.
    changed->deleteObject();
    kept->deleteObject();
    Con::setVariableText("$pref::GUI::disableFontCache", "");
    GFont::refreshPreferences();
}
} // namespace
