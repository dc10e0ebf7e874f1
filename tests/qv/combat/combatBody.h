// The body a player sees of a fighter: the client's unit on a shape with a
// nude body, a sword, a dagger, a torch and a net among its meshes, and
// the kit's sword and dagger drawn by those meshes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "../items/itemFixtures.h"
#include "core/stream/memStream.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/units/unitBodies.h"
#include "qv/units/unitGame.h"
#include "support/mountedFolder.h"

namespace test
{
class CombatBody
{
public:
    /// The sword and the dagger of the kit's numbers, with meshes of
    /// their own: the item database holds them alone.
    CombatBody(std::uint32_t sword, std::uint32_t dagger)
    {
        mBodies.define(mFolder, "body.dts",
                       meshShapeBytes({"m_BODY_nude", "sword", "dagger", "i_torch", "v_net"}),
                       "CombatBodyData");
        const auto weapon = [](std::uint32_t id, std::int16_t weaponClass, const char* mesh)
        {
            InvItemInfo info = makeItemInfo(std::int32_t(id), ItemType::Weapon);
            info.weaponClass = weaponClass;
            info.range = 1;
            info.allowedAttacks = 1u << 1;
            info.meshKind = 1;
            std::strncpy(info.meshName, mesh, sizeof(info.meshName) - 1);
            return info;
        };
        const std::string bytes = itemsFile({weapon(sword, 1, "sword"), weapon(dagger, 0, "dagger")});
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
    }

    /// The character's client unit from now on, its model built.
    RTSUnit& dress(CCharacterCommon& character)
    {
        BodyUnit* body = mBodies.make(character.getID(), true);
        character.setClientUnit(body);
        body->updateModel(false);
        return *body;
    }

    static bool shows(const RTSUnit& body, const char* mesh) { return !body.isMeshHidden(mesh); }

private:
    MountedFolder mFolder{"combatbody"};
    UnitBodies mBodies;
};
} // namespace test
