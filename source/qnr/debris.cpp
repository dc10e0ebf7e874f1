// The DebrisData class record.
#include "qnr/debris.h"

#include "console/engine/engineAPI.h"

namespace
{
constexpr const char* kDebrisDataDoc = "@brief The datablock of a piece of debris.\n\n@ingroup FX\n";
} // namespace

// Names GameBaseData's record as the parent, matching the C++ base; staticGetType repeats the same
// link for the engine type, so a change of base class must be made in both.
ConcreteClassRep<DebrisData> DebrisData::sClassRep("DebrisData", "TypeDebrisData", &GameBaseData::sClassRep,
                                                   "", kDebrisDataDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* DebrisData::staticGetType()
{
    // Built on the first call and kept for the process, so the returned pointer stays valid
    // between calls.
    static EngineClassTypeInfo<DebrisData, _Private::_ConcreteClassBase<DebrisData>> sType(
        "DebrisData", &EngineExportScope::root(), kDebrisDataDoc, GameBaseData::staticGetType());
    return &sType;
}

const EngineTypeInfo* DebrisData::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(DebrisData);
ENGINE_EXPORT_STATIC_GET_TYPE(DebrisData);
