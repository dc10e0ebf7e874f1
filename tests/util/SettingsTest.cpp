/*
 * Tests Settings, an object that keeps named values as dynamic fields and stores them as nested
 * XML groups. Group calls build a path prefix for later names, defaults live in companion fields
 * ending in _default, and write() and read() move the values between the fields and the file. The
 * tests look at the fields directly as well as through value(), so that the stored form and the
 * lookup rules are checked apart. Writing and reading both need an object name, which becomes the
 * root element.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simFieldDictionary.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "util/settings.h"

namespace
{
// Gives each test a registered, named Settings object whose file lies in a fresh temporary folder.
class SettingsObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSettings = new Settings;
        // The name doubles as the root element of the XML, so write() and read() refuse to work
        // without it.
        ASSERT_TRUE(mSettings->assignName("EditorSettings"));
        ASSERT_TRUE(mSettings->addToSim());
        mSettings->setFile(file("settings.xml").c_str());
    }
    void TearDown() override
    {
        // The object is deleted here, while the simulation kernel and script engine still exist;
        // those members are destroyed after TearDown.
        mSettings->deleteObject();
        std::filesystem::remove_all(mFolder);
    }

    std::string file(const char* name) const { return (mFolder / name).string(); }
    std::string field(const char* name) const
    {
        SimFieldDictionary* fields = mSettings->getFieldDictionary();
        const char* value = fields ? fields->getFieldValue(StringTable::get().insert(name)) : nullptr;
        return value ? value : "<none>";
    }
    std::vector<std::string> fieldNames() const
    {
        std::vector<std::string> names;
        if (SimFieldDictionary* fields = mSettings->getFieldDictionary())
            for (SimFieldDictionaryIterator it(fields); *it; ++it)
                names.emplace_back((*it)->slotName.c_str());
        // Sorted so that callers do not depend on the order of the dictionary.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::filesystem::path mFolder = test::freshFolder("settings");
    Settings* mSettings = nullptr;
};

/// "Setting:name=text" or "Group:name{...}" for every child of the element.
std::string outline(const TiXmlElement* element)
{
    // Groups recurse, and each child is followed by a space, also inside the braces: a group B
    // holding d = dee reads "Group:B{Setting:d=dee } ". The expected texts rely on those spaces.
    std::string text;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* name = child->Attribute("name");
        text += std::string(child->Value()) + ":" + (name ? name : "");
        if (std::string(child->Value()) == "Group")
            text += "{" + outline(child) + "}";
        else
            text += "=" + std::string(child->GetText() ? child->GetText() : "");
        text += " ";
    }
    return text;
}
} // namespace

TEST_F(SettingsObjects, GroupsNameSettingsRelatively)
{
    mSettings->beginGroup("Editor", false);
    mSettings->beginGroup("Grid", false);
    // The open groups are joined in front of the name, so this is stored as "Editor/Grid/size",
    // and value("size") finds it through the same prefix.
    mSettings->setValue("size", "5");
    EXPECT_STREQ(mSettings->getCurrentGroups(), "Editor/Grid");
    EXPECT_EQ(field("Editor/Grid/size"), "5");
    EXPECT_STREQ(mSettings->value("size", ""), "5");
    mSettings->endGroup();
    EXPECT_STREQ(mSettings->getCurrentGroups(), "Editor");
    // Passing true drops the groups already open, so the path becomes "Other" and not
    // "Editor/Other".
    mSettings->beginGroup("Other", true);
    EXPECT_STREQ(mSettings->getCurrentGroups(), "Other");
    mSettings->clearGroups();
    // Ending a group when none is open must leave the path empty.
    mSettings->endGroup();
    EXPECT_STREQ(mSettings->getCurrentGroups(), "");
}

TEST_F(SettingsObjects, ValuesDefaultsAndRemoval)
{
    mSettings->setDefaultValue("only/default", "d");
    // The lookup goes from the value itself to the stored default and last to the passed one. Here
    // no value exists, so "d" wins over "passed".
    EXPECT_STREQ(mSettings->value("only/default", "passed"), "d");
    EXPECT_STREQ(mSettings->value("nothing", "passed"), "passed");
    mSettings->setValue("x", "1");
    mSettings->setDefaultValue("x", "0");
    mSettings->setValue("y", "2");
    // Setting an empty text removes the field instead of keeping an empty one.
    mSettings->setValue("y", "");
    EXPECT_EQ(field("y"), "<none>");

    // With false the companion x_default survives; with true, further down, the value and its
    // default both go.
    mSettings->remove("x", false);
    EXPECT_EQ(field("x"), "<none>");
    EXPECT_EQ(field("x_default"), "0");
    mSettings->setValue("x", "1");
    mSettings->remove("x", true);
    EXPECT_EQ(field("x_default"), "<none>");

    // A setting named like a registered field stays a dynamic field.
    const std::string before = mSettings->getFile().c_str();
    // The object has a registered field of this name that holds its path. setValue must not write
    // to it, or the next write() would go to another file.
    mSettings->setValue("file", "elsewhere.xml");
    EXPECT_EQ(std::string(mSettings->getFile().c_str()), before);
    EXPECT_STREQ(mSettings->value("file", ""), "elsewhere.xml");

    // An empty name with no group open clears everything, and false does not spare the defaults:
    // the companion of "only/default" still exists at this point and goes too.
    mSettings->remove("", false);
    EXPECT_TRUE(fieldNames().empty());

    Con::evaluateText(
        "$v = EditorSettings.value(\"\", \"\") @ \"|\" @ EditorSettings.value(\"none\", \"dflt\");");
    EXPECT_EQ(std::string(Con::getVariableText("$v")), "|dflt");
}

TEST_F(SettingsObjects, WritesValuesAsNestedGroupsAndReadsThemBack)
{
    // The setting A/b and the group A/B differ just in case and sit in the same parent, so a
    // lookup that ignored case would mix them up.
    mSettings->setValue("A/b", "bee");
    mSettings->setValue("c", "sea");
    mSettings->setValue("A/B/d", "dee");
    mSettings->setDefaultValue("A/b", "default bee");
    // These two names contain "_type" and "_default" without ending in them. They are ordinary
    // values and must be written, unlike the real companion of A/b.
    mSettings->setValue("my_typeface", "Arial");
    mSettings->setValue("a_defaultish", "yes");
    ASSERT_TRUE(mSettings->write());

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(file("settings.xml").c_str()));
    const TiXmlDeclaration* declaration = document.FirstChild()->ToDeclaration();
    ASSERT_NE(declaration, nullptr);
    EXPECT_STREQ(declaration->Version(), "1.0");
    EXPECT_STREQ(declaration->Encoding(), "utf-8");
    EXPECT_STREQ(declaration->Standalone(), "yes");
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "EditorSettings");
    // Settings first, then groups; companions are not written.
    const std::string text = outline(root);
    // Searching for pieces of the outline leaves the order of settings within one level open. What
    // is fixed is the nesting, and that settings come before groups.
    EXPECT_NE(text.find("Group:A{Setting:b=bee Group:B{Setting:d=dee } } "), std::string::npos) << text;
    EXPECT_NE(text.find("Setting:c=sea "), std::string::npos) << text;
    EXPECT_NE(text.find("Setting:my_typeface=Arial "), std::string::npos) << text;
    EXPECT_NE(text.find("Setting:a_defaultish=yes "), std::string::npos) << text;
    EXPECT_LT(text.find("Setting:c=sea"), text.find("Group:A")) << text;
    EXPECT_EQ(text.find("default bee"), std::string::npos) << text;

    // Changed and added after the write, so read() must bring back the old value and drop the
    // setting the file does not hold.
    mSettings->setValue("c", "changed");
    mSettings->setValue("extra", "gone after read");
    ASSERT_TRUE(mSettings->read());
    EXPECT_EQ(field("c"), "sea");
    EXPECT_EQ(field("A/B/d"), "dee");
    EXPECT_EQ(field("my_typeface"), "Arial");
    EXPECT_EQ(field("extra"), "<none>");
    // The file carries no defaults, so read() has to leave the companions alone when it replaces
    // the values.
    EXPECT_EQ(field("A/b_default"), "default bee");
}

TEST_F(SettingsObjects, RefusedFilesKeepTheValues)
{
    mSettings->setValue("kept", "1");
    test::writeFile(file("notxml.xml"), "this is <not xml");
    test::writeFile(file("foreign.xml"),
                    "<?xml version=\"1.0\"?><OtherRoot><Setting name=\"kept\">2</Setting></OtherRoot>");
    // The three files fail in different ways: one does not exist, one is not well-formed, and one
    // is sound XML with a different root. The last holds 2 for the same setting, so loading it by
    // mistake would show.
    for (const char* name : {"missing.xml", "notxml.xml", "foreign.xml"})
    {
        SCOPED_TRACE(name);
        mSettings->setFile(file(name).c_str());
        EXPECT_FALSE(mSettings->read());
        EXPECT_EQ(field("kept"), "1");
    }

    // This object has no name and so no root element to write or look for. It does hold a value
    // and a file path, which leaves the missing name as the reason for both refusals.
    auto* unnamed = new Settings;
    ASSERT_TRUE(unnamed->addToSim());
    unnamed->setValue("kept", "1");
    unnamed->setFile(file("unnamed.xml").c_str());
    test::LogCapture log;
    EXPECT_FALSE(unnamed->write());
    EXPECT_FALSE(unnamed->read());
    EXPECT_STREQ(unnamed->value("kept", ""), "1");
    EXPECT_FALSE(std::filesystem::exists(file("unnamed.xml")));
    unnamed->deleteObject();

    auto* empty = new Settings;
    ASSERT_TRUE(empty->addToSim());
    EXPECT_FALSE(empty->write()) << "never held a field";
    empty->deleteObject();
}

TEST_F(SettingsObjects, FindsValuesByPath)
{
    mSettings->setValue("A/B/d", "1");
    mSettings->setValue("A/B/C/e", "2");
    mSettings->setValue("XA/B/y", "3");
    mSettings->setDefaultValue("A/B/f", "4");
    // The second argument widens the search beyond settings directly in the group, and the third
    // adds default companions. With both false, A/B/C/e, XA/B/y and A/B/f_default are left out.
    EXPECT_STREQ(mSettings->findFirstValue("A/B", false, false), "A/B/d");
    EXPECT_STREQ(mSettings->findNextValue(), "");
    // Once the search has run out, further calls keep giving an empty text, which is what ends the
    // loops below.
    EXPECT_STREQ(mSettings->findNextValue(), "");

    std::vector<std::string> found{mSettings->findFirstValue("A/B", true, false)};
    for (const char* next = mSettings->findNextValue(); *next; next = mSettings->findNextValue())
        found.emplace_back(next);
    std::sort(found.begin(), found.end());
    // The wide search takes paths that contain the pattern anywhere, so XA/B/y is found as well as
    // the nested A/B/C/e.
    EXPECT_EQ(found, (std::vector<std::string>{"A/B/C/e", "A/B/d", "XA/B/y"}));

    std::vector<std::string> withDefaults{mSettings->findFirstValue("A/B", false, true)};
    for (const char* next = mSettings->findNextValue(); *next; next = mSettings->findNextValue())
        withDefaults.emplace_back(next);
    std::sort(withDefaults.begin(), withDefaults.end());
    EXPECT_EQ(withDefaults, (std::vector<std::string>{"A/B/d", "A/B/f_default"}));

    test::LogCapture log;
    // An empty pattern is an error, yet the result is still an empty text and not null, so callers
    // can test it like the end of a search.
    EXPECT_STREQ(mSettings->findFirstValue("", true, false), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "findFirstValue() : Pattern not found"));
}

TEST_F(SettingsObjects, ScriptsUseTheFileField)
{
    const std::string path = file("scripted.xml");
    // Handing the path over in a variable avoids escaping it inside the script text.
    Con::setVariableText("$settingsPath", path.c_str());
    // The size 5 is written, 9 replaces it in memory, and read() restores 5. The group Editor
    // stays open through both, so value("size") means Editor/size, while findFirstValue takes and
    // returns full paths.
    Con::evaluateText(
        "$s = new Settings(ScriptedPrefs) { file = $settingsPath; };"
        "$s.beginGroup(\"Editor\");"
        "$s.setValue(\"size\", 5);"
        "$s.setDefaultValue(\"size\", 3);"
        "$w = $s.write();"
        "$s.setValue(\"size\", 9);"
        "$r = $s.read();"
        "$v = $s.value(\"size\") @ \"/\" @ $s.findFirstValue(\"Editor\") @ \"/\" @ $s.getCurrentGroups();"
        "$s.delete();");
    EXPECT_EQ(std::string(Con::getVariableText("$w")), "1");
    EXPECT_EQ(std::string(Con::getVariableText("$r")), "1");
    EXPECT_EQ(std::string(Con::getVariableText("$v")), "5/Editor/size/Editor");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(SettingsObjects, WritingIntoAMissingFolderFailsAndMakesNoFolder)
{
    test::LogCapture log;
    // Gives the object something to write, so the failure comes from the folder and not from an
    // empty object.
    mSettings->setValue("size", "5");
    mSettings->setFile(file("absent/settings.xml").c_str());
    EXPECT_FALSE(mSettings->write());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "absent"));
}
