/*
 * These tests save simulation objects as XML or binary files, read them back and compare the two,
 * and also feed the reader broken input. The fixture mounts the native drive, starts the script
 * engine and the simulation kernel, and provides a scratch folder. A test then passes a native
 * path to Vrix, whose file extension picks the form while auto format is on, and looks at the raw
 * bytes through the folder. Objects stay registered with the simulation until they are deleted, so
 * a test removes what it made before it reads, and removes what it read before it ends.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "persistence/vrix/vrix.h"
#include "persistence/vrix/vrixCustomNodes.h"
#include "persistence/vrix/vrixParser.h"
#include "platform/posixVolume.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/programRun.h"
#include "support/testPaths.h"

namespace
{
/// An object with a field of three elements, a flag and custom data.
class VrixThing : public SimObject
{
public:
    static ConcreteClassRep<VrixThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        // Three elements cannot share one attribute, so the field is written as a "Positions"
        // custom node with one "Position" child per element, while the single flag below stays an
        // attribute.
        addTypedField("position", TypeS32, fieldOffset(&VrixThing::mPosition), 3, "Three numbers.");
        addTypedField("enabled", TypeBool, fieldOffset(&VrixThing::mEnabled), "A flag.");
        SimObject::registerFields();
    }

    // An empty list adds no node at all. Otherwise the items become children of one "Items" node
    // in list order: {"a", "b"} gives two "Item" nodes whose "Id" fields are "a" and "b".
    void onVrixCustomWrite(VrixCustomNodes* nodes) override
    {
        if (mItems.empty())
            return;
        VrixCustomNode* items = nodes->addNode("Items");
        for (const std::string& id : mItems)
            items->addNode("Item")->addField("Id", id.c_str());
    }
    // Mirrors onVrixCustomWrite. Values are appended, not replaced, so a second call on the same
    // object would double the list; the counter lets a test check that a read makes exactly one
    // call. A missing "Items" node or "Id" field is passed over.
    void onVrixCustomRead(VrixCustomNodes* nodes) override
    {
        SimObject::onVrixCustomRead(nodes);
        ++mCustomReads;
        if (const VrixCustomNode* items = nodes->findNode("Items"))
            for (const VrixCustomNode* item : items->getChildren())
                if (const VrixCustomField* id = item->findField("Id"))
                    mItems.push_back(id->getFieldValue());
    }

    std::int32_t mPosition[3] = {};
    bool mEnabled = false;
    std::vector<std::string> mItems;
    int mCustomReads = 0;
};
ConcreteClassRep<VrixThing> VrixThing::sClassRep("VrixThing", "TypeVrixThing", &SimObject::sClassRep, "",
                                                 "An object for persistence tests.");

/// Absolute native paths ("c:/tmp/...") for the length of a test.
class NativeDrive
{
public:
    // The file system is created before it is mounted, and the reference is kept because
    // unmounting in the destructor goes by file system, not by mount name.
    NativeDrive() : mFs(Platform::createNativeFS(String("C:/")))
    {
        Quenor::FS::getMountSystem().mount(String("C"), mFs);
    }
    ~NativeDrive() { Quenor::FS::getMountSystem().unmountFileSystem(mFs); }
    // A copy would hold the same reference and unmount the drive a second time, or while the first
    // owner still needs it.
    NativeDrive(const NativeDrive&) = delete;
    NativeDrive& operator=(const NativeDrive&) = delete;

private:
    Quenor::FS::FileSystemRef mFs;
};

class VrixTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the drive is mounted before
    // anything else starts and is unmounted last, after the folder, kernel and engine are gone.
    // Keep the drive first when adding members.
    NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"vrixtest"};

    // Returns a temporary string, so c_str() on the result is valid only within the full
    // expression of the call it is passed to.
    std::string path(const char* name) const { return mFolder.native(name).string(); }

    // The name is assigned before the object joins the simulation. EXPECT is used because ASSERT
    // needs a function returning void, so a failed registration is recorded and the object is
    // still returned. The caller has to delete it.
    template <class T>
    T* make(const char* name = nullptr)
    {
        auto* object = new T;
        if (name)
            object->assignName(name);
        EXPECT_TRUE(object->addToSim());
        return object;
    }

    static void setField(SimObject* object, const char* name, const char* value)
    {
        // Field names are passed as string table entries, so the plain text is inserted into the
        // table first.
        object->setDataField(StringTable::get().insert(name), nullptr, value);
    }
    static std::string field(SimObject* object, const char* name)
    {
        return object->getDataField(StringTable::get().insert(name), nullptr);
    }

    /// A group "Scene" holding one ScriptObject, with colour = red.
    SimGroup* scene()
    {
        // Callers delete only the returned group and never its child, unlike the SimSet tests,
        // which delete the members one by one.
        auto* group = make<SimGroup>("Scene");
        setField(group, "colour", "red");
        group->addObject(make<ScriptObject>());
        return group;
    }
};
} // namespace

TEST_F(VrixTest, XmlPutsEachAttributeOnItsOwnLineAndReadsBack)
{
    SimGroup* group = scene();
    Vrix vrix;
    {
        test::LogCapture log;
        ASSERT_TRUE(vrix.write(group, path("t.vrix").c_str()));
        // A write that succeeds must not log anything, so even a stray warning fails here.
        EXPECT_TRUE(log.lines().empty());
    }
    const std::string text = mFolder.read("t.vrix");
    // rfind with position 0 can match only at the start of the text, which makes this a prefix
    // check.
    EXPECT_EQ(text.rfind("<SimGroup\n    Name=\"Scene\"\n", 0), 0u) << text;
    // The closing bracket shares the line of the last attribute, and the child element starts one
    // indent of four spaces deeper.
    EXPECT_NE(text.find("\n    colour=\"red\">\n    <ScriptObject"), std::string::npos) << text;
    // Ids are written only for objects that appear more than once in the tree, and nothing here
    // does.
    EXPECT_EQ(text.find("VrixId"), std::string::npos);
    // Twelve is the length of the closing tag, eleven characters, plus its newline, so nothing may
    // follow the root element.
    EXPECT_EQ(text.substr(text.size() - 12), "</SimGroup>\n");
    // The original is deleted before the read, so the object named "Scene" that is checked below
    // can only come from the file.
    group->deleteObject();

    SimObject* read = vrix.read(path("t.vrix").c_str());
    ASSERT_NE(read, nullptr);
    auto* readGroup = dynamic_cast<SimGroup*>(read);
    ASSERT_NE(readGroup, nullptr);
    EXPECT_TRUE(read->isProperlyAdded());
    EXPECT_STREQ(read->getName().c_str(), "Scene");
    EXPECT_EQ(field(read, "colour"), "red");
    ASSERT_EQ(readGroup->size(), 1u);
    EXPECT_NE(dynamic_cast<ScriptObject*>(readGroup->at(0)), nullptr);
    EXPECT_TRUE(readGroup->at(0)->isProperlyAdded());
    // The object remembers the file it was read from in the same expanded form that Vrix holds in
    // its path buffer.
    EXPECT_STREQ(read->getProgenitorFile().c_str(), vrix.getFilePathBuffer());
    read->deleteObject();
}

TEST_F(VrixTest, AnObjectInTwoSetsIsWrittenOnceAndReadBackAsOne)
{
    // The same tree goes through both forms, chosen by the extension; the text checks apply to the
    // XML file alone.
    for (const char* name : {"t.vrix", "t.vrixbin"})
    {
        auto* root = make<SimSet>();
        auto* first = make<SimSet>();
        auto* second = make<SimSet>();
        auto* shared = make<ScriptObject>();
        root->addObject(first);
        root->addObject(second);
        first->addObject(shared);
        second->addObject(shared);
        Vrix vrix;
        ASSERT_TRUE(vrix.write(root, path(name).c_str()));
        if (std::string(name) == "t.vrix")
        {
            const std::string text = mFolder.read(name);
            // The twelve spaces follow from the depth: root at 0, first set at 4, object at 8, its
            // attributes at 12. The first appearance is written in full with an id, and the second
            // is an empty element that refers to that id.
            EXPECT_NE(text.find("<ScriptObject\n            VrixId=\"1\""), std::string::npos) << text;
            EXPECT_NE(text.find("<ScriptObject\n            VrixRefId=\"1\" />"), std::string::npos) << text;
        }
        // The shared object goes first and once only, although two sets hold it; the sets follow,
        // then the root.
        for (SimObject* object : std::vector<SimObject*>{shared, first, second, root})
            object->deleteObject();

        auto* read = dynamic_cast<SimSet*>(vrix.read(path(name).c_str()));
        ASSERT_NE(read, nullptr) << name;
        ASSERT_EQ(read->size(), 2u);
        auto* readFirst = dynamic_cast<SimSet*>(read->at(0));
        auto* readSecond = dynamic_cast<SimSet*>(read->at(1));
        ASSERT_TRUE(readFirst && readSecond);
        ASSERT_EQ(readFirst->size(), 1u);
        ASSERT_EQ(readSecond->size(), 1u);
        // Compares pointers, not contents: two equal copies would fail, since the reference must
        // lead to the object already created.
        EXPECT_EQ(readFirst->at(0), readSecond->at(0)) << name;
        SimObject* readShared = readFirst->at(0);
        for (SimObject* object : std::vector<SimObject*>{readShared, readFirst, readSecond, read})
            object->deleteObject();
    }
}

TEST_F(VrixTest, FieldsAreOrderedTypedAndSpreadOverCustomNodes)
{
    auto* thing = make<VrixThing>();
    // Set in the order zeta, Alpha, beta, so that the sorted order expected in the file cannot
    // come from the order of insertion.
    setField(thing, "zeta", "3");
    setField(thing, "Alpha", "1");
    setField(thing, "beta", "2");
    thing->mPosition[0] = 4;
    thing->mPosition[1] = 5;
    thing->mPosition[2] = 6;
    thing->mEnabled = true;
    Vrix vrix;
    ASSERT_TRUE(vrix.write(thing, path("thing.vrix").c_str()));
    const std::string text = mFolder.read("thing.vrix");
    const auto alpha = text.find("Alpha=\"1\"");
    const auto beta = text.find("beta=\"2\"");
    const auto zeta = text.find("zeta=\"3\"");
    // A failed find returns npos, the largest value. A missing Alpha or beta therefore breaks one
    // of the two comparisons, and only zeta needs a check of its own.
    EXPECT_TRUE(alpha < beta && beta < zeta && zeta != std::string::npos) << text;
    EXPECT_NE(text.find("enabled=\"true\""), std::string::npos) << text;
    // The class's registered field comes before the fields added at run time.
    EXPECT_LT(text.find("enabled=\"true\""), alpha);
    // The node name is the field name with a capital and an added "s", and its children use the
    // capitalised singular. Only the written text is changed this way, as the lookup below
    // confirms.
    EXPECT_NE(text.find("<VrixThing.Positions>\n        <Position\n            Position=\"4\" />"),
              std::string::npos)
        << text;
    // The class keeps its field's own spelling.
    EXPECT_STREQ(VrixThing::sClassRep.lookupField(StringTable::get().insert("position"))->name.c_str(),
                 "position");

    // False is also the default of the flag, yet it must still appear in the file. This goes to a
    // second file, so that thing.vrix keeps the true value which the read below expects.
    thing->mEnabled = false;
    ASSERT_TRUE(vrix.write(thing, path("off.vrix").c_str()));
    EXPECT_NE(mFolder.read("off.vrix").find("enabled=\"false\""), std::string::npos);
    thing->deleteObject();

    auto* read = dynamic_cast<VrixThing*>(vrix.read(path("thing.vrix").c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mPosition[0], 4);
    EXPECT_EQ(read->mPosition[1], 5);
    EXPECT_EQ(read->mPosition[2], 6);
    EXPECT_TRUE(read->mEnabled);
    EXPECT_EQ(field(read, "beta"), "2");
    read->deleteObject();
}

TEST_F(VrixTest, BinaryHeaderAndCompressedTail)
{
    auto* thing = make<VrixThing>("Binary");
    thing->mItems = {"a", "b"};
    Vrix vrix;
    vrix.setBinaryCompression(false);
    ASSERT_TRUE(vrix.write(thing, path("plain.vrixbin").c_str()));
    vrix.setBinaryCompression(true);
    ASSERT_TRUE(vrix.write(thing, path("packed.vrixbin").c_str()));
    thing->deleteObject();

    const std::string plain = mFolder.read("plain.vrixbin");
    const std::string packed = mFolder.read("packed.vrixbin");
    ASSERT_GT(plain.size(), 10u);
    // The header is ten bytes: the length 4, the four signature letters, the version 2 in four
    // bytes with the lowest first, and the compression flag. The explicit length is needed because
    // the literal contains zero bytes.
    EXPECT_EQ(plain.substr(0, 10), std::string("\x04Vrix\x02\x00\x00\x00\x00", 10));
    // The body starts with the class name behind a one-byte length, here 9. Both files share this
    // body, and only the flag and the packing differ.
    EXPECT_EQ(plain.substr(10, 10), std::string("\x09VrixThing", 10));
    EXPECT_EQ(packed.substr(0, 10), std::string("\x04Vrix\x02\x00\x00\x00\x01", 10));

    // The output must fit in a single inflate call, so the buffer is made larger than the
    // uncompressed file, which is itself ten bytes longer than the expected result.
    std::string inflated(plain.size() * 2 + 64, '\0');
    z_stream z{};
    // Negative window bits tell zlib to expect a raw deflate stream with no zlib header or
    // checksum around it.
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + 10));
    z.avail_in = static_cast<uInt>(packed.size() - 10);
    z.next_out = reinterpret_cast<Bytef*>(inflated.data());
    z.avail_out = static_cast<uInt>(inflated.size());
    // Z_STREAM_END proves that the compressed tail is complete and properly ended, not just that
    // some bytes could be unpacked.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    // The byte count has to be taken from the stream before inflateEnd releases it; it trims the
    // unused zero bytes from the buffer.
    inflated.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(inflated, plain.substr(10));

    // A lower-case signature and version 7 read as the written form.
    std::string variant = plain;
    // Byte 0 holds the length, bytes 1 to 4 the signature, and byte 5 the lowest byte of the
    // version. The replacement has the same length, so the later offsets stay put.
    variant.replace(1, 4, "vrix");
    variant[5] = 7;
    mFolder.write("variant.vrixbin", variant);
    for (const char* name : {"packed.vrixbin", "variant.vrixbin"})
    {
        auto* read = dynamic_cast<VrixThing*>(vrix.read(path(name).c_str()));
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(read->mItems, (std::vector<std::string>{"a", "b"}));
        read->deleteObject();
    }
}

TEST_F(VrixTest, FormChoice)
{
    SimObject* object = make<ScriptObject>();
    struct Case
    {
        const char* name;
        bool autoFormat;
        bool written;
        const char* start;
    };
    // The extension is matched without regard to case. An unknown one, or a name with no dot such
    // as "fvrix", falls back to XML, while json is refused. With auto format off the extension is
    // ignored and the default mode, XML, applies even to "e.vrixbin".
    const Case cases[] = {
        {"a.VRIX", true, true, "<ScriptObject"},
        {"b.vrixbin", true, true, "\x04Vrix"},
        {"c.json", true, false, nullptr},
        {"d.txt", true, true, "<ScriptObject"},
        {"e.vrixbin", false, true, "<ScriptObject"},
        {"fvrix", true, true, "<ScriptObject"},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        Vrix vrix;
        vrix.setAutoFormat(c.autoFormat);
        EXPECT_EQ(vrix.write(object, path(c.name).c_str()), c.written) << c.name;
        if (c.start)
        {
            EXPECT_EQ(mFolder.read(c.name).rfind(c.start, 0), 0u) << c.name;
        }
        else
        {
            // A null start marks the refused case: write returns false and logs nothing.
            EXPECT_TRUE(log.lines().empty()) << c.name;
        }
    }

    // A write that cannot happen leaves the file as it was.
    mFolder.write("keep.json", "old");
    mFolder.write("keep.vrix", "old");
    Vrix vrix;
    EXPECT_FALSE(vrix.write(object, path("keep.json").c_str()));
    vrix.setAutoFormat(false);
    // Auto format has to be off for the mode to count. The value 9 matches no known format, which
    // leads to the warning, in contrast to the silent json refusal.
    vrix.setFormatMode(static_cast<Vrix::FormatMode>(9));
    {
        test::LogCapture log;
        EXPECT_FALSE(vrix.write(object, path("keep.vrix").c_str()));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Vrix::write() - Unknown format."));
    }
    // Both refusals must happen before the target is opened for writing, or the old text would
    // already be gone.
    EXPECT_EQ(mFolder.read("keep.json"), "old");
    EXPECT_EQ(mFolder.read("keep.vrix"), "old");
    object->deleteObject();

    class Counter : public VrixVisitor
    {
    public:
        bool needsPropertyChanges() override { return false; }
        bool visitsRootOnly() override { return false; }
        bool visitProperty(VrixParser&, VrixPropertyState&) override { return true; }
    } visitor;
    test::LogCapture log;
    Vrix parser;
    // This test writes no such file, so the refusal rests on the name alone and comes before any
    // visit.
    EXPECT_FALSE(parser.parse("x.vrixbin", visitor));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Vrix::parse() - Cannot parse 'binary' file-type for filename 'x.vrixbin' as a "
                             "required parser is not available."));
}

TEST_F(VrixTest, VisitorRewritesTheRootAndSavesOnce)
{
    mFolder.write("module.vrix", "<ModuleDefinition\n    ModuleId=\"Old\"\n    Version=\"1\">\n"
                                 "    <Child ModuleId=\"Inner\" />\n</ModuleDefinition>\n");
    class Renamer : public VrixVisitor
    {
    public:
        // Asking for property changes is what makes parse write the file back after the visits.
        bool needsPropertyChanges() override { return true; }
        bool visitsRootOnly() override { return false; }
        bool visitProperty(VrixParser&, VrixPropertyState& state) override
        {
            ++visits;
            // The child has a property of the same name, so the root test is what keeps "Inner"
            // from being replaced.
            if (state.isRootProperty() && std::string(state.getPropertyName().c_str()) == "ModuleId")
                state.updatePropertyValue("New");
            return true;
        }
        int visits = 0;
    } renamer;
    Vrix vrix;
    ASSERT_TRUE(vrix.parse(mFolder.native("module.vrix").c_str(), renamer));
    // Two properties on the root and one on the child. The count goes up before the name is
    // tested, so unchanged properties are included.
    EXPECT_EQ(renamer.visits, 3);
    const std::string text = mFolder.read("module.vrix");
    EXPECT_NE(text.find("ModuleId=\"New\""), std::string::npos) << text;
    EXPECT_NE(text.find("ModuleId=\"Inner\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Old"), std::string::npos);
}

TEST_F(VrixTest, CustomNodesRoundTripAndComeFromTheCaches)
{
    for (const char* name : {"c.vrix", "c.vrixbin"})
    {
        auto* thing = make<VrixThing>();
        thing->mItems = {"first", "second"};
        Vrix vrix;
        // The first write fills the caches. An identical second write must then reuse those nodes
        // and fields, which shows as unchanged created counts.
        ASSERT_TRUE(vrix.write(thing, path(name).c_str()));
        const std::uint64_t nodesMade = VrixCaches::nodes().getCreatedCount();
        const std::uint64_t fieldsMade = VrixCaches::fields().getCreatedCount();
        ASSERT_TRUE(vrix.write(thing, path(name).c_str()));
        EXPECT_EQ(VrixCaches::nodes().getCreatedCount(), nodesMade);
        EXPECT_EQ(VrixCaches::fields().getCreatedCount(), fieldsMade);
        if (std::string(name) == "c.vrix")
        {
            // The element name joins the class name and the custom node name with a dot; the nodes
            // inside it use their plain names.
            EXPECT_NE(
                mFolder.read(name).find("<VrixThing.Items>\n        <Item\n            Id=\"first\" />"),
                std::string::npos)
                << mFolder.read(name);
        }
        thing->deleteObject();

        auto* read = dynamic_cast<VrixThing*>(vrix.read(path(name).c_str()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->mItems, (std::vector<std::string>{"first", "second"})) << name;
        EXPECT_EQ(read->mCustomReads, 1);
        read->deleteObject();
    }

    // A value that does not fit a custom field is refused, never cut.
    VrixCustomNodes nodes;
    // The limit is 2047 characters. One more returns null and logs one line, and the same field
    // name can still be added afterwards with a value that fits.
    VrixCustomNode* node = nodes.addNode("Long");
    test::LogCapture log;
    EXPECT_EQ(node->addField("Value", std::string(2048, 'x').c_str()), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    ASSERT_NE(node->addField("Value", std::string(2047, 'x').c_str()), nullptr);
    // The field was added as "Value" and is found as "value", so the lookup ignores case.
    EXPECT_EQ(std::string(node->findField("value")->getFieldValue()), std::string(2047, 'x'));
}

TEST_F(VrixTest, SchemaValidatesAWrittenFile)
{
    {
        test::LogCapture log;
        // With no schema path set there is nowhere to write, so the call reports false and warns.
        Con::setVariableText("$pref::K7Z::VRIXSchema", "");
        EXPECT_FALSE(Vrix::generateVrixSchema());
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Warning,
                         "Vrix::generateVrixSchema() - Cannot write a VRIX schema as no schema variable "
                         "is set ('$pref::K7Z::VRIXSchema')."));
    }
    const std::string schema = mFolder.native("schema.xsd").string();
    Con::setVariableText("$pref::K7Z::VRIXSchema", schema.c_str());
    ASSERT_TRUE(Vrix::generateVrixSchema());
    SimGroup* group = scene();
    Vrix vrix;
    // The file lies one folder below the schema, which is why the location expected in the root
    // element is relative and starts with "../".
    const std::string file = mFolder.native("sub/t.vrix").string();
    ASSERT_TRUE(vrix.write(group, file.c_str()));
    group->deleteObject();
    // Cleared only after the write, whose root element is expected to name the schema.
    Con::setVariableText("$pref::K7Z::VRIXSchema", "");
    const std::string text = mFolder.read("sub/t.vrix");
    EXPECT_NE(text.find("xsi:noNamespaceSchemaLocation=\"../schema.xsd\""), std::string::npos) << text;

    // The Java platform's validator: xmllint takes minutes to compile a schema
    // of this many types, each a choice among every class. Without its
    // performance counters the machine writes no folder of its own into /tmp.
    const test::ProgramRun check = test::runCommand(
        "java -XX:+UseSerialGC -XX:TieredStopAtLevel=1 -XX:-UsePerfData '" + std::string(test::dataFolder()) +
        "/persistence/SchemaCheck.java' '" + schema + "' '" + file + "'");
    // The status is 0 only if the separate Java program ran and accepted the file; its output is
    // shown otherwise.
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(VrixTest, ASchemaThatCannotBeSavedIsNotReportedWritten)
{
    // A folder stands where the file should go.
    std::filesystem::create_directories(mFolder.native("taken.xsd"));
    Con::setVariableText("$pref::K7Z::VRIXSchema", mFolder.native("taken.xsd").string().c_str());
    // Failing to open the target must reach the caller as false.
    EXPECT_FALSE(Vrix::generateVrixSchema());
    Con::setVariableText("$pref::K7Z::VRIXSchema", "");
}

TEST_F(VrixTest, BadXmlInput)
{
    struct Case
    {
        const char* text;
        bool readsObject;
        const char* warning;
    };
    // Text that is not well formed, including a repeated attribute, fails the whole load. An
    // unknown class or reference at the root gives no object. Below the root, only the offending
    // child is dropped: the set keeps its second child, and the outer ScriptObject is still
    // returned.
    const Case cases[] = {
        {"", false, "Vrix: Could not load Vrix XML file from stream."},
        {"<ScriptObject a=\"1\" a=\"2\" />", false, "Vrix: Could not load Vrix XML file from stream."},
        {"<ScriptObject VrixRefId=\"7\" />", false, "Vrix: Could not find a reference Id of '7'"},
        {"<NoSuchClass />", false,
         "Vrix: Failed to create type 'NoSuchClass' as such a registered type could not be found."},
        {"<SimSet><NoSuchClass /><ScriptObject /></SimSet>", true,
         "Vrix: Failed to create type 'NoSuchClass' as such a registered type could not be found."},
        {"<ScriptObject><ScriptObject /></ScriptObject>", true,
         "Vrix: Child element 'ScriptObject' found under parent 'ScriptObject' but object cannot have "
         "children."},
    };
    for (const Case& c : cases)
    {
        mFolder.write("bad.vrix", c.text);
        test::LogCapture log;
        Vrix vrix;
        SimObject* read = vrix.read(path("bad.vrix").c_str());
        EXPECT_EQ(read != nullptr, c.readsObject) << c.text;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, c.warning)) << c.text;
        // The cast gives null for a failed read as well, so only the set case enters. Its one
        // remaining member is deleted before the set itself.
        if (auto* set = dynamic_cast<SimSet*>(read))
        {
            EXPECT_EQ(set->size(), 1u);
            set->deleteAllObjects();
        }
        if (read)
            read->deleteObject();
    }
    // One hundred thousand opening brackets that are never closed: the read has to return null and
    // not run out of stack.
    mFolder.write("deep.vrix", std::string(100000, '<') + "a>");
    Vrix vrix;
    EXPECT_EQ(vrix.read(path("deep.vrix").c_str()), nullptr);
}

TEST_F(VrixTest, BadBinaryInputEndsTheReadAndDeletesWhatItMade)
{
    SimGroup* group = scene();
    Vrix vrix;
    vrix.setBinaryCompression(false);
    ASSERT_TRUE(vrix.write(group, path("g.vrixbin").c_str()));
    group->deleteObject();
    const std::string whole = mFolder.read("g.vrixbin");

    SimObject* before = make<ScriptObject>();
    // The id of a short-lived object marks where the ids of the following reads begin. A second
    // object made at the end gives the upper bound, and no id in between may still be registered.
    const SimObjectId firstId = before->getId();
    before->deleteObject();
    std::vector<std::string> bad;
    // Prefixes of 0, 7, 14 and so on bytes, always shorter than the whole file, end the data
    // inside the header, names and values alike.
    for (std::size_t cut = 0; cut < whole.size(); cut += 7)
        bad.push_back(whole.substr(0, cut));
    std::string unknown = whole;
    // The new name is also twelve characters long, so the length before it stays true and only the
    // class lookup fails. Unlike in XML, an unknown child ends the whole binary read.
    unknown.replace(unknown.find("ScriptObject"), 12, "ScriptObjecX");
    bad.push_back(unknown);
    std::string huge = whole;
    // Skips the five letters of the name and eight more bytes, then overwrites four bytes with a
    // number that reads as 2147483647, lowest byte first.
    huge.replace(huge.find("Scene") + 5 + 8, 4, std::string("\xff\xff\xff\x7f", 4));
    bad.push_back(huge);
    for (const std::string& bytes : bad)
    {
        mFolder.write("bad.vrixbin", bytes);
        test::LogCapture log;
        EXPECT_EQ(vrix.read(path("bad.vrixbin").c_str()), nullptr) << bytes.size();
        // The group is created before its child fails, so a leftover would still be found by name.
        EXPECT_EQ(Sim::lookupObject("Scene"), nullptr);
    }
    SimObject* after = make<ScriptObject>();
    for (SimObjectId id = firstId; id < after->getId(); ++id)
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << id;
    after->deleteObject();
}

TEST_F(VrixTest, DamagedFilesOfBothFormsReadSafely)
{
    SimGroup* group = scene();
    auto* thing = make<VrixThing>();
    thing->mItems = {"a", "b"};
    group->addObject(thing);
    Vrix vrix;
    ASSERT_TRUE(vrix.write(group, path("d.vrix").c_str()));
    vrix.setBinaryCompression(false);
    ASSERT_TRUE(vrix.write(group, path("d.vrixbin").c_str()));
    vrix.setBinaryCompression(true);
    ASSERT_TRUE(vrix.write(group, path("z.vrixbin").c_str()));
    group->deleteObject();

    SimObject* before = make<ScriptObject>();
    const SimObjectId firstId = before->getId();
    before->deleteObject();
    // A fixed seed makes the damage the same in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (const char* name : {"d.vrix", "d.vrixbin", "z.vrixbin"})
    {
        const std::string original = mFolder.read(name);
        for (int round = 0; round < 150; ++round)
        {
            std::string bytes = original;
            // One to four bytes are overwritten per round, since the remainder is 0 to 3. The
            // round starts from the original bytes, so damage does not add up.
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
                bytes[next() % bytes.size()] = static_cast<char>(next() >> 16);
            mFolder.write(name, bytes);
            test::LogCapture log;
            // Either result is accepted, null or an object, because damaged bytes may still form a
            // valid file. The read only has to return.
            SimObject* read = vrix.read(path(name).c_str());
            // Whatever was read is removed again, members first.
            SimObject* after = make<ScriptObject>();
            // The test comes before the decrement, so with a first id of 10 and a last of 13 the
            // loop visits 12, 11 and 10. Going down reaches members before the group, which was
            // created earlier.
            for (SimObjectId id = after->getId(); id-- > firstId;)
                if (SimObject* object = Sim::lookupObjectById(id); object && object != after)
                    object->deleteObject();
            after->deleteObject();
            (void)read;
        }
    }
}

// Values are never cut: a 5,000-character value comes back whole in every
// form, and a name the form cannot hold fails the write, keeping the old file.
TEST_F(VrixTest, LongValuesSurviveEveryFormAndOverlongNamesFailTheWrite)
{
    // 5010 characters in total. The marks at both ends show at once if either the beginning or the
    // end is lost.
    const std::string value = "start " + std::string(5000, 'v') + " end";
    auto* object = make<ScriptObject>("LongValues");
    setField(object, "long", value.c_str());
    Vrix vrix;
    for (const bool compressed : {false, true})
        for (const char* name : {"long.vrix", "long.vrixbin"})
        {
            vrix.setBinaryCompression(compressed);
            ASSERT_TRUE(vrix.write(object, path(name).c_str())) << name;
            SimObject* read = vrix.read(path(name).c_str());
            ASSERT_NE(read, nullptr) << name;
            EXPECT_EQ(field(read, "long"), value) << name << " compressed " << compressed;
            read->deleteObject();
        }

    // Holds the compressed binary file from the last pass, to compare with after the failed write.
    const std::string before = mFolder.read("long.vrixbin");
    // 300 is more than a one-byte length can state, which goes up to 255.
    object->assignName(std::string(300, 'n').c_str());
    {
        test::LogCapture log;
        EXPECT_FALSE(vrix.write(object, path("long.vrixbin").c_str()));
        // The file did open: the failure is the writing's.
        bool toldWriting = false;
        for (const test::LoggedLine& line : log.lines())
        {
            EXPECT_EQ(line.text.find("Could not open"), std::string::npos) << line.text;
            toldWriting =
                toldWriting || (line.text.starts_with("Vrix::write() - Could not write the object to '") &&
                                line.text.ends_with("long.vrixbin'."));
        }
        EXPECT_TRUE(toldWriting);
    }
    // The failure comes while the data is being written, yet the previous file must survive byte
    // for byte.
    EXPECT_EQ(mFolder.read("long.vrixbin"), before);
    object->deleteObject();
}

// Writers keep the readers' nesting bound: the deepest tree a reader takes
// is written and read back in both forms, one level more is refused before
// the file is touched, and a very deep tree is refused without deep recursion.
TEST_F(VrixTest, TreesDeeperThanTheReadersTakeAreRefusedOnWrite)
{
    // Built and deleted leaf first: deleting a deep group at once is not what is tested.
    std::vector<SimGroup*> chain;
    // Extends the existing chain instead of starting again, so the later, deeper cases build on
    // the groups already there. The first group becomes the root, and each further one is added to
    // the last.
    auto deepen = [&](std::size_t levels)
    {
        while (chain.size() < levels)
        {
            auto* group = make<SimGroup>();
            if (!chain.empty())
                chain.back()->addObject(group);
            chain.push_back(group);
        }
    };
    // Counts the steps down through first members, not the objects: a chain of 257 groups has
    // depth 256. The loop avoids recursion, so depth costs no stack.
    auto depthOf = [](SimObject* object)
    {
        std::uint32_t depth = 0;
        for (auto* set = dynamic_cast<SimSet*>(object); set && set->size() > 0;
             set = dynamic_cast<SimSet*>(set->at(0)))
            ++depth;
        return depth;
    };
    Vrix vrix;
    // The root counts as level 0, so the deepest tree allowed has one object more than the limit.
    deepen(Vrix::MaxNestingDepth + 1);
    for (const char* name : {"deep.vrix", "deep.vrixbin"})
    {
        ASSERT_TRUE(vrix.write(chain.front(), path(name).c_str())) << name;
        SimObject* read = vrix.read(path(name).c_str());
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(depthOf(read), Vrix::MaxNestingDepth) << name;
        // The chain is collected from the root down while the links still exist, then deleted
        // backwards.
        std::vector<SimObject*> readChain;
        for (SimObject* walk = read; walk;)
        {
            readChain.push_back(walk);
            auto* set = dynamic_cast<SimSet*>(walk);
            walk = set && set->size() > 0 ? set->at(0) : nullptr;
        }
        for (auto it = readChain.rbegin(); it != readChain.rend(); ++it)
            (*it)->deleteObject();
    }
    // With the limit at 256, the first case has 258 groups, just one level too many; the second
    // would overflow the stack if the depth check itself recursed without a bound.
    for (const std::size_t levels : {std::size_t(Vrix::MaxNestingDepth) + 2, std::size_t(100'000)})
    {
        deepen(levels);
        for (const char* name : {"deep.vrix", "deep.vrixbin"})
        {
            const std::string before = mFolder.read(name);
            test::LogCapture log;
            EXPECT_FALSE(vrix.write(chain.front(), path(name).c_str())) << name << " " << levels;
            // The message gives the expanded path, which is why the drive prefix is added to the
            // native one here.
            EXPECT_TRUE(
                log.contains(ConsoleLogEntry::Error,
                             "Vrix::write() - objects nest deeper than 256 levels, which cannot be read "
                             "back: 'c:" +
                                 path(name) + "'"));
            // The file still holds the deepest allowed tree from the loop above, so the refusal
            // must come before it is opened.
            EXPECT_EQ(mFolder.read(name), before);
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->deleteObject();
}
