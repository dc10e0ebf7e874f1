/*
 * Puts Direct3D 9 event and occlusion queries behind the engine's fence and occlusion query
 * interfaces. Each object owns at most one query, made by placeFence or begin, and a null mQuery
 * means nothing was issued. After releaseForReset the fence makes a new query in resurrect, the
 * occlusion query at its next begin.
 */
#include "gfx/D3D9/gfxD3D9QueryFence.h"

#include "gfx/D3D9/gfxD3D9Device.h"
#include "platform/platformAssert.h"

GFXD3D9QueryFence::GFXD3D9QueryFence(GFXD3D9Device* device) : GFXFence(device), mD3D9Device(device) {}

GFXD3D9QueryFence::~GFXD3D9QueryFence()
{
    if (mQuery)
        mQuery->Release();
}

bool GFXD3D9QueryFence::createQuery(const char* outOfMemoryMessage)
{
    IDirect3DDevice9* d3d = mD3D9Device ? mD3D9Device->getDevice() : nullptr;
    if (!d3d)
        return false;
    const HRESULT hr = d3d->CreateQuery(D3DQUERYTYPE_EVENT, &mQuery);
    QUENOR_ASSERT_FATAL(hr != E_OUTOFMEMORY, outOfMemoryMessage);
    if (FAILED(hr))
        mQuery = nullptr;
    return mQuery != nullptr;
}

void GFXD3D9QueryFence::placeFence()
{
    if (!mQuery && !createQuery("Out of memory"))
        return;
    mQuery->Issue(D3DISSUE_END);
}

GFXFence::FenceStatus GFXD3D9QueryFence::getFenceStatus() const
{
    if (!mQuery)
        return NotPlaced;
    // Polls without flushing; any result other than S_OK, errors included, reads as Pending.
    return mQuery->GetData(nullptr, 0, 0) == S_OK ? Passed : Pending;
}

void GFXD3D9QueryFence::waitForFence()
{
    if (!mQuery)
        return;
    HRESULT hr;
    // The flush pushes queued commands to the card; without it the end marker might never get
    // there and the loop would not finish.
    do
        hr = mQuery->GetData(nullptr, 0, D3DGETDATA_FLUSH);
    while (hr == S_FALSE);
    // With the query gone the status is NotPlaced, and the next placeFence makes a new one.
    if (hr == D3DERR_DEVICELOST)
    {
        mQuery->Release();
        mQuery = nullptr;
    }
}

void GFXD3D9QueryFence::releaseForReset()
{
    if (mQuery)
        mQuery->Release();
    mQuery = nullptr;
}

void GFXD3D9QueryFence::resurrect()
{
    if (!mQuery)
        createQuery("GFXD3D9QueryFence::resurrect - Out of memory");
}

GFXD3D9OcclusionQuery::GFXD3D9OcclusionQuery(GFXD3D9Device* device) : mD3D9Device(device) {}

GFXD3D9OcclusionQuery::~GFXD3D9OcclusionQuery()
{
    if (mQuery)
        mQuery->Release();
}

bool GFXD3D9OcclusionQuery::begin()
{
    // Reports success without a query; getStatus then answers NotOccluded, so callers go on
    // drawing.
    if (GFXDevice::smDisableOcclusionQuery)
        return true;
    if (!mQuery)
    {
        IDirect3DDevice9* d3d = mD3D9Device ? mD3D9Device->getDevice() : nullptr;
        if (!d3d)
            return false;
        const HRESULT hr = d3d->CreateQuery(D3DQUERYTYPE_OCCLUSION, &mQuery);
        QUENOR_ASSERT_FATAL(hr != E_OUTOFMEMORY, "GFXD3D9OcclusionQuery::begin - Out of memory");
        if (FAILED(hr))
        {
            mQuery = nullptr;
            return false;
        }
    }
    mQuery->Issue(D3DISSUE_BEGIN);
    return true;
}

void GFXD3D9OcclusionQuery::end()
{
    if (GFXDevice::smDisableOcclusionQuery || !mQuery)
        return;
    mQuery->Issue(D3DISSUE_END);
}

GFXOcclusionQuery::OcclusionQueryStatus GFXD3D9OcclusionQuery::getStatus(bool block, std::uint32_t* data)
{
    if (GFXDevice::smDisableOcclusionQuery)
        return NotOccluded;
    if (!mQuery)
        return Unset;

    DWORD pixels = 0;
    HRESULT hr;
    if (!block)
        hr = mQuery->GetData(&pixels, sizeof(pixels), 0);
    else
    {
        while ((hr = mQuery->GetData(&pixels, sizeof(pixels), D3DGETDATA_FLUSH)) == S_FALSE)
        {
            // The limit counts from the start of the frame, not of this wait: called 5 ms into a
            // frame, the loop gives up at the first S_FALSE.
            if (mD3D9Device && mD3D9Device->getFrameTimeMs() > MaxWaitMs)
            {
                // On this path data is left untouched.
                begin();
                end();
                return NotOccluded;
            }
        }
    }

    if (hr == S_OK)
    {
        if (data)
            *data = pixels;
        return pixels != 0 ? NotOccluded : Occluded;
    }
    return hr == S_FALSE ? Waiting : Error;
}

void GFXD3D9OcclusionQuery::releaseForReset()
{
    if (mQuery)
        mQuery->Release();
    mQuery = nullptr;
}
