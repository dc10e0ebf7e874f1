// Type records: the common record, the global list of types and the records
// of the engine's own primitive, struct and class types.
#include "console/engine/engineTypeInfo.h"

#include <cstddef>

#include "core/util/tVector.h"
#include "core/util/uuid.h"
#include "math/mColor.h"

namespace
{
// Constant-initialised, so records built from any unit's static
// initialisation find the list ready.
const EngineTypeInfo* gFirstType = nullptr;
} // namespace

// Makes the record an export of its scope and a scope itself, under the kind EngineExportKindType,
// and copies the description field by field. mNext has to take the old head here, before the body
// replaces it; the other way round the record would link to itself and the rest of the list would
// be lost.
EngineTypeInfo::EngineTypeInfo(const char* name, EngineExportScope* scope, const char* docString,
                               const EngineTypeDesc& desc)
    : EngineExportScope(name, EngineExportKindType, scope, docString), mTypeKind(desc.kind),
      mInstanceSize(desc.instanceSize), mTypeFlags(desc.flags), mEnumTable(desc.enumTable),
      mFieldTable(desc.fieldTable), mPropertyTable(desc.propertyTable),
      mArgumentTypeTable(desc.argumentTypeTable), mSuperType(desc.superType), mNext(gFirstType)
{
    gFirstType = this;
}

// Gives the bytes one value takes when it is handed over, which is not always the size of the
// instance. Primitives, enums and bitfields travel by value; functions, structs and classes travel
// as a pointer. On a 64-bit build a primitive with instance size 4 gives 4, while a struct with
// instance size 16 gives 8.
std::int32_t EngineTypeInfo::getValueSize() const
{
    switch (mTypeKind)
    {
    case EngineTypeKindPrimitive:
    case EngineTypeKindEnum:
    case EngineTypeKindBitfield:
        return static_cast<std::int32_t>(mInstanceSize);
    case EngineTypeKindFunction:
    case EngineTypeKindStruct:
    case EngineTypeKindClass:
        return sizeof(void*);
    }
    // Reached only when mTypeKind holds none of the kinds above. The switch has no default label,
    // so a compiler can warn when a newly added kind has no case.
    return -1;
}

// Null until the first record is built. A record's supertype is built before it, so a walk from
// here meets a subtype before the type it derives from.
const EngineTypeInfo* EngineTypeInfo::getFirstType()
{
    return gFirstType;
}

// ===========================================================================
// Class records of the object model

namespace
{
using _Private::_AbstractClassBase;
using _Private::_ConcreteClassBase;

const EnginePropertyTable::Property gTypeInfoProperties[] = {
    {"TypeKind", "Kind of type.", 1, 0},
    {"SuperType", "Type that this type subtypes from.", 1, 0},
};
// The leading count is kept by hand and has to equal the number of rows above, here 2. A larger
// one would let a reader run past the array, a smaller one would hide the last rows.
const EnginePropertyTable gTypeInfoPropertyTable = {2, gTypeInfoProperties};
} // namespace

// The null supertype ends every chain of supertypes in this file. The record is a function-local
// static, built on the first call, so static initialisers of other units can ask for it in any
// order. Later calls return the same address, and since Lasting runs no destructor, the address
// stays good during exit.
const EngineTypeInfo* EngineObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<EngineObject, _AbstractClassBase<EngineObject>>> sType(
        "EngineObject", &EngineExportScope::root(),
        "Abstract base class for all objects exposed through the engine API.", nullptr);
    return &*sType;
}

// The supertype is asked for as a constructor argument, so its record is complete and on the list
// before this one is linked. The chain must stay free of cycles: coming back into this function
// while sType is still being built is undefined behaviour.
const EngineTypeInfo* StaticEngineObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<StaticEngineObject, _AbstractClassBase<StaticEngineObject>>>
        sType("StaticEngineObject", &EngineExportScope::root(),
              "Abstract base class for objects that are statically allocated in the engine.",
              EngineObject::staticGetType());
    return &*sType;
}

// A first call here builds up to three records in turn: EngineObject, StaticEngineObject, then
// EngineExport, which ends up nearest the list head of the three.
const EngineTypeInfo* EngineExport::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<EngineExport, _AbstractClassBase<EngineExport>>> sType(
        "EngineExport", &EngineScopes::reflection(),
        "Abstract base class of entities exported through the engine API.",
        StaticEngineObject::staticGetType());
    return &*sType;
}

