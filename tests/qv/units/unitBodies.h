// A unit datablock defined by script on a shape the test wrote, and the
// units made of it; the units go before the datablock when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "krn_common/gameMap.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/units/rtsUnit.h"
#include "support/mountedFolder.h"

namespace test
{
/// Makes every tile of the map's ground floor passable but the blocked ones.
inline void setBlockedTiles(const std::set<std::pair<std::int32_t, std::int32_t>>& blocked)
{
    gGameMap->fillPassable(0, true);
    for (const auto& [x, y] : blocked)
        gGameMap->setTilePassable(x, y, 0, false);
}

/// A unit that can be made the client's copy.
class BodyUnit : public RTSUnit
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
    void useMarker(SceneObject* marker) { mCombatMarkerObject = marker; }
};

class UnitBodies
{
public:
    UnitBodies() = default;
    /// Writes the shape to file in the folder and defines the datablock
    /// name on it with the extra fields; the result (and data) is null when
    /// that fails.
    RTSUnitData* define(MountedFolder& folder, const char* file, const std::string& shapeBytes,
                        const char* name, const char* fields = "")
    {
        folder.write(file, shapeBytes);
        Con::evaluateFormatted("datablock RTSUnitData(%s) { shapeFile = \"%s\"; %s };", name,
                               folder.path(file).c_str(), fields);
        data = dynamic_cast<RTSUnitData*>(Sim::lookupObject(name));
        String error;
        if (data)
        {
            EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        }
        return data;
    }
    ~UnitBodies()
    {
        for (SimObject* object : mUnits)
            if (object)
                object->deleteObject();
        if (data)
            data->deleteObject();
    }
    UnitBodies(const UnitBodies&) = delete;
    UnitBodies& operator=(const UnitBodies&) = delete;

    /// A registered unit of the datablock for the character: the client's
    /// copy, or the server object.
    template <class T = BodyUnit>
    T* make(std::int32_t characterId, bool ghost)
    {
        auto* made = new T();
        if (ghost)
        {
            made->makeGhost();
            EXPECT_TRUE(made->onNewDataBlock(data, false));
        }
        else
            EXPECT_TRUE(made->setDataBlock(data));
        EXPECT_TRUE(made->addToSim());
        made->mCharId = characterId;
        mUnits.push_back(made);
        return made;
    }
    /// Deleted with the others.
    void own(SimObject* object) { mUnits.push_back(object); }
    /// The controller's server unit of the character, deleted with the
    /// others, and its ghost over the pair.
    void spawnOverPair(GamePair& pair, CCharacter& owner, RTSUnit*& server, RTSUnit*& ghost)
    {
        server = CGC::get()->addCharacter(owner, false);
        ASSERT_NE(server, nullptr);
        own(server);
        pair.server->activateGhosting();
        ghost = pair.ghostOf<RTSUnit>(server);
        ASSERT_NE(ghost, nullptr);
    }

    RTSUnitData* data = nullptr;

private:
    std::vector<SimObjectPtr<SimObject>> mUnits;
};
} // namespace test
