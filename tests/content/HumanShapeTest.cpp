// The human shape the generator makes, against the unit code that uses it:
// every animation name the recipe characters reach is a sequence of the
// shape, the datablock finds its sight nodes and death sequences, the
// model finds every mesh, the sequences raise their triggers in order, the
// body meshes are whole figures, and each look re-textures its own mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "gameContentCheck.h"
#include "materials/materialManager.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/rtsUnitData.h"
#include "support/logCapture.h"
#include "support/testPaths.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

namespace
{
constexpr const char* kHumanShape = "art/shapes/characters/human.dts";

/// A unit whose ghost side the test sets itself.
class HumanUnit : public RTSUnit
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};

/// The game on the built folder: its items and characters, the animation
/// schemes and appearance options the game's scripts give with the stems
/// and option texts the human recipes name, and the human datablock.
class HumanShape : public ::testing::Test
{
protected:
    HumanShape()
    {
        Con::evaluateText(
            "function AnimScheme_default(%v) {"
            "  switch$ (%v) {"
            "  case \"Ambient\": return \"ambient\"; case \"Combat\": return \"combat\";"
            "  case \"Walk\": return \"walk\"; case \"WalkBack\": return \"walkback\";"
            "  case \"WalkPushed\": return \"walkpushed\"; case \"Run\": return \"run\";"
            "  case \"Block\": return \"block\"; case \"Dodge\": return \"dodge\";"
            "  case \"WasHit\": return \"washit\"; case \"Death\": return \"death\";"
            "  case \"GetReady\": return \"getready\"; case \"Relax\": return \"relax\";"
            "  case \"Getup\": return \"getup\"; case \"Knockdown\": return \"knockdown\"; }"
            "  return \"\"; }"
            "function AnimScheme_melee(%v) {"
            "  switch$ (%v) {"
            "  case \"Ambient\": return \"melee_ambient\"; case \"Combat\": return \"melee_combat\";"
            "  case \"Walk\": return \"melee_walk\"; case \"WalkBack\": return \"melee_walkback\";"
            "  case \"Run\": return \"melee_run\"; case \"Block\": return \"melee_block\";"
            "  case \"GetReady\": return \"melee_getready\"; case \"Relax\": return \"melee_relax\"; }"
            "  return AnimScheme_default(%v); }"
            "loadAnimScheme(\"default\"); loadAnimScheme(\"melee\");");
        for (const char* option : {"bald", "short", "long"})
            CConverter::get()->addAppearanceOption(3, option, false);
        for (const char* option : {"short", "long", "braid"})
            CConverter::get()->addAppearanceOption(4, option, false);
        for (const char* option : {"none", "full", "goatee"})
            CConverter::get()->addAppearanceOption(6, option, false);
        CConverter::get()->addCreatureType(0, "Human", "HumanShapeBody");
        // The attacks the demo's weapons use, by scheme.
        for (const auto& [scheme, stem] : std::vector<std::pair<const char*, const char*>>{
                 {"melee", "attack_slash"}, {"melee", "attack_thrust"}, {"default", "attack_shoot"}})
        {
            AttackData attack;
            attack.animations[String(scheme)] = String(stem);
            CGC::get()->mAttacks.push_back(attack);
        }
        Con::evaluateFormatted("datablock RTSUnitData(HumanShapeBody) { shapeFile = \"%s\"; };",
                               mGame.path(kHumanShape).c_str());
        mData = dynamic_cast<RTSUnitData*>(Sim::lookupObject("HumanShapeBody"));
        String error;
        if (mData)
            mPreloaded = mData->preload(true, error);

        auto& paths = CCharacterCommon::characterDbPaths();
        mSavedPaths = paths;
        paths = {String(CCharacterCommon::DefaultCharacterDb)};
        for (CCharacterCommon::LoadedCharacter& entry : test::loadCharacterRecords())
        {
            auto* character = static_cast<CCharacter*>(entry.character.release());
            character->setID(entry.databaseId);
            character->setHP(10);
            mCharacters.emplace_back(character);
            CGC::get()->mCharacters.push_back(character);
        }
    }
    ~HumanShape() override
    {
        for (SimObjectPtr<SimObject>& unit : mUnits)
            if (unit)
                unit->deleteObject();
        if (mData)
            mData->deleteObject();
        CGC::get()->mCharacters.clear();
        CGC::get()->mAttacks.clear();
        CCharacterCommon::characterDbPaths() = mSavedPaths;
    }

