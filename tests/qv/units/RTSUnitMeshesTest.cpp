// How a unit's ghost assembles the character's look from the meshes of one
// shape named by their patterns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "materials/materialManager.h"
#include "qv/attackData.h"
#include "qv/character/characterFixture.h"
#include "qv/items/itemFixtures.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr std::uint32_t Plate = 640;
constexpr std::uint32_t Helmet = 641;
constexpr std::uint32_t Knife = 642;
constexpr std::uint32_t Longbow = 643;
constexpr std::uint32_t Arrow = 644;
constexpr std::uint32_t Robe = 645;

// A database record whose item is shown by the named mesh. A name too long for the field is cut,
// and the last byte is left as makeItemInfo set it.
InvItemInfo withMesh(std::int32_t id, std::int16_t type, const char* mesh)
{
    InvItemInfo info = test::makeItemInfo(id, type);
    info.meshKind = 1;
    std::strncpy(info.meshName, mesh, sizeof(info.meshName) - 1);
    return info;
}

// Gives each test a shape with one mesh object for every name the tests expect, so a look can be
// checked as a plain list of names. The item records name meshes by pattern only: "plate" is found
// as e_plate and "knife" as knife0_ to knife3_. There is deliberately no mesh for the helmet or
// the robe.
class UnitMeshes : public test::CharacterGame
{
protected:
    UnitMeshes()
    {
        std::vector<std::string> names = {
            "m_BODY_nude",      "f_BODY_nude", "e_plate",    "f_BODY_hair_long", "f_BODY_circlet_long_gold",
            "knife0_",          "knife1_",     "knife2_",    "knife3_",          "bow",
            "bow_projectile0_", "body",        "w_weapon1_", "i_torch"};
        for (std::int32_t piece = 1; piece <= 207; ++piece)
        {
            // The number is padded to three digits, giving ST_part_001_ up to ST_part_207_.
            char name[32];
            std::snprintf(name, sizeof(name), "ST_part_%03d_", piece);
            names.push_back(name);
        }
        mData = mBodies.define(mFolder, "look.dts", test::meshShapeBytes(names), "LookBody");

        InvItemInfo plate = withMesh(Plate, ItemType::Armour, "plate");
        InvItemInfo helmet = withMesh(Helmet, ItemType::Armour, "helm");
        // Bit 7 marks body part 7 as covered. The robe sets the same bit for its hood.
        helmet.bodyParts = 1 << 7;
        InvItemInfo knife = withMesh(Knife, ItemType::Weapon, "knife");
        knife.weaponClass = 7;
        InvItemInfo bow = withMesh(Longbow, ItemType::Weapon, "bow");
        bow.weaponClass = 5;
        InvItemInfo robe = withMesh(Robe, ItemType::Armour, "robe");
        robe.bodyParts = 1 << 7;
        const std::string bytes =
            test::itemsFile({plate, helmet, knife, bow, test::makeItemInfo(Arrow, ItemType::Ammo), robe});
        // The stream reads straight from the string, which therefore has to live until the load is
        // done. It is opened for reading only, so the const_cast leads to no write.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        item(Knife, 1).weaponClass = 7;
        item(Longbow, 1).weaponClass = 5;
        // These words complete the mesh names f_BODY_hair_long and f_BODY_circlet_long_gold.
        CConverter::get()->addAppearanceOption(4, "long", false);
        CConverter::get()->addAppearanceOption(8, "gold", false);
    }
    // The attack list belongs to the controller singleton, so a test's attacks would otherwise
    // reach the next test.
    ~UnitMeshes() override { CGC::get()->mAttacks.clear(); }

    RTSUnit* body(std::int32_t characterId) { return mBodies.make(characterId, true); }

    /// The names of the shown mesh objects of the unit's shape that the
    /// test added, in shape order.
    std::string shown(RTSUnit& unit) const
    {
        const TSShape* shape = unit.getShapeInstance()->getShape();
        std::string text;
        // The first four objects are the shape's own, so the names given by the fixture start at
        // index 4. An object's index here is also the mesh index the unit is asked about.
        for (std::size_t i = 4; i < shape->objects.size(); ++i)
            if (!unit.isMeshHidden(std::int32_t(i)))
            {
                const std::string name = shape->getName(shape->objects[i].nameIndex).c_str();
                // A position of 0 means the name starts with the prefix. The pieces are left out
                // here and counted by shownPieces(), which keeps the expected lists short.
                if (name.rfind("ST_part_", 0) != 0)
                    text += (text.empty() ? "" : " ") + name;
            }
        return text;
    }

