// A building without a shape whose floor collision is one box per floor,
// given by hand, registered in the simulation: enough for the map's
// building look-up and the character rules that drive the floor display.
// Needs the script engine and the simulation; deletes what it made.
#pragma once

#include <gtest/gtest.h>

#include "console/sim/simObject.h"
#include "krn_common/gameBuilding.h"

namespace test
{
class SegmentBuilding
{
public:
    /// Floors 0..4 span the world box's footprint at its bottom.
    explicit SegmentBuilding(const Box3F& worldBox)
    {
        mData = new GameBuildingData();
        EXPECT_TRUE(mData->addToSim());
        mData->mCollisionType = GameBuildingData::CollisionSegments;
        mBuilding = new GameBuilding();
        EXPECT_TRUE(mBuilding->setDataBlock(mData));
        EXPECT_TRUE(mBuilding->addToSim());
        reshape(worldBox);
    }
    /// Moves the building's box and its floors to another place.
    void reshape(const Box3F& worldBox)
    {
        for (std::int32_t floor = 0; floor < GameBuildingData::MaxCollisionFloors; ++floor)
            mData->mFloorSegments[floor] = {
                {worldBox.minExtents,
                 Point3F(worldBox.maxExtents.x, worldBox.maxExtents.y, worldBox.minExtents.z)}};
        mBuilding->setObjBox(worldBox);
    }
    ~SegmentBuilding()
    {
        if (GameBuilding* building = mBuilding.getPointer())
            building->deleteObject();
        if (SimObject* data = mData.getPointer())
            data->deleteObject();
    }
    SegmentBuilding(const SegmentBuilding&) = delete;
    SegmentBuilding& operator=(const SegmentBuilding&) = delete;

    GameBuilding* get() const { return mBuilding.getPointer(); }
    GameBuilding* operator->() const { return get(); }
    GameBuilding& operator*() const { return *get(); }

private:
    SimObjectPtr<GameBuildingData> mData;
    SimObjectPtr<GameBuilding> mBuilding;
};
} // namespace test
