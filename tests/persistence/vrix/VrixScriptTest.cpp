// The script and engine-interface forms of Vrix, and the read-back rules
// seen from files written by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "core/util/refBase.h"
#include "persistence/vrix/vrix.h"
#include "platform/posixVolume.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

extern "C" bool fnGenerateVrixSchema();

namespace
{
/// A set that accepts only ScriptGroups as persisted members.
class VrixBox : public SimSet
{
public:
    static ConcreteClassRep<VrixBox> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        sClassRep.setContainerChildClass(&ScriptGroup::sClassRep);
        SimSet::registerFields();
        // SimSet's own registration names its members' class on its record.
        SimSet::sClassRep.setContainerChildClass(&SimObject::sClassRep);
    }
};
ConcreteClassRep<VrixBox> VrixBox::sClassRep("VrixBox", "TypeVrixBox", &SimSet::sClassRep, "",
                                             "A set restricted to script groups.");

class VrixScript : public ::testing::Test
{
protected:
    VrixScript() : mDrive(Platform::createNativeFS(String("C:/")))
    {
        Quenor::FS::getMountSystem().mount(String("C"), mDrive);
        Con::setScriptPathExpando("vrixscript", "vrixscript:/", false);
    }
    ~VrixScript() override
    {
        Con::removePathExpando("vrixscript");
        Quenor::FS::getMountSystem().unmountFileSystem(mDrive);
    }

    std::string eval(const std::string& statement)
    {
        return Con::evaluateText(statement.c_str(), false, "vrixScriptTest.cs").getText();
    }
    SimObject* readFile(const char* name, const std::string& text)
    {
        mFolder.write(name, text);
        Vrix vrix;
        return vrix.read(mFolder.native(name).c_str());
    }

    Quenor::FS::FileSystemRef mDrive;
    test::MountedFolder mFolder{"vrixscript"};
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(VrixScript, FormatsOfScriptWritesAndReads)
{
    eval("$vsObject = new ScriptObject(VsThing) { tag = \"x\"; };");
    struct Case
    {
        const char* call;
        const char* file;
        std::string start;
        const char* warning;
    };
    const Case cases[] = {
        {"VrixWrite(VsThing, \"^vrixscript/a.vrixbin\")", "a.vrixbin", "<ScriptObject", nullptr},
        {"VrixWrite(VsThing, \"^vrixscript/b.vrix\", \"binary\", false)", "b.vrix",
         std::string("\x04Vrix\x02\x00\x00\x00\x00", 10), nullptr},
        {"VrixWrite(VsThing, \"^vrixscript/c.vrixbin\", \"text\")", "c.vrixbin", "<ScriptObject",
         "Vrix::getFormatModeEnum() - Invalid format of 'text'."},
        {"VrixWrite(NoSuchThing, \"^vrixscript/d.vrix\")", nullptr, "",
         "VrixWrite() - Could not find object to write to file '^vrixscript/d.vrix'."},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(eval(std::string("return ") + c.call + ";"), c.file ? "1" : "0") << c.call;
        if (c.file)
        {
            EXPECT_EQ(mFolder.read(c.file).substr(0, c.start.size()), c.start) << c.call;
        }
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, c.warning)) << c.call;
        }
    }

    // read gives the new object's id, never its name.
    eval("VsThing.delete();");
    const std::string id = eval("$vsVrix = new Vrix() { Format = \"binary\"; AutoFormat = false; }; return "
                                "$vsVrix.read(\"^vrixscript/b.vrix\");");
    EXPECT_EQ(eval("return $vsVrix.getFormat();"), "binary");
    SimObject* read = Sim::lookupObject(id.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(id, read->getIdString());
    EXPECT_STREQ(read->getName().c_str(), "VsThing");
    read->deleteObject();

    test::LogCapture log;
    EXPECT_EQ(eval("return VrixRead(\"^vrixscript/missing.vrix\");"), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "VrixRead() - Could not read object from file "
                                                       "'^vrixscript/missing.vrix'."));
    EXPECT_EQ(eval("return $vsVrix.write(NoSuchThing, \"x.vrix\");"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Vrix::write() - Tried to write a NULL object to file 'x.vrix'."));
    eval("$vsVrix.delete();");
}

TEST_F(VrixScript, ExportsRefuseBeforeTheEngineRuns)
{
    test::LogCapture log;
    EXPECT_FALSE(fnGenerateVrixSchema());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling GenerateVrixSchema"));
}

TEST_F(VrixScript, ReadBackRules)
{
    // A taken name leaves the new object registered but unnamed.
    SimObject* holder = test::newRegisteredObject("VsTaken");
    {
        test::LogCapture log;
        SimObject* read = readFile("taken.vrix", "<ScriptObject Name=\"VsTaken\" tag=\"t\" />");
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->getName().isNull() || !*read->getName().c_str());
        EXPECT_TRUE(read->isProperlyAdded());
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning,
                         "Vrix::parseElement() - Registered an instance of type 'ScriptObject' but a request "
                         "to name it 'VsTaken' was rejected.  This is typically because an object of that "
                         "name already exists."));
        read->deleteObject();
    }
    holder->deleteObject();

    // A lower-case name attribute names the object.
    SimObject* named = readFile("named.vrix", "<ScriptObject name=\"VsLower\" />");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->getName().c_str(), "VsLower");
    named->deleteObject();

    // A restricted container refuses other classes; they stay registered.
    {
        test::LogCapture log;
        auto* box = dynamic_cast<SimSet*>(
            readFile("box.vrix", "<VrixBox><ScriptObject Name=\"VsLoose\" /><ScriptGroup /></VrixBox>"));
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->size(), 1u);
        EXPECT_NE(dynamic_cast<ScriptGroup*>(box->at(0)), nullptr);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning,
                         "Vrix: Child element 'ScriptObject' found under parent 'VrixBox' but object is "
                         "restricted to children of type 'ScriptGroup'."));
        SimObject* loose = Sim::lookupObject("VsLoose");
        ASSERT_NE(loose, nullptr);
        loose->deleteObject();
        box->deleteAllObjects();
        box->deleteObject();
    }

    // Progenitor update off keeps what the object had.
    mFolder.write("p.vrix", "<ScriptObject />");
    Vrix vrix;
    vrix.setProgenitorUpdate(false);
    SimObject* kept = vrix.read(mFolder.native("p.vrix").c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->getProgenitorFile().isNull() || !*kept->getProgenitorFile().c_str());
    kept->deleteObject();
}

