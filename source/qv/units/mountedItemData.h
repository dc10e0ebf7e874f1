// MountedItemData: the datablock of an item mounted on a unit (a weapon, a
// torch): its model, the offset from the mount, a keyword and the light the
// item carries. Preload loads the model, can require the client's model file
// to match the server's, and requires a "mountPoint" node.
//
// Contract: main thread only.
#pragma once

#include <cstdint>

#include "core/resource.h"
#include "core/util/str.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "qnr/gamebase/gameBase.h"

class EngineTypeInfo;
class TSShape;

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

    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    bool preload(bool server, String& errorText) override;

    InternedString shapeFile;
    String mountKeyword;
    /// The offset from the mount: "offset" is its translation, "rotation"
    /// its rotation.
    MatrixF mountOffset{true};
    LightType lightType = NoLight;
    ColorF lightColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t lightDuration = 1000;
    float lightRadius = 10.0f;
    float lightBrightness = 1.0f;
    bool computeCRC = false;

    Resource<TSShape> shape;
    /// Taken from the model file on the server, received on a client.
    std::uint32_t shapeChecksum = 0xffffffffu;
};

const EngineTypeInfo& engineEnumType(MountedItemData::LightType);

extern std::int32_t TypeMountedItemDataRef;
extern std::int32_t TypeMountedItemLightType;
