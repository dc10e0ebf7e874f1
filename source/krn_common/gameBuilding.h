// GameBuilding: a building on the game map whose floors are drawn one at a
// time. Only the floor display the character rules drive and the link from
// the server building to its client object are here so far; the building's
// shape and its floor geometry come with the map objects.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "krn_common/krnRegistry.h"
#include "qnr/gamebase/gameBase.h"

class VirtualShapes;

class GameBuilding : public GameBase, public virtual KrnRegistryObject
{
public:
    GameBuilding() : KrnRegistryObject(typeid(GameBuilding), this) {}
    /// Leaves the game map and the characters standing in it, so none of
    /// them keeps a pointer to a building that is gone.
    ~GameBuilding() override;
    GameBuilding(const GameBuilding&) = delete;
    GameBuilding& operator=(const GameBuilding&) = delete;

    /// Draws the building with the floor shown; the display is active.
    void showFloor(std::int32_t floor)
    {
        mShownFloor = floor;
        mFloorDisplayActive = true;
    }
    /// Draws the building with no floor shown.
    void hideFloors()
    {
        mShownFloor = -1;
        mFloorDisplayActive = false;
    }
    bool isFloorDisplayActive() const { return mFloorDisplayActive; }
    /// The floor shown, -1 for none.
    std::int32_t getShownFloor() const { return mShownFloor; }

    /// Appends the building's floor (or wall) boxes of one floor. The
    /// building's collision data comes with the building shapes; until then
    /// a building has no boxes.
    void generateVirtualShapes(VirtualShapes& /*shapes*/, std::int32_t /*floor*/, bool /*isFloor*/) const {}

    /// The ghost of this server building on the client, or null.
    GameBuilding* getClientBuilding() const { return dynamic_cast<GameBuilding*>(getClientObject()); }

private:
    std::int32_t mShownFloor = -1;
    bool mFloorDisplayActive = false;
};