    HumanUnit* unitOf(const CCharacter& character, bool ghost)
    {
        auto* unit = new HumanUnit;
        if (ghost)
        {
            unit->makeGhost();
            EXPECT_TRUE(unit->onNewDataBlock(mData, false));
        }
        else
            EXPECT_TRUE(unit->setDataBlock(mData));
        EXPECT_TRUE(unit->addToSim());
        unit->mCharId = character.getID();
        mUnits.emplace_back(unit);
        return unit;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedGameFolder mGame{test::builtGameFolder()};
    CGameSystems mSystems;
    RTSUnitData* mData = nullptr;
    bool mPreloaded = false;
    std::vector<std::unique_ptr<CCharacter>> mCharacters;
    std::vector<SimObjectPtr<SimObject>> mUnits;
    std::vector<String> mSavedPaths;
};

TEST_F(HumanShape, TheDatablockFindsTheSightNodesAndBothDeathDirections)
{
    ASSERT_NE(mData, nullptr);
    ASSERT_TRUE(mPreloaded);
    for (std::int32_t kind = 0; kind < 6; ++kind)
        EXPECT_GE(mData->losNodeIndex[kind], 0) << RTSUnitData::getLosNodeName(kind);
    EXPECT_GE(mData->deathForwardAnimCount, 1);
    EXPECT_GE(mData->deathBackAnimCount, 1);
}

TEST_F(HumanShape, EveryStateTheCharactersReachNamesASequence)
{
    ASSERT_TRUE(mPreloaded);
    ASSERT_FALSE(mCharacters.empty());
    // (state, param) as the demo plays them: standing, in combat, walking
    // three ways, running, sneaking, blocking, dodging (forward, back and the
    // game's variation 1), hit, dying, getting ready and relaxing, getting up,
    // knocked down, idling.
    const std::vector<std::pair<std::int32_t, std::int32_t>> states = {
        {0, 0},  {1, 0},  {2, 0},  {2, 1},  {2, 2},  {3, 0},  {4, 0},    {7, 0},
        {8, -1}, {8, -2}, {8, 1},  {9, 0},  {9, 1},  {10, 0}, {10, 1},   {11, 0},
        {12, 0}, {14, 0}, {14, 1}, {15, 0}, {15, 1}, {16, 0}, {16, 100}, {16, 200}};
    for (bool withShield : {true, false})
        for (const std::unique_ptr<CCharacter>& character : mCharacters)
        {
            if (!withShield)
                for (std::size_t slot = 6; slot < 10; ++slot)
                    if (CInvItem& item = character->getEquipment()[slot];
                        !item.isEmpty() && item.getInfo(false) &&
                        item.getInfo(false)->type == ItemType::Shield)
                        item = CInvItem();
            HumanUnit* unit = unitOf(*character, false);
            std::vector<std::pair<std::int32_t, std::int32_t>> reached = states;
            const CInvItem* weapon = character->getActiveWeapon(false);
            ASSERT_NE(weapon, nullptr) << character->getName();
            // The demo's attacks: the melee weapons slash and thrust, the bow
            // shoots and is reloaded.
            if (weapon->isWeaponRanged())
            {
                reached.push_back({5, 2});
                reached.push_back({13, 0});
            }
            else
            {
                reached.push_back({5, 0});
                reached.push_back({5, 1});
            }
            for (const auto& [state, param] : reached)
            {
                test::LogCapture log;
                const String name = unit->buildAnimationName(state, param);
                EXPECT_TRUE(mData->hasSequence(name.c_str()))
                    << character->getName() << (withShield ? "" : " without a shield") << ", state " << state
                    << " param " << param << ": \"" << name.c_str() << "\"";
                for (const test::LoggedLine& line : log.lines())
                    ADD_FAILURE() << character->getName() << ", state " << state << ": " << line.text;
            }
        }
}

// The point an attack strikes from: a node named after the attack's
// sequence, which the shield form shares.
TEST_F(HumanShape, EveryAttackSequenceHasItsPenNode)
{
    Resource<TSShape> shape =
        ResourceManager::get().load(Quenor::Path(String(mGame.path(kHumanShape).c_str())));
    ASSERT_TRUE(bool(shape));
    std::int32_t attacks = 0;
    for (const TSShape::Sequence& sequence : shape->sequences)
    {
        std::string name = shape->getName(sequence.nameIndex).c_str();
        if (name.rfind("anim_attack_", 0) != 0)
            continue;
        ++attacks;
        if (const std::size_t at = name.rfind("_shield"); at != std::string::npos && at + 7 == name.size())
            name.erase(at);
        EXPECT_GE(shape->findNode(String(("pen_" + name).c_str())), 0) << name;
    }
    EXPECT_GE(attacks, 3);
}

TEST_F(HumanShape, TheModelFindsEveryMeshOfTheCharacters)
{
    ASSERT_TRUE(mPreloaded);
    for (const std::unique_ptr<CCharacter>& character : mCharacters)
    {
        HumanUnit* unit = unitOf(*character, true);
        test::LogCapture log;
        unit->updateModel(true);
        for (const test::LoggedLine& line : log.lines())
            EXPECT_EQ(line.text.find("mesh was not found"), std::string::npos)
                << character->getName() << ": " << line.text;
        // Hands and shields are shown without a report when their mesh is
        // missing: every equipped item's mesh is an object of the shape in
        // one of the forms the model tries.
        const TSShape* shape = unit->getShapeInstance()->getShape();
        const auto hasObject = [shape](const std::string& name)
        {
            for (const TSShape::Object& object : shape->objects)
                if (name == shape->getName(object.nameIndex).c_str())
                    return true;
            return false;
        };
        const std::string gender = character->isMale() ? "m_" : "f_";
        for (std::size_t slot = 0; slot < 10; ++slot)
        {
            const CInvItem& item = character->getEquipment()[slot];
            const InvItemInfo* info = item.isEmpty() ? nullptr : item.getInfo(false);
            if (!info || !info->meshKind)
                continue;
            const std::string mesh = info->meshName;
            EXPECT_TRUE(hasObject(mesh) || hasObject("e_" + mesh) || hasObject(gender + mesh))
                << character->getName() << ": no object for " << mesh;
        }
    }
}

// What takes the body's place on a unit, the bare body of either gender
// and the armour, is a figure a player knows: from the ground to a head's
// height, about as wide as shoulders and arms, with parts on the head, the
// spine, the pelvis, both hands and both feet, which the animations move.
TEST_F(HumanShape, TheBodiesAreWholeFigures)
{
    Resource<TSShape> shape =
        ResourceManager::get().load(Quenor::Path(String(mGame.path(kHumanShape).c_str())));
    ASSERT_TRUE(bool(shape));
    for (const char* body : {"m_BODY_nude", "f_BODY_nude", "e_armour_leather"})
    {
        SCOPED_TRACE(body);
        const std::int32_t object = shape->findObject(String(body));
        ASSERT_GE(object, 0);
        const TSShape::Object& record = shape->objects[std::size_t(object)];
        ASSERT_GE(record.startMeshIndex, 0);
        const auto* mesh = dynamic_cast<const TSSkinMesh*>(shape->meshes[std::size_t(record.startMeshIndex)]);
        ASSERT_NE(mesh, nullptr);
        EXPECT_NEAR(mesh->bounds.minExtents.z, 0.0f, 0.05f);
        EXPECT_GT(mesh->bounds.maxExtents.z, 1.7f);
        EXPECT_LT(mesh->bounds.maxExtents.z, 1.95f);
        const float width = mesh->bounds.maxExtents.x - mesh->bounds.minExtents.x;
        EXPECT_GT(width, 0.7f);
        EXPECT_LT(width, 1.2f);
        std::vector<std::string> bones;
        for (const std::int32_t node : mesh->batchData.nodeIndices)
            bones.push_back(shape->getName(shape->nodes[std::size_t(node)].nameIndex).c_str());
        for (const char* bone : {"Bip01_Head", "Bip01_Spine", "Bip01_Pelvis", "Bip01_L_Hand", "Bip01_R_Hand",
                                 "Bip01_L_Foot", "Bip01_R_Foot"})
            EXPECT_NE(std::find(bones.begin(), bones.end(), bone), bones.end()) << bone;
        // Every vertex follows one of them.
        for (const std::int32_t bone : mesh->boneIndices)
            EXPECT_LT(std::size_t(bone), bones.size());
    }
}

// A unit re-textures its body by the skin chosen, its hair and its beard by
// their colours: each lands on its own mesh, so a bare male hero with short
// black hair and a full brown beard shows each in its own surface, and his
// body's cloth keeps its own.
TEST_F(HumanShape, EachLookReTexturesItsOwnMesh)
{
    ASSERT_TRUE(mPreloaded);
    ASSERT_FALSE(mCharacters.empty());
    for (const char* option : {"pale", "tanned", "dark"})
        CConverter::get()->addAppearanceOption(1, option, false);
    for (const char* option : {"round", "narrow", "scarred"})
        CConverter::get()->addAppearanceOption(2, option, false);
    for (const char* option : {"black", "brown", "grey"})
    {
        CConverter::get()->addAppearanceOption(5, option, false);
        CConverter::get()->addAppearanceOption(7, option, false);
    }
    const auto option = [](std::int32_t type, const char* name)
    {
        for (std::int32_t i = 0; i < 16; ++i)
            if (CConverter::get()->getAppearanceOptionString(type, i) == String(name))
                return i;
        ADD_FAILURE() << "no look " << name << " of type " << type;
        return 0;
    };
    CCharacter& hero = *mCharacters.front();
    const std::pair<std::int32_t, std::int32_t> looks[] = {{0, 1},
                                                           {1, option(1, "dark")},
                                                           {2, option(2, "round")},
                                                           {3, option(3, "short")},
                                                           {4, option(5, "black")},
                                                           {5, option(6, "full")},
                                                           {6, option(7, "brown")}};
    for (const auto& [index, value] : looks)
        hero.setBodySetting(index, value);
    for (std::size_t slot = 0; slot < hero.getEquipment().size(); ++slot)
        hero.getEquipment()[slot] = CInvItem();

    // The surfaces the game's scripts make for these looks.
    std::unique_ptr<MaterialManager> materials;
    if (!MaterialManager::get())
        materials = std::make_unique<MaterialManager>();
    std::vector<SimObjectPtr<SimObject>> surfaces;
    for (const char* look : {"body_male_dark_round", "hair_male_short_black", "beard_full_brown"})
    {
        Con::evaluateFormatted("singleton Material(%s_lookTest) { mapTo = \"%s\"; };", look, look);
        surfaces.emplace_back(Sim::lookupObject((std::string(look) + "_lookTest").c_str()));
    }
    HumanUnit* unit = unitOf(hero, true);
    {
        test::LogCapture log;
        unit->updateModel(true);
        for (const test::LoggedLine& line : log.lines())
            ADD_FAILURE() << line.text;
    }
    const TSShapeInstance* instance = unit->getShapeInstance();
    ASSERT_NE(instance, nullptr);
    const TSShape* shape = instance->getShape();
    // The materials of a mesh's primitives, as the instance draws them.
    const auto materialsOf = [&](const char* name)
    {
        std::vector<std::string> names;
        const std::int32_t object = shape->findObject(String(name));
        if (object < 0)
            return names;
        const TSMesh* mesh = shape->meshes[std::size_t(shape->objects[std::size_t(object)].startMeshIndex)];
        for (const MeshPrimitive& primitive : mesh->primitives)
            names.push_back(instance->getMaterialList()
                                ->getMaterialName(primitive.materialWord & MeshPrimitive::MaterialMask)
                                .c_str());
        return names;
    };
    EXPECT_EQ(materialsOf("m_BODY_nude"), (std::vector<std::string>{"body_male_dark_round", "linen"}));
    EXPECT_EQ(materialsOf("m_BODY_hair_short"), std::vector<std::string>{"hair_male_short_black"});
    EXPECT_EQ(materialsOf("m_BODY_beard_full"), std::vector<std::string>{"beard_full_brown"});

    unit->deleteObject();
    for (SimObjectPtr<SimObject>& surface : surfaces)
        if (surface)
            surface->deleteObject();
}

TEST_F(HumanShape, AttacksStrikeBeforeTheyHitAndFeetStepOnTheGround)
{
    Resource<TSShape> shape =
        ResourceManager::get().load(Quenor::Path(String(mGame.path(kHumanShape).c_str())));
    ASSERT_TRUE(bool(shape));
    TSShapeInstance instance(shape, false);
    std::int32_t attacks = 0;
    std::int32_t steps = 0;
    for (std::size_t s = 0; s < shape->sequences.size(); ++s)
    {
        const std::string name = shape->getName(shape->sequences[s].nameIndex).c_str();
        const bool melee =
            name.rfind("anim_attack_slash", 0) == 0 || name.rfind("anim_attack_thrust", 0) == 0;
        const bool walking = name.rfind("anim_walk", 0) == 0 || name.rfind("anim_run", 0) == 0 ||
                             name.rfind("anim_melee_walk", 0) == 0 || name.rfind("anim_melee_run", 0) == 0;
        if (!melee && !walking)
            continue;
        TSThread* thread = instance.createThread();
        instance.setThreadSequence(thread, std::int32_t(s), 0.0f);
        // The order the triggers are raised in, sampled in small steps
        // through one play of the sequence.
        std::vector<std::int32_t> raised;
        const float step = shape->sequences[s].duration / 50.0f;
        for (std::int32_t i = 0; i < 50; ++i)
        {
            instance.advanceTime(step, thread);
            for (std::int32_t trigger : {3, 4, 7})
                if (instance.getTriggerState(trigger, true))
                    raised.push_back(trigger);
        }
        instance.destroyThread(thread);
        if (melee)
        {
            ++attacks;
            EXPECT_EQ(raised, (std::vector<std::int32_t>{3, 4})) << name;
        }
        else
        {
            ++steps;
            EXPECT_FALSE(raised.empty()) << name << " raises no footstep";
            for (std::int32_t trigger : raised)
                EXPECT_EQ(trigger, 7) << name;
        }
    }
    EXPECT_GE(attacks, 4);
    EXPECT_GE(steps, 8);
}
} // namespace
