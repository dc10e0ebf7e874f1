// A fixed table keeps failure reports readable without the platform's error
// library.
#include "shim/d3d9/dxerr.h"

#include <cstdio>

namespace
{
// Both lookups scan one constant table and differ only on a miss: the name lookup formats the
// number into a buffer, while the description lookup returns a fixed sentence. Text found in the
// table is a string literal, so it stays valid for the whole run.
struct DXErrorEntry
{
    HRESULT code;
    const char* name;
    const char* description;
};

// Codes match by exact value, so a success code other than those listed counts as unknown.
constexpr DXErrorEntry kDXErrors[] = {
    {S_OK, "S_OK", "The call succeeded."},
    {S_FALSE, "S_FALSE", "The call succeeded with a false result."},
    {E_NOTIMPL, "E_NOTIMPL", "The function is not implemented."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Ran out of memory."},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed to the returning function."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Out of video memory."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The device is still drawing to the surface."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "There is more data available than the buffer can hold."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET",
     "The device has been lost but can be reset at this time."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "The driver rejected the call."},
};

// Null means the code has no row; both callers test for it.
const DXErrorEntry* findDXError(HRESULT hr)
{
    for (const DXErrorEntry& entry : kDXErrors)
        if (entry.code == hr)
            return &entry;
    return nullptr;
}
} // namespace

const char* DXGetErrorStringA(HRESULT hr)
{
    if (const DXErrorEntry* entry = findDXError(hr))
        return entry->name;
    // Outlives the call and is separate for each thread; "0x", eight digits and the terminator
    // take 11 of the 16 bytes.
    thread_local char sUnknown[16];
    // %X needs an unsigned argument, and failure codes are negative: -1 prints as 0xFFFFFFFF.
    std::snprintf(sUnknown, sizeof(sUnknown), "0x%08X", static_cast<unsigned>(hr));
    return sUnknown;
}

const char* DXGetErrorDescriptionA(HRESULT hr)
{
    if (const DXErrorEntry* entry = findDXError(hr))
        return entry->description;
    // Omits the number, so only DXGetErrorStringA tells unknown codes apart.
    return "Unknown error.";
}
