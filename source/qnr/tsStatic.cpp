// Static shapes without a datablock: the class record, the mesh-type
// enumeration and the collision pieces.
#include "qnr/tsStatic.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Registers TSStatic and gives its mesh choices a text form. The value table feeds the engine
// enumeration, which feeds the console type, and through that type the collisionType and decalType
// fields take their values by name. The script method setCollisionType goes through the same
// field, so a name means the same in a level file and in a call.
constexpr const char* kTSStaticDoc =
    "@brief A shape placed in the level without a datablock: it neither moves nor animates by "
    "itself.\n\n"
    "@tsexample\n"
    "new TSStatic()\n"
    "{\n"
    "   position = \"0 0 0\";\n"
    "   collisionType = \"Visible Mesh\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@ingroup gameObjects\n";

// Names fixed by level files.
constexpr EnumTable::Value kTSMeshTypeValues[] = {
    {TSMeshNone, "None", "No mesh data."},
    {TSMeshBounds, "Bounds", "Bounding box of the shape."},
    {TSMeshCollision, "Collision Mesh", "Specifically desingated \"collision\" meshes."},
    {TSMeshVisible, "Visible Mesh", "Rendered mesh polygons."},
};
// The count is written by hand and has to match the rows above, or a value is lost or read past
// the end.
constexpr EnumTable kTSMeshTypeTable{4, kTSMeshTypeValues};
} // namespace

// The unnamed parameter only selects the overload by type; its value is not used.
const EngineTypeInfo& engineEnumType(TSMeshType)
{
    static EngineSimpleTypeInfo<TSMeshType> sType(
        "TSMeshType", &EngineExportScope::root(),
        "Type of mesh data available in a shape.\n@ingroup gameObjects", EngineTypeKindEnum,
        &kTSMeshTypeTable);
    return sType;
}

std::int32_t TypeTSMeshType = -1;
std::int32_t TypeTSStaticRef = -1;

namespace
{
// Calls engineEnumType during static initialisation. That works because its record is a local
// static, built on demand, and the table it points to is constexpr.
EnumConsoleBaseType gTypeTSMeshType(&TypeTSMeshType, "TypeTSMeshType", "TSMeshType",
                                    &engineEnumType(TSMeshType{}));
SimObjectRefConsoleBaseType<TSStatic> gTypeTSStaticRef(&TypeTSStaticRef, "TypeTSStaticRef");
} // namespace

ConcreteClassRep<TSStatic> TSStatic::sClassRep("TSStatic", "TypeTSStatic", &SceneObject::sClassRep, "",
                                               kTSStaticDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TSStatic::staticGetType()
{
    static EngineClassTypeInfo<TSStatic, _Private::_ConcreteClassBase<TSStatic>> sType(
        "TSStatic", &EngineExportScope::root(), kTSStaticDoc, SceneObject::staticGetType());
    return &sType;
}

const EngineTypeInfo* TSStatic::getType() const
{
    return staticGetType();
}

// The collision fields are registered ahead of those inherited from the scene object. Each entry
// pairs a console type with a member offset, so changing a member's type means changing its entry
// too.
void TSStatic::initPersistFields()
{
    beginFieldGroup("Collision");
    addTypedField("collisionType", TypeTSMeshType, fieldOffset(&TSStatic::mCollisionType),
                  "The meshes used for collision with this object.");
    addTypedField("decalType", TypeTSMeshType, fieldOffset(&TSStatic::mDecalType),
                  "The meshes decals are placed on.");
    addTypedField("allowPlayerStep", TypeBool, fieldOffset(&TSStatic::mAllowPlayerStep),
                  "Whether a player may step up onto this object.");
    endFieldGroup("Collision");
    Parent::registerFields();
}

void TSStatic::setCollisionType(const char* name)
{
    // The name goes through the field itself rather than through a script
    // text built from it, so that no name can run script.
    setDataField(StringTable::get().insert("collisionType"), nullptr, name ? name : "");
    // Marked after the field is written, so the update carries the new value. Nothing compares old
    // and new, so setting the same type again also marks the object.
    markDirtyBits(UpdateCollisionMask);
}

ConsoleMethod(TSStatic, setCollisionType, void, 3, 3,
              "@brief Set the colission type.\n\n@return void\n\n@zirazuzaz\n// Example:\n"
              "%object.setCollisionType(\"None\"\n@devirurevade\n")
{
    // The first two arguments are the method name and the object; with the count fixed at 3,
    // argv[2] is present.
    static_cast<TSStatic*>(object)->setCollisionType(argv[2].getText());
}

ENGINE_EXPORT_CREATE(TSStatic);
ENGINE_EXPORT_STATIC_GET_TYPE(TSStatic);

// ---- Collision pieces --------------------------------------------------------------

SceneObject* TSStaticPolysoupConvex::smCurObject = nullptr;

TSStaticPolysoupConvex::TSStaticPolysoupConvex()
{
    // Replaces the type set by the base class, so code holding a plain Convex can tell this kind
    // by its type value.
    mType = TSPolysoupConvexType;
}