    std::int32_t shownPieces(RTSUnit& unit) const
    {
        const TSShape* shape = unit.getShapeInstance()->getShape();
        std::int32_t count = 0;
        for (std::size_t i = 4; i < shape->objects.size(); ++i)
            if (!unit.isMeshHidden(std::int32_t(i)) &&
                std::string(shape->getName(shape->objects[i].nameIndex).c_str()).rfind("ST_part_", 0) == 0)
                ++count;
        return count;
    }

    test::MountedFolder mFolder{"unitlook"};
    test::UnitBodies mBodies;
    RTSUnitData* mData = nullptr;
};

TEST_F(UnitMeshes, TheBodyArmourAndHairFollowGenderAndCover)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& hero = add(7);
    // Setting 0 chooses the body: 1 for the "m_" meshes and 2 for the "f_" ones.
    hero.setBodySetting(0, 1);
    RTSUnit* unit = body(7);
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "m_BODY_nude") << "no armour: the nude body";

    // A woman in plate that only has the "e_" form, silently.
    hero.setBodySetting(0, 2);
    // Slot 3 holds the body armour. While a mesh is found for it, the nude body is hidden.
    hero.getEquipment()[3] = make(Plate);
    {
        test::LogCapture log;
        unit->updateModel(false);
        EXPECT_EQ(shown(*unit), "e_plate f_BODY_hair_long");
        EXPECT_TRUE(log.lines().empty());
    }
    // With neither form the warning names the "e_" form and the body shows;
    // the robe's hood covers the hair.
    hero.getEquipment()[3] = make(Robe);
    {
        test::LogCapture log;
        unit->updateModel(false);
        EXPECT_EQ(shown(*unit), "f_BODY_nude");
        EXPECT_TRUE(log.contains("Warning: RTSUnit::updateArmourMeshes - mesh was not found: e_robe"));
    }

    // Hair and circlet show until a helmet covers body part 7; the hands
    // never cover anything.
    hero.getEquipment()[3] = CInvItem();
    hero.setBodySetting(3, 0);
    // No circlet was shown above before this setting was made; the value 1 selects the gold one.
    hero.setBodySetting(7, 1);
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "f_BODY_nude f_BODY_hair_long f_BODY_circlet_long_gold");
    // Helmets in both hand slots, so items that would cover part 7 are carried but not worn.
    hero.getEquipment()[6] = make(Helmet);
    hero.getEquipment()[7] = make(Helmet);
    EXPECT_EQ(unit->getBodypartsState(), 0xffff);
    hero.getEquipment()[6] = CInvItem();
    hero.getEquipment()[7] = CInvItem();
    hero.getEquipment()[1] = make(Helmet);
    // A set bit means the part is uncovered. Clearing bit 7 of 0xffff leaves 0xff7f.
    EXPECT_EQ(unit->getBodypartsState(), 0xffff & ~(1 << 7));
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "f_BODY_nude") << "the helmet hides hair and circlet";
}

TEST_F(UnitMeshes, WeaponCopiesAndProjectilesFollowTheAttackAndTheCombat)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& thrower = add(7);
    thrower.setBodySetting(0, 1);
    RTSUnit* unit = body(7);
    AttackData volley;
    volley.tags = 1u << 6;
    volley.animations[String("")] = String("volley");
    CGC::get()->mAttacks.push_back(volley);
    // The attack's animation name is joined to "SpecAttack_" to find this function, which answers
    // through $proj_num how many projectiles it wants.
    Con::evaluateText("function SpecAttack_volley() { $proj_num = 5; return 1; }");
    thrower.getEquipment()[6] = make(Knife);
    // One knife in the hand and two in the inventory make three, so three is the most that can be
    // shown, whatever the attack asks for.
    thrower.getInventory().add(make(Knife, 2));
    thrower.setActiveWeaponSlot(6);
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "m_BODY_nude knife0_") << "no attack: one copy";
    unit->showWeaponMeshes(thrower.getEquipment()[6], 0);
    // knife3_ is in the shape as well and stays hidden, so the limit comes from the knives carried
    // and not from the meshes available.
    EXPECT_EQ(shown(*unit), "m_BODY_nude knife0_ knife1_ knife2_") << "five asked, two more carried";

    // A name that is not a script name is never run.
    CGC::get()->mAttacks[0].animations[String("")] = String("volley(); $hacked = 1; //");
    // Set to a known value first. If the animation name were pasted into a script and run, it
    // would turn this into 1.
    Con::setVariable("$hacked", "0");
    {
        test::LogCapture log;
        unit->showWeaponMeshes(thrower.getEquipment()[6], 0);
        EXPECT_STREQ(Con::getVariableText("$hacked"), "0");
        std::size_t errors = 0;
        // Counts the matching lines instead of merely looking for one, so an error reported twice
        // fails too.
        for (const test::LoggedLine& line : log.lines())
            errors +=
                line.text.rfind("Error: RTSUnit::showWeaponMeshes - couldn't gather attack data", 0) == 0;
        EXPECT_EQ(errors, 1u);
    }

    CInvItem bow = make(Longbow);
    // The arrows are recorded on the bow itself, as an item id and a count, and not in the
    // inventory.
    bow.properties[CInvItem::PropAmmoId] = std::int32_t(Arrow);
    bow.properties[CInvItem::PropAmmoCount] = 3;
    thrower.getEquipment()[6] = bow;
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "m_BODY_nude bow") << "no arrows shown out of combat";
    // Combat alone brings out the arrow: bow and ammunition are the same as in the check above.
    CGC::get()->mInCombat = true;
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "m_BODY_nude bow bow_projectile0_");
    // The flag is on the controller singleton and is put back for the tests that follow.
    CGC::get()->mInCombat = false;
}

