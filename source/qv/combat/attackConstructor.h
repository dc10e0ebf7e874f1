// AttackConstructor: the script class that defines one attack. Added to the
// simulation it turns its fields into a record at the end of the game
// controller's attack table (so the order of definition fixes the attack
// indexes) and deletes itself at the next simulation event.
//
// Contract: main thread only; without a game controller the record is
// dropped.
#pragma once

#include <cstdint>
#include <map>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "qv/attackData.h"

class AttackConstructor : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<AttackConstructor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    /// Fills the record from the fields; bad pieces are reported and left out.
    void construct(AttackData& data) const;
    /// "key = value" pairs separated by ";"; a later key wins.
    static void parseAnimations(const char* text, std::map<String, String>& animations,
                                std::int32_t nameIndex);
    /// "creature name = modifier" pairs separated by ";"; modifiers saturate
    /// at the int32 limits.
    static void parseCreatureMods(const char* text, std::map<std::int32_t, std::int32_t>& mods,
                                  std::int32_t nameIndex);

    std::int32_t nameIndex = -1;
    String damageType;
    String targetType;
    std::int32_t apModifier = 0;
    std::int32_t apOverride = -1;
    std::int32_t thcModifier = 0;
    std::int32_t forceRange = -1;
    String effects;
    String criticalEffects;
    String thcFunc;
    String thcCriticalFunc;
    String attackType;
    String tilesFunc;
    String animAttacks;
    String creatureThcMods;
    String creatureCsMods;
    String creatureAdcMods;
    String creatureDamageMods;
    String creatureDrMods;
    String tags;
};

extern std::int32_t TypeAttackConstructorRef;