TEST_F(VrixScript, ScriptReadsLeaveNoObjectWithoutAnOwner)
{
    // A plain set's member and a child its parent refused have no group of
    // their own; the root goes where a top-level declaration would.
    mFolder.write("tree.vrix", "<SimSet Name=\"VsTreeSet\"><ScriptObject Name=\"VsTreeMember\" />"
                               "<VrixBox Name=\"VsTreeBox\"><ScriptObject Name=\"VsTreeLoose\" /></VrixBox>"
                               "</SimSet>");
    auto weak = [](const char* name) { return WeakRefPtr<SimObject>(Sim::lookupObject(name)); };
    eval("$vsTree = VrixRead(\"^vrixscript/tree.vrix\");");
    WeakRefPtr<SimObject> root = weak("VsTreeSet");
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(eval("return $vsTree;"), root->getIdString());
    EXPECT_EQ(root->getGroup(), Sim::getRootGroup());
    std::vector<WeakRefPtr<SimObject>> members{weak("VsTreeMember"), weak("VsTreeBox"), weak("VsTreeLoose")};
    for (const WeakRefPtr<SimObject>& member : members)
    {
        ASSERT_FALSE(member.isNull());
        EXPECT_EQ(member->getGroup(), Sim::getRootGroup()) << member->getName().c_str();
    }

    // Under $instantGroup, in both script forms; the group's end ends the tree.
    eval(
        "$vsVrix = new Vrix(); new SimGroup(VsTreeHome); $instantGroup = VsTreeHome;"
        "$vsHomed = $vsVrix.read(\"^vrixscript/tree.vrix\"); $vsHomed2 = VrixRead(\"^vrixscript/tree.vrix\");"
        "$instantGroup = \"\";");
    WeakRefPtr<SimObject> homed = Sim::lookupObject(eval("return $vsHomed;").c_str());
    WeakRefPtr<SimObject> homed2 = Sim::lookupObject(eval("return $vsHomed2;").c_str());
    ASSERT_FALSE(homed.isNull());
    ASSERT_FALSE(homed2.isNull());
    EXPECT_STREQ(homed->getGroup()->getName().c_str(), "VsTreeHome");
    EXPECT_STREQ(homed2->getGroup()->getName().c_str(), "VsTreeHome");
    eval("VsTreeHome.delete(); $vsVrix.delete();");
    EXPECT_TRUE(homed.isNull());
    EXPECT_TRUE(homed2.isNull());

    // Nothing the reads made outlives the simulation.
    Sim::shutdown();
    EXPECT_TRUE(root.isNull());
    for (const WeakRefPtr<SimObject>& member : members)
        EXPECT_TRUE(member.isNull());
    Sim::init();
}

TEST_F(VrixScript, SchemaDescribesEveryClass)
{
    Con::setVariableText("$pref::K7Z::VRIXSchema", mFolder.native("s.xsd").c_str());
    ASSERT_TRUE(Vrix::generateVrixSchema());
    Con::setVariableText("$pref::K7Z::VRIXSchema", "");
    const std::string text = mFolder.read("s.xsd");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\" ?>", 0), 0u);
    EXPECT_NE(
        text.find(
            "<xs:attributeGroup ref=\"SimGroup_Fields\" />\n        <xs:attributeGroup ref=\"SimSet_Fields\" "
            "/>\n        <xs:attributeGroup ref=\"SimObject_Fields\" />"),
        std::string::npos);
    EXPECT_NE(
        text.find(
            "<xs:attribute name=\"Name\" type=\"xs:normalizedString\" />\n        <xs:attribute "
            "name=\"VrixId\" type=\"xs:nonNegativeInteger\" />\n        <xs:attribute name=\"VrixRefId\" "
            "type=\"xs:nonNegativeInteger\" />\n    </xs:attributeGroup>"),
        std::string::npos);
    EXPECT_NE(text.find("<xs:attribute name=\"canSave\" type=\"xs:boolean\" use=\"optional\" />"),
              std::string::npos);
    const auto black = text.find("\"InvisibleBlack\"");
    EXPECT_NE(black, std::string::npos);
    EXPECT_LT(black, text.find("\"TransparentWhite\""));
    EXPECT_LT(text.find("\"TransparentWhite\""), text.find("\"YellowGreen\""));
    // One children group per container class, however many classes name it.
    const auto group = text.find("<xs:group name=\"SimObject_ChildrenTypes\">");
    EXPECT_NE(group, std::string::npos);
    EXPECT_EQ(text.find("<xs:group name=\"SimObject_ChildrenTypes\">", group + 1), std::string::npos);
    EXPECT_NE(text.find("<xs:group name=\"ScriptGroup_ChildrenTypes\">"), std::string::npos);
}