// Built on _ConcreteClassBase, unlike the three ancestors above: EngineExport's constructor is
// protected, while a plain EngineExportScope can be made through its public one.
const EngineTypeInfo* EngineExportScope::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<EngineExportScope, _ConcreteClassBase<EngineExportScope>>>
        sType("EngineExportScope", &EngineScopes::reflection(),
              "A scope contained a collection of exported engine API entities.",
              EngineExport::staticGetType(), 0);
    return &*sType;
}

// The record describing type records is itself an EngineTypeInfo. That is no circle at start-up,
// because the EngineTypeInfo constructor never asks for a record's own type; getType looks it up
// only when called.
const EngineTypeInfo* EngineTypeInfo::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<EngineTypeInfo, _ConcreteClassBase<EngineTypeInfo>>> sType(
        "EngineTypeInfo", &EngineScopes::reflection(), "Information about an engine type.",
        EngineExportScope::staticGetType(), 0, &gTypeInfoPropertyTable);
    return &*sType;
}

// The unqualified staticGetType is bound at compile time to this class's own. A derived class that
// declares its own staticGetType but does not override getType would therefore still report
// EngineExport, and describeClass would print that name.
const EngineTypeInfo* EngineExport::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* EngineExportScope::getType() const
{
    return staticGetType();
}

// Overrides the scope's version, so that a type record reports itself as a type although it is
// also a scope.
const EngineTypeInfo* EngineTypeInfo::getType() const
{
    return staticGetType();
}

// ===========================================================================
// Primitive, enumeration and struct records

namespace
{
// Each row names its enumerator, so the numeric value does not depend on the row's position. A new
// kind needs a row here, a higher count in gTypeKindTable and a case in getValueSize.
const EnumTable::Value gTypeKindValues[] = {
    {EngineTypeKindPrimitive, "Primitive", "Atomic data."},
    {EngineTypeKindEnum, "Enum", "Enumeration."},
    {EngineTypeKindBitfield, "Bitfield", "Bitfield."},
    {EngineTypeKindFunction, "Function", "Function pointer."},
    {EngineTypeKindStruct, "Struct", "Structured value."},
    {EngineTypeKindClass, "Class", "EngineObject value."},
};
const EnumTable gTypeKindTable = {6, gTypeKindValues};

} // namespace

namespace EngineTypes
{
// Returns a reference, since the record exists by the time the call returns; field tables below
// take its address. Being in the root scope, the type has the bare name "bool" as its qualified
// name.
const EngineTypeInfo& boolType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<bool>> sType("bool", &EngineExportScope::root(),
                                                                "Boolean true/false.");
    return *sType;
}

// "byte" is the signed type here, -128 to 127. Data running from 0 to 255, such as the ColorI
// channels, takes ubyteType instead.
const EngineTypeInfo& byteType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<std::int8_t>> sType("byte", &EngineExportScope::root(),
                                                                       "8bit signed integer.");
    return *sType;
}

const EngineTypeInfo& ubyteType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<std::uint8_t>> sType("ubyte", &EngineExportScope::root(),
                                                                        "8bit unsigned integer.");
    return *sType;
}

const EngineTypeInfo& intType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<std::int32_t>> sType("int", &EngineExportScope::root(),
                                                                        "32bit signed integer.");
    return *sType;
}

const EngineTypeInfo& uintType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<std::uint32_t>> sType("uint", &EngineExportScope::root(),
                                                                         "32bit unsigned integer.");
    return *sType;
}

const EngineTypeInfo& floatType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<float>> sType("float", &EngineExportScope::root(),
                                                                 "32bit single-precision floating-point.");
    return *sType;
}

const EngineTypeInfo& doubleType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<double>> sType("double", &EngineExportScope::root(),
                                                                  "64bit double-precision floating-point.");
    return *sType;
}

const EngineTypeInfo& stringType()
{
    // Values of "string" cross the interface as a pointer; the engine side
    // holds them as a String, which the default value empties.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<String>> sType("string", &EngineExportScope::root(),
                                                                  "Null-terminated UTF-16 Unicode string.");
    return *sType;
}

const EngineTypeInfo& ptrType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<void*>> sType("ptr", &EngineExportScope::root(),
                                                                 "Opaque pointer.");
    return *sType;
}

// Passes its kind explicitly, as the simple records above do not, together with the table of named
// values. The enumeration of kinds is thus described by a record that is itself of kind Enum.
const EngineTypeInfo& typeKindType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<EngineTypeKind>> sType(
        "EngineTypeKind", &EngineScopes::reflection(),
        "Kinding for engine types.  Engine types are segregated into kinds which are to types what types are "
        "to "
        "values, i.e. a value is an instance of a type and a type is an instance of a kind.",
        EngineTypeKindEnum, &gTypeKindTable);
    return *sType;
}

