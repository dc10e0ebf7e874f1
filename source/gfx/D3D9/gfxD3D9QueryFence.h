// A fence and an occlusion query on Direct3D 9 query objects. The query
// object is made on first use and dropped around a device reset.
//
// Contract: main thread only; the device outlives both. Out of memory while
// making a query is fatal; any other failure leaves the object without a
// query, which then reads as never issued.
#pragma once

#include <cstdint>

#include "gfx/gfxFence.h"
#include "gfx/gfxOcclusionQuery.h"
#include "shim/d3d9/d3d9.h"

class GFXD3D9Device;

class GFXD3D9QueryFence : public GFXFence
{
public:
    explicit GFXD3D9QueryFence(GFXD3D9Device* device);
    ~GFXD3D9QueryFence() override;

    void placeFence() override;
    /// NotPlaced without a query; Passed once the card got there, else Pending.
    FenceStatus getFenceStatus() const override;
    /// Waits for the card; a lost device drops the query.
    void waitForFence() override;
    void releaseForReset() override;
    void resurrect() override;
    String describeResource() override { return String(); }

private:
    /// Makes the event query; false when the card would not.
    bool createQuery(const char* outOfMemoryMessage);

    GFXD3D9Device* mD3D9Device;
    IDirect3DQuery9* mQuery = nullptr;
};

class GFXD3D9OcclusionQuery : public GFXOcclusionQuery
{
public:
    /// A waiting status gives up this far into the frame.
    static constexpr std::uint32_t MaxWaitMs = 4;

    explicit GFXD3D9OcclusionQuery(GFXD3D9Device* device);
    ~GFXD3D9OcclusionQuery() override;

    bool begin() override;
    void end() override;
    /// With block set, waits until the frame is MaxWaitMs old, then restarts
    /// the query and answers NotOccluded: a late answer costs a draw, never
    /// a stall.
    OcclusionQueryStatus getStatus(bool block, std::uint32_t* data = nullptr) override;
    void releaseForReset() override;
    void resurrect() override {}
    String describeResource() override { return String(); }

private:
    GFXD3D9Device* mD3D9Device;
    IDirect3DQuery9* mQuery = nullptr;
};
