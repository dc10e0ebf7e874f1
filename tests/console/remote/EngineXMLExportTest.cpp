#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/engine/engineFunctions.h"
#include "console/engine/engineTypeInfo.h"
#include "console/library/simXMLDocument.h"
#include "console/remote/engineXMLExport.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "support/tempFolder.h"

// A function whose every argument has a default: a bit field with two bits
// set, a null object, a struct, a double and an unnamed int.
namespace
{
struct XmlExportTestValue
{
    float a;
    float b;
};

const EnumTable::Value kXmlAnimValues[] = {
    {1, "Scroll", "Scrolls."}, {2, "Rotate", ""}, {4, "Wave", ""}, {8, "Scale", ""}, {16, "Sequence", ""}};
const EnumTable kXmlAnimTable{5, kXmlAnimValues};
EngineSimpleTypeInfo<std::int32_t> gXmlAnimType("XmlExportTestAnimType", &EngineExportScope::root(),
                                                "A test bit field.", EngineTypeKindBitfield, &kXmlAnimTable);

const EngineFieldTable::Field kXmlValueFields[] = {{"a", "First.", 1, &EngineTypes::floatType(), 0},
                                                   {"b", "Second.", 1, &EngineTypes::floatType(), 4}};
const EngineFieldTable kXmlValueTable{2, kXmlValueFields};
EngineStructTypeInfo<XmlExportTestValue> gXmlValueType("XmlExportTestValue", &EngineExportScope::root(),
                                                       "A test struct.", &kXmlValueTable);

const EngineTypeInfo* const kXmlArgumentTypes[] = {&gXmlAnimType, SimObject::staticGetType(), &gXmlValueType,
                                                   &EngineTypes::doubleType(), &EngineTypes::intType()};
const EngineArgumentTypeTable kXmlArgumentTable{nullptr, 5, kXmlArgumentTypes};
EngineFunctionTypeInfo<void(std::int32_t, SimObject*, XmlExportTestValue, double, std::int32_t)>
    gXmlFunctionType("function", nullptr, &kXmlArgumentTable);
const EngineAPI::DefaultArgumentBlock<std::int32_t, SimObject*, XmlExportTestValue, double, std::int32_t>
    kXmlDefaults(3, static_cast<SimObject*>(nullptr), XmlExportTestValue{}, 2.5, 7);

void xmlExportTestFunction() {}
EngineFunctionInfo gXmlFunction("xmlExportTestFunction", &EngineExportScope::root(), "A test function.",
                                "void xmlExportTestFunction( XmlExportTestAnimType anim, SimObject* object, "
                                "XmlExportTestValue value, F64 scale, S32 )",
                                "fnxmlExportTestFunction", &gXmlFunctionType, kXmlDefaults.get(),
                                reinterpret_cast<void*>(&xmlExportTestFunction), 0);

// A struct with constructors keeps its default behind a pointer: the int
// after it is still read. A type without a record has no known size, so the
// default after it is left out.
struct XmlExportTestPoint
{
    float x = 0.0f;
    XmlExportTestPoint() = default;
};
EngineStructTypeInfo<XmlExportTestPoint> gXmlPointType("XmlExportTestPoint", &EngineExportScope::root(),
                                                       "A struct with constructors.", nullptr);
const XmlExportTestPoint kXmlPointDefault;

const EngineTypeInfo* const kXmlPointArgumentTypes[] = {&gXmlPointType, &EngineTypes::intType(), nullptr,
                                                        &EngineTypes::intType()};
const EngineArgumentTypeTable kXmlPointArgumentTable{nullptr, 4, kXmlPointArgumentTypes};
EngineFunctionTypeInfo<void(XmlExportTestPoint, std::int32_t, XmlExportTestPoint, std::int32_t)>
    gXmlPointFunctionType("function", nullptr, &kXmlPointArgumentTable);
const EngineAPI::DefaultArgumentBlock<XmlExportTestPoint, std::int32_t, XmlExportTestPoint, std::int32_t>
    kXmlPointDefaults(&kXmlPointDefault, 7, &kXmlPointDefault, 9);

void xmlExportTestPointFunction() {}
EngineFunctionInfo gXmlPointFunction("xmlExportTestPointFunction", &EngineExportScope::root(),
                                     "A test function.",
                                     "void xmlExportTestPointFunction( XmlExportTestPoint point, S32 count, "
                                     "Unknown other, S32 last )",
                                     "fnxmlExportTestPointFunction", &gXmlPointFunctionType,
                                     kXmlPointDefaults.get(),
                                     reinterpret_cast<void*>(&xmlExportTestPointFunction), 0);

std::string attributeOf(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "<missing>";
}

void visitElements(const TiXmlElement* element, const std::function<void(const TiXmlElement&)>& visit)
{
    for (; element; element = element->NextSiblingElement())
    {
        visit(*element);
        visitElements(element->FirstChildElement(), visit);
    }
}

const TiXmlElement* findElement(const TiXmlElement* top, const std::string& tag, const std::string& name)
{
    const TiXmlElement* found = nullptr;
    visitElements(top,
                  [&](const TiXmlElement& element)
                  {
                      if (!found && element.ValueStr() == tag && attributeOf(&element, "name") == name)
                          found = &element;
                  });
    return found;
}

struct Argument
{
    std::string name;
    std::string type;
    std::string defaultValue;
    bool operator==(const Argument&) const = default;
};

std::vector<Argument> argumentsOf(const TiXmlElement* function)
{
    std::vector<Argument> result;
    const TiXmlElement* list = function ? function->FirstChildElement("arguments") : nullptr;
    for (const TiXmlElement* walk = list ? list->FirstChildElement() : nullptr; walk;
         walk = walk->NextSiblingElement())
        result.push_back(
            {attributeOf(walk, "name"), attributeOf(walk, "type"), attributeOf(walk, "defaultValue")});
    return result;
}

class EngineXMLExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDocument = EngineXMLExport::exportEngineAPIToXML();
        ASSERT_NE(mDocument, nullptr);
        mRoot = mDocument->getDocument()->FirstChildElement();
    }
    void TearDown() override
    {
        if (mDocument)
            mDocument->deleteObject();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    SimXMLDocument* mDocument = nullptr;
    const TiXmlElement* mRoot = nullptr;
};
} // namespace

