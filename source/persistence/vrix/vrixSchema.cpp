// The XML Schema that describes Vrix XML files for every registered class.
#include <cstring>
#include <string>
#include <unordered_map>

#include <tinyxml.h>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/stockColor.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "persistence/vrix/fsTiXml.h"
#include "persistence/vrix/vrix.h"

namespace
{
// Generates an XML Schema from the engine's class records, so that Vrix XML files can be checked
// against the registered classes. generateVrixSchema builds the document in memory: first the
// value types, then a global element per class, then each class's type with its child and
// attribute groups, and finally it saves the result. The parts refer to one another by name, such
// as a class name followed by "_Type" or "_Fields", so a suffix must be changed everywhere at
// once. Schema references may point forward, which lets the class list be walked in its own order.
constexpr const char* kSchemaVariable = "$pref::K7Z::VRIXSchema";

// Schema patterns match the whole value, so they need no word boundaries;
// XML Schema's expressions have no \b either, and a validator refuses a
// schema that uses it.
constexpr const char* kTwoFloats = "([-]?([0-9]+)?\\.)?[0-9]+ ([-]?([0-9]+)?\\.)?[0-9]+";
constexpr const char* kFourFloats = "([-]?([0-9]+)?\\.)?[0-9]+ ([-]?([0-9]+)?\\.)?[0-9]+ "
                                    "([-]?([0-9]+)?\\.)?[0-9]+ ([-]?([0-9]+)?\\.)?[0-9]+";
constexpr const char* kTwoInts = "[-]?[0-9]* [-]?[0-9]*";
constexpr const char* kFourInts = "[-]?[0-9]* [-]?[0-9]* [-]?[0-9]* [-]?[0-9]*";
// The prefix is optional: "@asset=ships:red" and "ships:red" both match.
constexpr const char* kAssetId = "(@asset=)?[a-zA-Z0-9]+:[a-zA-Z0-9]+";

/// A schema-extension routine of a class record.
using SchemaWriter = void (*)(AbstractClassRep* described, TiXmlElement* sequence);

// LinkEndChild takes ownership of the new element and returns that same node, so callers may fill
// it in after linking and must not delete it.
TiXmlElement* append(TiXmlNode* parent, const char* name)
{
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void comment(TiXmlNode* parent, const char* text)
{
    auto* node = new TiXmlComment();
    node->SetValue(text);
    parent->LinkEndChild(node);
}

// Returns the inner restriction, not the type, because callers append their patterns or
// enumeration values there.
TiXmlElement* restrictedString(TiXmlElement* root, const char* typeName)
{
    TiXmlElement* simple = append(root, "xs:simpleType");
    simple->SetAttribute("name", typeName);
    TiXmlElement* restriction = append(simple, "xs:restriction");
    restriction->SetAttribute("base", "xs:string");
    return restriction;
}

void patternType(TiXmlElement* root, const char* commentText, const char* typeName, const char* pattern)
{
    comment(root, commentText);
    append(restrictedString(root, typeName), "xs:pattern")->SetAttribute("value", pattern);
}

// The members are type names separated by spaces; a value is valid when one of them accepts it. A
// ColorF may thus be "1 0.5 0 1" or the name of a stock colour.
void unionType(TiXmlElement* root, const char* commentText, const char* typeName, const char* members)
{
    comment(root, commentText);
    TiXmlElement* simple = append(root, "xs:simpleType");
    simple->SetAttribute("name", typeName);
    append(simple, "xs:union")->SetAttribute("memberTypes", members);
}

void simpleTypes(TiXmlElement* root)
{
    patternType(root, "Vector2 Console Type", "Vector2_ConsoleType", kTwoFloats);
    patternType(root, "Point2F Console Type", "Point2F_ConsoleType", kTwoFloats);
    patternType(root, "Point2I Console Type", "Point2I_ConsoleType", kTwoInts);
    patternType(root, "b2AABB Console Type", "b2AABB_ConsoleType", kFourFloats);
    patternType(root, "RectI Console Type", "RectI_ConsoleType", kFourInts);
    patternType(root, "RectF Console Type", "RectF_ConsoleType", kFourFloats);
    patternType(root, "AssetId Console Type", "AssetId_ConsoleType", kAssetId);

    // Both colour unions below refer to this list by name, so it is defined once for the two.
    comment(root, "Color Enums");
    TiXmlElement* colours = restrictedString(root, "Color_Enums");
    for (std::uint32_t i = 0; i < StockColor::count; ++i)
        append(colours, "xs:enumeration")->SetAttribute("value", StockColor::getName(i));

    patternType(root, "ColorF Values", "ColorF_Values", kFourFloats);
    unionType(root, "ColorF Console Type", "ColorF_ConsoleType", "ColorF_Values Color_Enums");
    patternType(root, "ColorI Values", "ColorI_Values", kFourInts);
    unionType(root, "ColorI Console Type", "ColorI_ConsoleType", "ColorI_Values Color_Enums");
}

// Maps a console type to the schema type of its attribute. An unknown id gives an empty name,
// which matches no row, and types without a row fall back to xs:string, which puts no limit on the
// text. A new console type therefore works without a row but goes unchecked.
const char* attributeType(std::int32_t typeId)
{
    ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
    const char* name = type ? type->getTypeName().c_str() : "";
    static const struct
    {
        const char* consoleType;
        const char* schemaType;
    } table[] = {
        {"TypeF32", "xs:float"},
        {"TypeS8", "xs:int"},
        {"TypeS32", "xs:int"},
        {"TypeBool", "xs:boolean"},
        {"TypeFlag", "xs:boolean"},
        {"TypePoint2F", "Point2F_ConsoleType"},
        {"TypePoint2I", "Point2I_ConsoleType"},
        {"TypeRectI", "RectI_ConsoleType"},
        {"TypeRectF", "RectF_ConsoleType"},
        {"TypeColorF", "ColorF_ConsoleType"},
        {"TypeColorI", "ColorI_ConsoleType"},
        {"TypeAssetId", "AssetId_ConsoleType"},
    };
    for (const auto& entry : table)
        if (name && std::strcmp(name, entry.consoleType) == 0)
            return entry.schemaType;
    return "xs:string";
}

// Compares class records by address, and the class itself counts as derived.
bool isOrDerives(const AbstractClassRep* rep, const AbstractClassRep* base)
{
    for (; rep; rep = rep->getParentClass())
        if (rep == base)
            return true;
    return false;
}

// Writes the type of one class and the attribute group of the fields it introduces. Inherited
// fields come in by reference to the ancestors' groups, so the function has to run for every class
// in the list, or those references would have no target.
void describeClassSchema(TiXmlElement* root, AbstractClassRep* rep,
                         std::unordered_map<const AbstractClassRep*, std::string>& childGroups)
{
    const std::string className = rep->getClassName().c_str();
    comment(root, (" " + className + " Type ").c_str());
    TiXmlElement* complex = append(root, "xs:complexType");
    complex->SetAttribute("name", (className + "_Type").c_str());
    TiXmlElement* sequence = append(complex, "xs:sequence");

    if (AbstractClassRep* childClass = rep->childClassRestriction(true))
    {
        TiXmlElement* choice = append(sequence, "xs:choice");
        // A choice repeated from zero times without limit lets children of the permitted classes
        // appear in whatever number and order.
        choice->SetAttribute("minOccurs", 0);
        choice->SetAttribute("maxOccurs", "unbounded");
        auto found = childGroups.find(childClass);
        // Group names must be unique in a schema. The first class restricted to children of class
        // A defines "A_ChildrenTypes" at the root; later classes with the same restriction find it
        // in the map and just refer to it.
        if (found == childGroups.end())
        {
            const std::string groupName = std::string(childClass->getClassName().c_str()) + "_ChildrenTypes";
            TiXmlElement* group = append(root, "xs:group");
            group->SetAttribute("name", groupName.c_str());
            TiXmlElement* members = append(group, "xs:choice");
            for (AbstractClassRep* walk = AbstractClassRep::getClassList(); walk; walk = walk->getNextClass())
                if (isOrDerives(walk, childClass))
                {
                    TiXmlElement* element = append(members, "xs:element");
                    element->SetAttribute("name", walk->getClassName().c_str());
                    element->SetAttribute("type",
                                          (std::string(walk->getClassName().c_str()) + "_Type").c_str());
                }
            found = childGroups.emplace(childClass, groupName).first;
        }
        TiXmlElement* reference = append(choice, "xs:group");
        reference->SetAttribute("ref", found->second.c_str());
        reference->SetAttribute("minOccurs", 0);
    }

    // A writer set on a base class also runs for its derived classes, and it is given the class
    // being described, not the one that set it. The record holds a plain pointer, so a registered
    // routine must have exactly the SchemaWriter signature.
    for (AbstractClassRep* walk = rep; walk; walk = walk->getParentClass())
        if (void* writer = walk->customSchemaWriter())
            reinterpret_cast<SchemaWriter>(writer)(rep, sequence);

    TiXmlElement* fieldsGroup = append(root, "xs:attributeGroup");
    fieldsGroup->SetAttribute("name", (className + "_Fields").c_str());
    const AbstractClassRep::FieldList& fields = rep->getFieldList();
    const AbstractClassRep* parent = rep->getParentClass();
    // Counts down with an unsigned index: the test happens before the decrement, so three fields
    // are visited as 2, 1, 0 and an empty list is skipped.
    for (std::uint32_t i = fields.size(); i-- > 0;)
    {
        const AbstractClassRep::Field& field = fields[i];
        if (field.type == AbstractClassRep::GroupBeginMarker ||
            field.type == AbstractClassRep::GroupEndMarker ||
            field.type == AbstractClassRep::DeprecatedMarker)
            continue;
        // The type also refers to the parent's group, and a schema type may not hold the same
        // attribute twice. A field that a class declares again therefore keeps the parent's
        // attribute type.
        if (parent && parent->findFieldRoot(field.name))
            continue;
        TiXmlElement* attribute = append(fieldsGroup, "xs:attribute");
        // Markers that get this far are field array groups, whose titles need not be valid XML
        // names: "Waves (vertex undulation)" becomes "Waves__vertex_undulation_". The temporary
        // string lives until the call ends.
        attribute->SetAttribute("name", field.isMarker() ? vrixXmlName(field.name.c_str()).c_str()
                                                         : field.name.c_str());
        attribute->SetAttribute("type", field.isMarker() ? "xs:string" : attributeType(field.type));
        attribute->SetAttribute("use", "optional");
    }
    // These attributes are declared on SimObject alone; derived classes receive them through the
    // reference to its group.
    if (className == "SimObject")
    {
        TiXmlElement* name = append(fieldsGroup, "xs:attribute");
        name->SetAttribute("name", "Name");
        name->SetAttribute("type", "xs:normalizedString");
        for (const char* id : {"VrixId", "VrixRefId"})
        {
            TiXmlElement* attribute = append(fieldsGroup, "xs:attribute");
            attribute->SetAttribute("name", id);
            attribute->SetAttribute("type", "xs:nonNegativeInteger");
        }
    }

    // For a class B derived from A this refers to "B_Fields" and "A_Fields". A schema requires
    // attributes to follow the content model, so this comes after the sequence has been added.
    for (AbstractClassRep* walk = rep; walk; walk = walk->getParentClass())
        append(complex, "xs:attributeGroup")
            ->SetAttribute("ref", (std::string(walk->getClassName().c_str()) + "_Fields").c_str());
    // Admits attributes that no class declares, such as dynamic fields, without checking them. It
    // has to be the last part of the type.
    append(complex, "xs:anyAttribute")->SetAttribute("processContents", "skip");
}
} // namespace

bool Vrix::generateVrixSchema()
{
    const char* schemaName = Con::getVariableText(kSchemaVariable);
    if (!schemaName || !*schemaName)
    {
        Con::warnLine(
            "Vrix::generateVrixSchema() - Cannot write a VRIX schema as no schema variable is set ('%s').",
            kSchemaVariable);
        return false;
    }
    char expanded[1024];
    if (!expandScriptFilename(expanded, schemaName))
        expanded[0] = 0;

    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "iso-8859-1", "no"));
    TiXmlElement* root = append(&document, "xs:schema");
    // Binds the "xs:" prefix that the element and built-in type names here use; without it they
    // would belong to no schema.
    root->SetAttribute("xmlns:xs", "http://www.w3.org/2001/XMLSchema");

    simpleTypes(root);

    comment(root, "Type Elements");
    // Global elements may stand at the top of a document, so a file can have an object of any
    // registered class as its root.
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
    {
        TiXmlElement* element = append(root, "xs:element");
        element->SetAttribute("name", rep->getClassName().c_str());
        element->SetAttribute("type", (std::string(rep->getClassName().c_str()) + "_Type").c_str());
    }

    // Shared by all calls in the loop, so that a child group is defined once for the whole
    // document.
    std::unordered_map<const AbstractClassRep*, std::string> childGroups;
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
        describeClassSchema(root, rep, childGroups);

    // TinyXML's own layout. A schema that could not be saved is reported as
    // not written: answering true would tell the caller a file is there.
    return fsTiXmlSaveInLibraryLayout(document, expanded);
}
