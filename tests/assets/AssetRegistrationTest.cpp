#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"

namespace
{
// The four script-visible helper classes of the asset system: each reference
// type is registered just ahead of its class record, the records carry no
// group or description, and their engine types no documentation.
TEST(AssetRegistrationTest, HelperClassesRegisterPlainRecordsWithTheReferenceTypeFirst)
{
    for (const char* name : {"AssetQuery", "AssetTagsManifest", "DeclaredAssets", "ReferencedAssets"})
    {
        SCOPED_TRACE(name);
        const std::string typeName = std::string("Type") + name;
        const ConsoleBaseType* classType = ConsoleBaseType::getTypeByName(typeName.c_str());
        const ConsoleBaseType* refType = ConsoleBaseType::getTypeByName((typeName + "Ref").c_str());
        ASSERT_NE(classType, nullptr);
        ASSERT_NE(refType, nullptr);
        EXPECT_EQ(refType->getTypeID() + 1, classType->getTypeID());

        const AbstractClassRep* rep = AbstractClassRep::lookupClass(name);
        ASSERT_NE(rep, nullptr);
        EXPECT_STREQ(rep->getCategory(), "");
        EXPECT_EQ(rep->getDescription(), nullptr);
        EXPECT_STREQ(rep->getDocString(), "");
        EXPECT_STREQ(rep->getParentClass()->getClassName().c_str(), "SimObject");
        EXPECT_EQ(rep->getClassKind(), AbstractClassRep::NotNetworked);
    }
}

// Every asset class has a reference type besides its own, resolving objects
// of that class.
TEST(AssetRegistrationTest, AssetClassesHaveReferenceTypesOfTheirOwnClass)
{
    for (const char* name : {"AssetBase", "ExampleAsset", "ShapeAsset"})
    {
        SCOPED_TRACE(name);
        const std::string typeName = std::string("Type") + name;
        ASSERT_NE(ConsoleBaseType::getTypeByName(typeName.c_str()), nullptr);
        ConsoleBaseType* refType = ConsoleBaseType::getTypeByName((typeName + "Ref").c_str());
        ASSERT_NE(refType, nullptr);
        EXPECT_STREQ(refType->typeClassName(), name);
    }
}
} // namespace