TEST_F(EngineXMLExportTest, DocumentIsRegisteredUnderTheRootScope)
{
    EXPECT_TRUE(mDocument->isProperlyAdded());
    EXPECT_TRUE(Sim::getRootGroup()->isMember(mDocument));
    ASSERT_NE(mRoot, nullptr);
    EXPECT_EQ(mRoot->ValueStr(), "EngineExportScope");
    EXPECT_EQ(attributeOf(mRoot, "name"), "");
    EXPECT_EQ(attributeOf(mRoot, "docs"), "");
    EXPECT_EQ(mRoot->NextSiblingElement(), nullptr);
    EXPECT_NE(findElement(mRoot, "EngineExportScope", "Math"), nullptr);
}

TEST_F(EngineXMLExportTest, ConsoleScopeAndFunctionTypesAreLeftOut)
{
    visitElements(mRoot,
                  [](const TiXmlElement& element)
                  {
                      const std::string tag = element.ValueStr();
                      if (tag == "EngineExportScope")
                      {
                          EXPECT_NE(attributeOf(&element, "name"), "Console");
                      }
                      EXPECT_NE(tag, "EngineFunctionType");
                      if (tag.size() > 4 && tag.compare(tag.size() - 4, 4, "Type") == 0)
                      {
                          EXPECT_NE(attributeOf(&element, "name"), "function");
                      }
                  });
}

TEST_F(EngineXMLExportTest, MethodsTakeThisFirst)
{
    const TiXmlElement* objectType = findElement(mRoot, "EngineClassType", "EngineObject");
    ASSERT_NE(objectType, nullptr);
    const TiXmlElement* addRef = findElement(objectType->FirstChildElement(), "EngineFunction", "addRef");
    ASSERT_NE(addRef, nullptr);
    EXPECT_EQ(argumentsOf(addRef), (std::vector<Argument>{{"this", "EngineObject", "<missing>"}}));
    EXPECT_EQ(attributeOf(addRef, "returnType"), "void");
    EXPECT_EQ(attributeOf(addRef, "isCallback"), "0");
}

TEST_F(EngineXMLExportTest, DefaultValuesReadFromTheBlock)
{
    const TiXmlElement* function = findElement(mRoot, "EngineFunction", "xmlExportTestFunction");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(attributeOf(function, "symbol"), "fnxmlExportTestFunction");
    EXPECT_EQ(argumentsOf(function),
              (std::vector<Argument>{{"anim", "XmlExportTestAnimType", "Scroll|Rotate"},
                                     {"object", "SimObject", "null"},
                                     {"value", "XmlExportTestValue", ""},
                                     {"scale", "double", "2.5"},
                                     {"", "int", "7"}}));

    const TiXmlElement* points = findElement(mRoot, "EngineFunction", "xmlExportTestPointFunction");
    ASSERT_NE(points, nullptr);
    const std::vector<Argument> pointArguments = argumentsOf(points);
    ASSERT_EQ(pointArguments.size(), 4u);
    EXPECT_EQ(pointArguments[1], (Argument{"count", "int", "7"}));
    EXPECT_EQ(pointArguments[2].defaultValue, "<missing>");
    EXPECT_EQ(pointArguments[3], (Argument{"last", "int", "<missing>"}));

    const TiXmlElement* bitfield = findElement(mRoot, "EngineBitfieldType", "XmlExportTestAnimType");
    ASSERT_NE(bitfield, nullptr);
    const TiXmlElement* first = bitfield->FirstChildElement("enums")->FirstChildElement("EngineEnum");
    EXPECT_EQ(attributeOf(first, "name"), "Scroll");
    EXPECT_EQ(attributeOf(first, "value"), "1");
    EXPECT_EQ(attributeOf(first, "docs"), "Scrolls.");
    const TiXmlElement* structType = findElement(mRoot, "EngineStructType", "XmlExportTestValue");
    ASSERT_NE(structType, nullptr);
    EXPECT_EQ(attributeOf(structType->FirstChildElement("fields")->FirstChildElement(), "offset"), "0");
}

TEST_F(EngineXMLExportTest, SavedDocumentIsWellFormed)
{
    const auto folder = test::freshFolder("engine_xml_export");
    const std::string path = (folder / "api.xml").string();
    ASSERT_TRUE(mDocument->saveFile(path.c_str()));
    const std::string command = "xmllint --noout '" + path + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove_all(folder);
}

TEST_F(EngineXMLExportTest, ScriptFunctionGivesTheDocumentId)
{
    const std::string id = test::call({"exportEngineAPIToXML"});
    SimObject* object = Sim::lookupObject(id.c_str());
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<SimXMLDocument*>(object), nullptr);
    EXPECT_NE(object, mDocument);
    object->deleteObject();
}