TEST_F(UnitMeshes, ADeadStoneGuardFallsToPieces)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& guard = add(7);
    // Creature type 1 uses its own mesh names, "body" and "w_weapon1_", and none of the human
    // ones.
    guard.setCreatureType(1);
    RTSUnit* unit = body(7);
    guard.setClientUnit(unit);
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "body w_weapon1_");
    EXPECT_EQ(shownPieces(*unit), 0);
    // No hit points means dead. The model has to be updated again for the change to show: whole
    // body and weapon go, and all 207 pieces appear.
    guard.setHP(0);
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "");
    EXPECT_EQ(shownPieces(*unit), 207);
    // Cuts the link between character and unit before the fixture tears both down.
    guard.clearUnits();
}

TEST_F(UnitMeshes, AnUnknownCreatureShowsOnlyWhatItHolds)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& stranger = add(7);
    // A creature type without a look of its own. The carried object is shown all the same, since
    // it does not depend on the type.
    stranger.setCreatureType(12);
    stranger.getEquipment()[3] = make(Plate);
    // A slot a human shows by its item's mesh, not the armour's own.
    stranger.getEquipment()[2] = make(Plate);
    RTSUnit* unit = body(7);
    // The name is completed with "i_", so this shows the mesh i_torch.
    unit->setCarriedObject("torch");
    test::LogCapture log;
    unit->updateModel(false);
    EXPECT_EQ(shown(*unit), "i_torch") << "no body or armour meshes of a human";
    EXPECT_TRUE(log.contains("Warning: RTSUnit::updateBodyparts - unknown creature type."));
}

TEST_F(UnitMeshes, TheServerObjectLeavesItsMeshesAlone)
{
    ASSERT_NE(mData, nullptr);
    CCharacter& hero = add(7);
    hero.setBodySetting(0, 1);
    hero.getEquipment()[6] = make(Knife);
    hero.setActiveWeaponSlot(6);
    RTSUnit* server = mBodies.make(7, false);
    // Written to the field directly, so the carried-object calls below have a name to work with
    // and still must change nothing.
    server->mCarriedObjectName = "torch";
    const std::string before = shown(*server);
    test::LogCapture log;
    // A real weapon is passed, so the calls cannot return early just because the item is empty.
    const CInvItem& knife = hero.getEquipment()[6];
    server->updateModel(true);
    server->updateBodyparts();
    server->updateBodyTextures();
    server->showMeshes();
    server->showWeaponMeshes(knife, -1);
    server->hideWeaponMeshes(knife);
    server->showShieldMeshes(knife);
    server->hideShieldMeshes(knife);
    server->updateArmourMeshes(CInvItem());
    server->updateSpecialMeshes();
    server->showCarriedObject();
    server->hideCarriedObject();
    server->updateMeshTextures();
    EXPECT_EQ(shown(*server), before);
    // Has to name the same methods as the calls above; a method added there needs its name here,
    // or its warning goes unchecked.
    for (const char* name :
         {"updateModel", "updateBodyparts", "updateBodyTextures", "showMeshes", "showWeaponMeshes",
          "hideWeaponMeshes", "showShieldMeshes", "hideShieldMeshes", "updateArmourMeshes", "updateSpecialMeshes",
          "showCarriedObject", "hideCarriedObject", "updateMeshTextures"})
        EXPECT_TRUE(log.contains(std::string("Warning: RTSUnit::") + name + " - not usable on server side."))
            << name;
}