const EngineTypeInfo& colorFType()
{
    // The rows call floatType(), so they are filled at run time. Keeping them inside the function
    // ensures they are ready when the record is built, even if another unit's static initialiser
    // calls first. offsetof keeps each row right if the members of ColorF are reordered.
    static const EngineFieldTable::Field sFields[] = {
        {"red", "Red channel value.", 1, &floatType(), offsetof(ColorF, red)},
        {"green", "Green channel value.", 1, &floatType(), offsetof(ColorF, green)},
        {"blue", "Blue channel value.", 1, &floatType(), offsetof(ColorF, blue)},
        {"alpha", "Alpha channel value.", 1, &floatType(), offsetof(ColorF, alpha)},
    };
    static const EngineFieldTable sTable = {4, sFields};
    static EngineAPI::Lasting<EngineStructTypeInfo<ColorF>> sType(
        "ColorF", &EngineExportScope::root(),
        "RGBA color quadruple in 32bit floating-point precision per channel.", &sTable);
    return *sType;
}

const EngineTypeInfo& colorIType()
{
    // Same arrangement as for ColorF, but each channel refers to the ubyte record, so the first
    // call also builds that one if nothing has yet.
    static const EngineFieldTable::Field sFields[] = {
        {"red", "Red channel value.", 1, &ubyteType(), offsetof(ColorI, red)},
        {"green", "Green channel value.", 1, &ubyteType(), offsetof(ColorI, green)},
        {"blue", "Blue channel value.", 1, &ubyteType(), offsetof(ColorI, blue)},
        {"alpha", "Alpha channel value.", 1, &ubyteType(), offsetof(ColorI, alpha)},
    };
    static const EngineFieldTable sTable = {4, sFields};
    static EngineAPI::Lasting<EngineStructTypeInfo<ColorI>> sType(
        "ColorI", &EngineExportScope::root(), "RGBA color quadruple in 8bit integer precision per channel.",
        &sTable);
    return *sType;
}

const EngineTypeInfo& uuidType()
{
    // A table with no rows, so the type is known by name while its contents stay undescribed.
    // Readers must check the count before touching the null row pointer.
    static const EngineFieldTable sTable = {0, nullptr};
    // The C++ namespace plays no part in the exported name: in the root scope it is plain "UUID".
    static EngineAPI::Lasting<EngineStructTypeInfo<Quenor::UUID>> sType("UUID", &EngineExportScope::root(),
                                                                        nullptr, &sTable);
    return *sType;
}

const EngineTypeInfo& floatVectorType()
{
    static const EngineFieldTable sTable = {0, nullptr};
    static EngineAPI::Lasting<EngineStructTypeInfo<Vector<float>>> sType(
        "FloatVector", &EngineExportScope::root(), nullptr, &sTable);
    return *sType;
}

// Every element type needs a function, an exported name and a record of its own, as no record
// stands for Vector in general.
const EngineTypeInfo& intVectorType()
{
    static const EngineFieldTable sTable = {0, nullptr};
    static EngineAPI::Lasting<EngineStructTypeInfo<Vector<std::int32_t>>> sType(
        "IntVector", &EngineExportScope::root(), nullptr, &sTable);
    return *sType;
}

// A type added after this one should also join the gTypesMade list below; otherwise its record
// reaches the lists only once something calls its function.
const EngineTypeInfo& boolVectorType()
{
    static const EngineFieldTable sTable = {0, nullptr};
    static EngineAPI::Lasting<EngineStructTypeInfo<Vector<bool>>> sType(
        "BoolVector", &EngineExportScope::root(), nullptr, &sTable);
    return *sType;
}
} // namespace EngineTypes

namespace
{
// Every record is on the lists once static initialisation is over.
[[maybe_unused]] const bool gTypesMade =
    (EngineObject::staticGetType(), StaticEngineObject::staticGetType(), EngineExport::staticGetType(),
     EngineExportScope::staticGetType(), EngineTypeInfo::staticGetType(), EngineTypes::boolType(),
     EngineTypes::byteType(), EngineTypes::ubyteType(), EngineTypes::intType(), EngineTypes::uintType(),
     EngineTypes::floatType(), EngineTypes::doubleType(), EngineTypes::stringType(), EngineTypes::ptrType(),
     EngineTypes::typeKindType(), EngineTypes::colorFType(), EngineTypes::colorIType(),
     EngineTypes::uuidType(), EngineTypes::floatVectorType(), EngineTypes::intVectorType(),
     EngineTypes::boolVectorType(), true);
} // namespace
