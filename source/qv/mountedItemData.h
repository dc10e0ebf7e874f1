// MountedItemData: the datablock of an item mounted on a unit (a weapon, a
// torch), with the kind of light the item carries.
#pragma once

#include <cstdint>

#include "qnr/gamebase/gameBase.h"

class EngineTypeInfo;

class MountedItemData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<MountedItemData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Script names fixed by datablock scripts ("MountedItemLightType").
    enum LightType : std::int32_t
    {
        NoLight = 0,
        ConstantLight = 1,
        SpotLight = 2,
        PulsingLight = 3,
        WeaponFireLight = 4,
        NumLightTypes,
    };

    LightType lightType = NoLight;
};

const EngineTypeInfo& engineEnumType(MountedItemData::LightType);

extern std::int32_t TypeMountedItemDataRef;
extern std::int32_t TypeMountedItemLightType;
