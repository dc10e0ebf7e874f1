#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "module/lang/langTable.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"

namespace
{
namespace fs = std::filesystem;

class LangTableTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("langtable");

    void TearDown() override { fs::remove_all(mRoot); }

    /// A language file of the texts given, each with its length byte.
    std::string language(const std::string& name, const std::vector<std::string>& texts)
    {
        std::string bytes;
        for (const std::string& text : texts)
            bytes += static_cast<char>(text.size()) + text;
        test::writeFile(mRoot / name, bytes);
        return "c:" + (mRoot / name).string();
    }

    LangTable* make()
    {
        auto* table = new LangTable;
        EXPECT_TRUE(table->addToSim());
        return table;
    }
};

std::vector<std::string> textsOf(const std::string& bytes)
{
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    LangFile file;
    EXPECT_TRUE(file.load(stream));
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < file.getNumStrings(); ++i)
        texts.emplace_back(file.getString(i));
    return texts;
}
} // namespace

TEST(LangFile, ReadsLengthPrefixedTextsAndDropsACutText)
{
    struct Case
    {
        std::string bytes;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {std::string("\x03"
                     "abc"
                     "\x00",
                     5),
         {"abc", ""}},
        {"", {}},
        {"\x02"
         "hi"
         "\x05"
         "abc",
         {"hi"}},
        {"\x05", {}},
        {std::string("\xff") + std::string(255, 'x'), {std::string(255, 'x')}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(textsOf(item.bytes), item.texts);

    LangFile file;
    EXPECT_EQ(file.getString(0), nullptr);
    EXPECT_EQ(file.addString("one"), 0u);
    EXPECT_STREQ(file.getString(0), "one");
    EXPECT_EQ(file.getString(LangFile::InvalidId), nullptr);
    EXPECT_FALSE(file.load("/nonexistent/lang.dat"));
    EXPECT_STREQ(file.getString(0), "one");
    // Without a file a language keeps its texts when deactivated.
    file.deactivateLanguage();
    EXPECT_TRUE(file.isLoaded());
}

TEST_F(LangTableTest, LooksUpTheCurrentLanguageThenTheDefault)
{
    LangTable* table = make();
    const std::string english = language("en.lang", {"Hello", "Bye", "Only"});
    const std::string french = language("fr.lang", {"Bonjour", "Salut"});
    test::LogCapture log;
    EXPECT_EQ(test::callMethod(table, {"addLanguage", english, "English"}), "0");
    EXPECT_TRUE(log.contains("Language English [" + english + "] activated."));
    EXPECT_EQ(test::callMethod(table, {"addLanguage", french, "French"}), "1");
    EXPECT_EQ(test::callMethod(table, {"addLanguage", "c:" + (mRoot / "missing.lang").string(), "None"}),
              "-1");
    EXPECT_EQ(test::callMethod(table, {"getNumLang"}), "2");
    EXPECT_EQ(test::callMethod(table, {"getCurrentLanguage"}), "0");

    test::callMethod(table, {"setCurrentLanguage", "1"});
    EXPECT_EQ(test::callMethod(table, {"getString", "0"}), "Bonjour");
    EXPECT_EQ(test::callMethod(table, {"getString", "2"}), "Only");
    EXPECT_EQ(test::callMethod(table, {"getString", "3"}), "");
    EXPECT_EQ(test::callMethod(table, {"getString", "-1"}), "");
    EXPECT_EQ(test::callMethod(table, {"getLangName", "1"}), "French");
    EXPECT_EQ(test::callMethod(table, {"getLangName", "-1"}), "");
    EXPECT_EQ(test::callMethod(table, {"getLangName", "2"}), "");
    table->deleteObject();
}

TEST_F(LangTableTest, SwitchingLanguagesActivatesTheNewBeforeDeactivatingTheOld)
{
    LangTable* table = make();
    const std::string zero = language("0.lang", {"zero"});
    const std::string one = language("1.lang", {"one"});
    const std::string two = language("2.lang", {"two"});
    for (const std::string& path : {zero, one, two})
        ASSERT_NE(table->addLanguage(path.c_str(), path.c_str()), -1);
    table->setCurrentLanguage(1);
    test::LogCapture log;
    table->setCurrentLanguage(2);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "Language " + two + " [" + two + "] activated.");
    EXPECT_EQ(log.lines()[1].text, "Language " + one + " [" + one + "] deactivated.");
    EXPECT_FALSE(table->getLanguage(1)->isLoaded());
    EXPECT_TRUE(table->getLanguage(0)->isLoaded());
    // Choosing the current language again keeps its texts.
    table->setCurrentLanguage(2);
    EXPECT_TRUE(table->getLanguage(2)->isLoaded());
    table->setCurrentLanguage(1);
    EXPECT_STREQ(table->lookupText(0), "one");
    table->deleteObject();
}

TEST_F(LangTableTest, EmptyLanguageFileLoadsAndFallsThrough)
{
    LangTable* table = make();
    const std::string empty = language("empty.lang", {});
    const std::string full = language("full.lang", {"text"});
    ASSERT_EQ(table->addLanguage(full.c_str(), "Full"), 0);
    ASSERT_EQ(table->addLanguage(empty.c_str(), "Empty"), 1);
    table->setCurrentLanguage(1);
    EXPECT_EQ(table->getCurrentLanguage(), 1);
    EXPECT_STREQ(table->lookupText(0), "text");
    EXPECT_EQ(table->lookupText(1), nullptr);
    table->deleteObject();
}

TEST_F(LangTableTest, CoreTableIsHeldWeakly)
{
    EXPECT_EQ(test::call({"getCoreLangTable"}), "0");
    LangTable* table = make();
    auto* other = new ScriptObject;
    ASSERT_TRUE(other->addToSim());
    test::call({"setCoreLangTable", table->getIdString()});
    EXPECT_EQ(test::call({"getCoreLangTable"}), table->getIdString());
    test::LogCapture log;
    test::call({"setCoreLangTable", other->getIdString()});
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, std::string("setCoreLangTable - Unable to find LanTable '") +
                                                 other->getIdString() + "'"));
    EXPECT_EQ(test::call({"getCoreLangTable"}), table->getIdString());
    table->deleteObject();
    EXPECT_EQ(test::call({"getCoreLangTable"}), "0");
    EXPECT_EQ(LangTable::getCoreTable(), nullptr);
    other->deleteObject();
}

TEST_F(LangTableTest, ModuleTablesAreFoundThroughTheirVariable)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"my mod-v2", "I18N::my_mod_v2"},
        {" lead", "I18N::_lead"},
        {"a__b", "I18N::a_b"},
        {"", "I18N::"},
    };
    for (const Case& item : cases)
        EXPECT_STREQ(makeI18NVariableName(item.name).c_str(), item.expected) << item.name;
    EXPECT_EQ(makeI18NVariableName(std::string(400, 'x').c_str()).length(), 255u);
    EXPECT_TRUE(makeI18NVariableName(nullptr).isEmpty());

    LangTable* table = make();
    Con::setVariableText("$I18N::my_mod_v2", table->getIdString());
    EXPECT_EQ(findModuleLangTable("I18N::my_mod_v2"), table);
    Con::setVariableText("$I18N::my_mod_v2", "0");
    EXPECT_EQ(findModuleLangTable("I18N::my_mod_v2"), nullptr);
    Con::removeVariable("$I18N::my_mod_v2");
    table->deleteObject();
}