/// The sample shape with materials named for retexturing: its box is the
/// nude male body (skin, then eyes), its glass pane the "e_" form of an
/// armour (cloth, then the arms it leaves bare).
std::string texturedShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    shape->details.erase(shape->details.begin() + 3);
    // The lookup is derived from the list of details, so it must be rebuilt after one is erased
    // and before the shape is written.
    shape->updateDetailLookup();
    shape->names[2] = "m_BODY_nude";
    shape->names[4] = "e_gown";
    shape->materialList = std::make_unique<TSMaterialList>();
    // The order fixes the material indices 0 to 3 that the primitives below refer to.
    for (const char* name : {"body_base", "eyes", "cloth_blue", "body_arms"})
        shape->materialList->push_back(name, TSMaterialList::S_Wrap);
    // Start, count and material index. The box is drawn twice over the same 36 indices so that one
    // mesh uses both the skin and the eyes; the pane does the same with cloth and arms.
    shape->meshes[0]->primitives = {{0, 36, 0}, {0, 36, 1}};
    shape->meshes[4]->primitives = {{0, 3, 2}, {0, 3, 3}};
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> materialNames(const RTSUnit& unit)
{
    std::vector<std::string> names;
    const TSMaterialList* list = unit.getShapeInstance()->getMaterialList();
    // A missing material list gives an empty result instead of being dereferenced.
    for (std::uint32_t i = 0; list && i < list->size(); ++i)
        names.emplace_back(list->getMaterialName(i).c_str());
    return names;
}

TEST_F(UnitMeshes, TheModelRetexturesTheSkinAndTheArmourColour)
{
    constexpr std::uint32_t Gown = 646;
    InvItemInfo gown = withMesh(Gown, ItemType::Armour, "gown");
    gown.colourVariants = 2;
    const std::string bytes = test::itemsFile({gown});
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    CConverter::get()->addAppearanceOption(0, "blue", false);
    // The size before adding is the index the next option gets, so this stays right whatever
    // colours are already in the table.
    const auto red = std::int32_t(CConverter::get()->mAppearanceOptions[0].size());
    CConverter::get()->addAppearanceOption(0, "red", false);
    CConverter::get()->addAppearanceOption(1, "pale", false);
    CConverter::get()->addAppearanceOption(2, "freckled", false);

    test::UnitBodies textured;
    ASSERT_NE(textured.define(mFolder, "dressed.dts", texturedShapeBytes(), "DressedBody"), nullptr);
    // The new skins and colours are materials of their own.
    std::unique_ptr<MaterialManager> materials;
    // Made only if no manager exists yet. It is declared after "textured" and so destroyed before
    // it, which is why the units are deleted by hand at the end and not left to "textured".
    if (!MaterialManager::get())
        materials = std::make_unique<MaterialManager>();
    // The mapTo names are those the units are expected to put together: "body", the gender, then
    // the options "pale" and "freckled", and "cloth" with the colour. Only these have a material
    // to change to.
    Con::evaluateText("new Material(DressedSkinMale) { mapTo = \"body_male_pale_freckled\"; };"
                      "new Material(DressedSkinFemale) { mapTo = \"body_female_pale_freckled\"; };"
                      "new Material(DressedClothRed) { mapTo = \"cloth_red\"; };");
    CCharacter& man = add(7);
    man.setBodySetting(0, 1);
    RTSUnit* manUnit = textured.make(7, true);
    CCharacter& woman = add(8);
    woman.setBodySetting(0, 2);
    CInvItem dress = make(Gown);
    // The gown's own material is cloth_blue, so choosing red makes the change visible.
    dress.properties[CInvItem::PropColour] = red;
    woman.getEquipment()[3] = dress;
    RTSUnit* womanUnit = textured.make(8, true);
    {
        test::LogCapture quiet;
        manUnit->updateModel(true);
        womanUnit->updateModel(true);
    }
    using Names = std::vector<std::string>;
    // Without armour only the skin materials of the nude body change.
    EXPECT_EQ(materialNames(*manUnit), Names({"body_male_pale_freckled", "eyes", "cloth_blue", "body_arms"}));
    // The gown takes its colour, and its bare arms the woman's skin.
    EXPECT_EQ(materialNames(*womanUnit),
              Names({"body_base", "eyes", "cloth_red", "body_female_pale_freckled"}));
    // Each unit changed a list of its own.
    EXPECT_EQ(std::string(textured.data->shapeResource->materialList->getMaterialName(0).c_str()),
              "body_base");
    // The units' instances go before their materials and the manager.
    manUnit->deleteObject();
    womanUnit->deleteObject();
    // Deleted after the units that used them and while the manager still exists.
    Con::evaluateText("DressedSkinMale.delete(); DressedSkinFemale.delete(); DressedClothRed.delete();");
}
} // namespace
