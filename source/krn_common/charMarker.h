// CharMarker: an invisible marker where a character of the game appears,
// with the settings the spawned character takes (dialogue and bark names,
// tags, civil and combat AI, path, party, size, skin, hostility), and
// CharMarkerData, its datablock.
//
// Contract: construct spawns the marker's character at the marker's tile
// and floor, facing the marker's direction; the marker itself never changes,
// so a second construct asks for the same ids again. Only the dialogue start
// script is sent to client copies; they take the ids from their server copy
// when it lives in this process. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "krn_common/krnRegistry.h"
#include "math/mPoint3.h"
#include "qnr/shapes/staticShape.h"

class CCharacter;

class CharMarkerData : public StaticShapeData
{
    using Parent = StaticShapeData;

public:
    static ConcreteClassRep<CharMarkerData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

class CharMarker : public StaticShape, public virtual KrnRegistryObject
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<CharMarker> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        DlgStartScriptMask = 1u << 24,
    };

    CharMarker();
    ~CharMarker() override;

    /// A client copy takes the ids and the level-start flag from its server
    /// copy.
    bool onAdd() override;
    /// False for a datablock that is not a CharMarkerData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The marker draws nothing, its shape included.
    void prepareRender(SceneRenderState*) override {}

    /// Spawns the marker's character; null, with a warning, when the ids are
    /// unset, the marker lies off the map or the character gets no unit.
    CCharacter* construct();

    std::int32_t mDbId = -1;
    std::int32_t mGameId = -1;
    bool mConstructOnLevelStart = true;
    bool mIsPC = false;
    String mCharName;
    String mDialogueName;
    String mBarkName;
    /// Comma-separated.
    String mTags;
    String mCivilAI;
    String mCombatAI;
    String mPath;
    /// Stored and saved only; spawning does not apply it.
    String mItemList;
    bool mItemListFinite = false;
    String mPartyName;
    String mDlgStartScript;
    Point3F mCreatureScale = Point3F(1.0f, 1.0f, 1.0f);
    std::int32_t mSkinNumber = 0;
    bool mIsNeverHostile = false;

private:
    static bool setDlgStartScriptField(void* object, const char* index, const char* data);
    static bool setCreatureScaleField(void* object, const char* index, const char* data);
    /// The settings step of construct, on a character that has its unit.
    void applySettings(CCharacter& character) const;
};

extern std::int32_t TypeCharMarkerRef;
extern std::int32_t TypeCharMarkerDataRef;
