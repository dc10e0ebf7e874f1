// Every inspector class as scripts and hosts see it: its class record, engine
// type, console types and exports, and the console types each field editor edits.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/simObject.h"
#include "gui/guiScreenTest.h"
#include "support/exportedFunction.h"

namespace
{
// Expected data for one class. The parent is checked against two separate hierarchies, the class
// record and the engine type, which have to agree.
struct InspectorClassRow
{
    // Also the stem of the derived names. For GuiInspectorField the test looks up
    // TypeGuiInspectorField, TypeGuiInspectorFieldRef, fnGuiInspectorField_create and
    // fnGuiInspectorField_staticGetType.
    const char* name;
    // The direct parent, not just some ancestor: GuiInspectorTypeColorI names
    // GuiInspectorTypeColor, although GuiInspectorField stands further up.
    const char* parent;
    // Holds neither the "@brief " prefix nor the closing paragraphs, since the test adds both
    // before comparing.
    const char* brief;
};

// Name, parent and the brief line of the engine type's documentation.
const InspectorClassRow kInspectorClasses[] = {
    {"GuiInspector", "GuiStackControl",
     "A control that allows to edit the properties of one or more SimObjects."},
    {"GuiInspectorGroup", "GuiRolloutCtrl",
     "The GuiInspectorGroup control is a helper control that the inspector makes use of which houses a "
     "collapsible "
     "pane type control for separating inspected objects fields into groups."},
    {"GuiInspectorField", "GuiControl",
     "The GuiInspectorField control is a representation of a single abstract field for a given ConsoleObject "
     "derived object."},
    {"GuiInspectorDynamicGroup", "GuiInspectorGroup",
     "Used to inspect an object's FieldDictionary (dynamic fields) instead of regular persistent fields."},
    {"GuiInspectorDynamicField", "GuiInspectorField",
     "Custom field type for dynamic variable modification on SimObjects."},
    {"GuiInspectorCustomField", "GuiInspectorField",
     "A control that allows to edit the custom properties (text) of one or more SimObjects."},
    {"GuiInspectorDatablockField", "GuiInspectorTypeMenuBase",
     "Custom field type for datablock enumeration."},
    {"GuiInspectorTypeSFXDescriptionName", "GuiInspectorDatablockField",
     "Inspector field type for SFXDescriptionName"},
    {"GuiInspectorTypeSFXTrackName", "GuiInspectorDatablockField", "Inspector field type for SFXTrackName"},
    {"GuiInspectorTypeSFXEnvironmentName", "GuiInspectorDatablockField",
     "Inspector field type for SFXEnvironment"},
    {"GuiInspectorTypeSFXAmbienceName", "GuiInspectorDatablockField", "Inspector field type for SFXAmbience"},
    {"GuiVariableInspector", "GuiInspector", "GUI dedicated to variable viewing/manipulation"},
    {"GuiInspectorVariableGroup", "GuiInspectorGroup",
     "Inspector support for variable groups in a GuiVariableInspector."},
    {"GuiInspectorVariableField", "GuiInspectorField",
     "Inspector support for variables in a GuiVariableInspector."},
    {"GuiInspectorTypeMenuBase", "GuiInspectorField", "Inspector field type for MenuBase"},
    {"GuiInspectorTypeItemList", "GuiInspectorTypeMenuBase", "Inspector field type for ItemList"},
    {"GuiInspectorTypeCustomItemList", "GuiInspectorTypeMenuBase", "Inspector field type for CustomItemList"},
    {"GuiInspectorTypeEnum", "GuiInspectorTypeMenuBase", "Inspector field type for Enum"},
    {"GuiInspectorTypeCubemapName", "GuiInspectorTypeMenuBase", "Inspector field type for Cubemap"},
    {"GuiInspectorTypeGuiProfile", "GuiInspectorTypeMenuBase", "Inspector field type for GuiProfile"},
    {"GuiInspectorTypeSFXParameterName", "GuiInspectorTypeMenuBase", "Inspector field type for SFXParameter"},
    {"GuiInspectorTypeSFXStateName", "GuiInspectorTypeMenuBase", "Inspector field type for SFXState"},
    {"GuiInspectorTypeSFXSourceName", "GuiInspectorTypeMenuBase", "Inspector field type for SFXSource"},
    {"GuiInspectorTypeMaterialName", "GuiInspectorField", "Inspector field type for Material"},
    {"GuiInspectorTypeTerrainMaterialIndex", "GuiInspectorTypeMaterialName",
     "Inspector field type for TerrainMaterialIndex"},
    {"GuiInspectorTypeTerrainMaterialName", "GuiInspectorTypeMaterialName",
     "Inspector field type for TerrainMaterial"},
    {"GuiInspectorTypeFileName", "GuiInspectorField", "Inspector field type for FileName"},
    {"GuiInspectorTypeImageFileName", "GuiInspectorTypeFileName", "Inspector field type for FileName"},
    {"GuiInspectorTypePrefabFilename", "GuiInspectorTypeFileName", "Inspector field type for PrefabFilename"},
    {"GuiInspectorTypeShapeFilename", "GuiInspectorTypeFileName", "Inspector field type for Shapes"},
    {"GuiInspectorTypeCommand", "GuiInspectorField", "Inspector field type for Command"},
    {"GuiInspectorTypeCheckBox", "GuiInspectorField", "Inspector field type for CheckBox"},
    {"GuiInspectorTypeRectUV", "GuiInspectorField", "Inspector field type for TypeRectUV."},
    {"GuiInspectorTypeEaseF", "GuiInspectorField", "Inspector field type for TypeEaseF."},
    {"GuiInspectorTypeColor", "GuiInspectorField", "Inspector field type for TypeColor"},
    {"GuiInspectorTypeColorI", "GuiInspectorTypeColor", "Inspector field type for ColorI"},
    {"GuiInspectorTypeColorF", "GuiInspectorTypeColor", "Inspector field type for ColorF"},
    {"GuiInspectorTypeS32", "GuiInspectorField", "Inspector field type for S32"},
    {"GuiInspectorTypeBitMask32", "GuiInspectorField", "Inspector field type for TypeBitMask32."},
    {"GuiInspectorTypeBitMask32Helper", "GuiInspectorField",
     "Inspector field type support for TypeBitMask32."},
    {"GuiInspectorTypeName", "GuiInspectorField", "Inspector field type for Name"},
};

// Adds nothing to the screen fixture. It exists to give these tests a suite name of their own.
class GuiInspectorRegistrationTest : public test::GuiScreenTest
{
};

// Takes each table row from class record to namespace, console types, exports and engine type, and
// finally creates an instance. Lookups that later steps dereference use ASSERT, so a missing
// record ends the test instead of crashing it.
TEST_F(GuiInspectorRegistrationTest, EveryClassCarriesItsRecordTypesAndExports)
{
    // Guards the table itself, because a row lost by accident would otherwise just shorten the
    // loop. Adding a class means adding a row and raising this number.
    ASSERT_EQ(std::size(kInspectorClasses), 41u);
    for (const InspectorClassRow& row : kInspectorClasses)
    {
        // The same checks run for each row, so the trace puts the class name into a failure
        // message that would otherwise not say which row failed.
        SCOPED_TRACE(row.name);
        AbstractClassRep* rep = AbstractClassRep::lookupClass(row.name);
        ASSERT_NE(rep, nullptr);
        EXPECT_STREQ(rep->getCategory(), "Gui Editor");
        ASSERT_NE(rep->getParentClass(), nullptr);
        EXPECT_STREQ(rep->getParentClass()->getClassName().c_str(), row.parent);
        const std::string name = row.name;
        // GuiInspector is the one class here whose record carries a description. For the others
        // the text is found only in the engine type's documentation.
        if (name == "GuiInspector")
        {
            EXPECT_STREQ(rep->getDescription() ? rep->getDescription() : "", row.brief);
        }
        else
        {
            // Expects a null pointer, so an empty string would fail too.
            EXPECT_EQ(rep->getDescription(), nullptr);
        }
        // The namespace answers the parent's methods.
        ASSERT_NE(rep->getNamespace(), nullptr);
        // Compares addresses: the link has to lead to the parent's own namespace object, not to
        // another one of the same name.
        EXPECT_EQ(rep->getNamespace()->getParent(), rep->getParentClass()->getNamespace());

        // Two console types exist per class, for example TypeGuiInspector and TypeGuiInspectorRef.
        // Both are fetched before the comparison of their ids.
        ConsoleBaseType* objectType = ConsoleBaseType::getTypeByName(("Type" + name).c_str());
        ConsoleBaseType* refType = ConsoleBaseType::getTypeByName(("Type" + name + "Ref").c_str());
        ASSERT_NE(objectType, nullptr);
        ASSERT_NE(refType, nullptr);
        // The reference type is linked before the class record, so it holds the lower type id.
        EXPECT_LT(refType->getTypeID(), objectType->getTypeID());
        // The export is only tested for presence and never called, so the void (*)() signature
        // need not match the real one.
        EXPECT_NE(test::exportedFunction<void (*)()>(("fn" + name + "_create").c_str()), nullptr);
        // This export is called below, so here the function pointer type does have to match.
        const auto getType =
            test::exportedFunction<const EngineTypeInfo* (*)()>(("fn" + name + "_staticGetType").c_str());
        ASSERT_NE(getType, nullptr);
        const EngineTypeInfo* type = getType();
        ASSERT_NE(type, nullptr);
        // A second call must return the same address, so the type information is one lasting
        // object and can be compared by pointer.
        EXPECT_EQ(getType(), type);
        EXPECT_STREQ(type->getExportName(), row.name);
        EXPECT_EQ(type->getTypeKind(), EngineTypeKindClass);
        EXPECT_EQ(type->getExportScope(), &EngineExportScope::root());
        ASSERT_NE(type->getSuperType(), nullptr);
        // The engine type keeps its own parent link, apart from the class record checked above, so
        // each could be wrong alone.
        EXPECT_STREQ(type->getSuperType()->getExportName(), row.parent);
        // The closing paragraphs are the same for the whole table except for GuiVariableInspector.
        const std::string tail = name == "GuiVariableInspector"
                                     ? "\n\nMostly used in console system, internal use only.\n\n@internal"
                                     : "\n\nEditor use only.\n\n@internal";
        // For GuiInspectorTypeName the full text is "@brief Inspector field type for Name", a
        // blank line, "Editor use only.", a blank line and "@internal". The blank lines count in
        // the comparison.
        EXPECT_EQ(std::string(type->getDocString() ? type->getDocString() : ""),
                  std::string("@brief ") + row.brief + tail);

        // Made by its class record, as script creation does before registering.
        ConsoleObject* made = rep->create();
        ASSERT_NE(made, nullptr);
        auto* object = dynamic_cast<SimObject*>(made);
        ASSERT_NE(object, nullptr);
        // An id of 0 shows that creation alone does not register the object, and a count of 0 that
        // nothing holds a reference to it yet.
        EXPECT_EQ(object->getId(), 0u);
        EXPECT_EQ(object->getRefCount(), 0u);
        EXPECT_STREQ(object->getClassName(), row.name);
        // Plain delete fits because the object was never registered. Registered objects are
        // removed with deleteObject instead.
        delete made;
    }
}

// Checks the link from console type to field editor in both directions: the listed types name the
// expected class, and three base or helper classes are named by no type at all.
TEST_F(GuiInspectorRegistrationTest, FileMaterialAndCommandTypesNameTheirEditors)
{
    // Nine types share eight editors, since TypeFilename and TypeStringFilename both use
    // GuiInspectorTypeFileName. The more specific file types each have a subclass of it.
    const std::pair<std::int32_t, const char*> served[] = {
        {TypeFilename, "GuiInspectorTypeFileName"},
        {TypeStringFilename, "GuiInspectorTypeFileName"},
        {TypeImageFilename, "GuiInspectorTypeImageFileName"},
        {TypePrefabFilename, "GuiInspectorTypePrefabFilename"},
        {TypeShapeFilename, "GuiInspectorTypeShapeFilename"},
        {TypeCommand, "GuiInspectorTypeCommand"},
        {TypeMaterialName, "GuiInspectorTypeMaterialName"},
        {TypeTerrainMaterialIndex, "GuiInspectorTypeTerrainMaterialIndex"},
        {TypeTerrainMaterialName, "GuiInspectorTypeTerrainMaterialName"},
    };
    for (const auto& [id, editor] : served)
    {
        ConsoleBaseType* type = ConsoleBaseType::getType(id);
        ASSERT_NE(type, nullptr) << editor;
        const char* named = type->getInspectorControlClass();
        // A type without an editor compares as "", so the failure shows the expected editor and
        // the console type's name.
        EXPECT_STREQ(named ? named : "", editor) << type->getTypeName().c_str();
    }
    // The base editors serve no console type.
    for (ConsoleBaseType* type = ConsoleBaseType::getListHead(); type; type = type->getNextType())
    {
        // Types without an editor return null, from which a std::string cannot be built, so they
        // are turned into "" and pass.
        const std::string named = type->getInspectorControlClass() ? type->getInspectorControlClass() : "";
        // The first two are parents that concrete editors derive from, such as ColorI and ColorF
        // for GuiInspectorTypeColor. The third supports the bit mask editor. A type naming one of
        // them would get an incomplete editor.
        EXPECT_TRUE(named != "GuiInspectorTypeColor" && named != "GuiInspectorTypeMenuBase" &&
                    named != "GuiInspectorTypeBitMask32Helper")
            << type->getTypeName().c_str();
    }
}
} // namespace
