// D3DX buffers, and the registry of live ones that lets a reader given only a
// pointer (as Direct3D's shader calls are) bound its read by the buffer.
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "shim/d3dx9/d3dx9.h"

namespace
{
class D3DXBufferRegistry
{
public:
    static D3DXBufferRegistry& get()
    {
        static D3DXBufferRegistry registry;
        return registry;
    }
    void add(const std::uint8_t* start, std::size_t size)
    {
        std::lock_guard lock(mMutex);
        mLive[start] = size;
    }
    void remove(const std::uint8_t* start)
    {
        std::lock_guard lock(mMutex);
        mLive.erase(start);
    }
    std::size_t bytesAfter(const std::uint8_t* p)
    {
        std::lock_guard lock(mMutex);
        auto it = mLive.upper_bound(p);
        if (it == mLive.begin())
            return 0;
        --it;
        const std::uint8_t* start = it->first;
        if (p >= start + it->second)
            return 0;
        return static_cast<std::size_t>(start + it->second - p);
    }

private:
    std::mutex mMutex;
    std::map<const std::uint8_t*, std::size_t> mLive;
};

class D3DXMemoryBuffer final : public ID3DXBuffer
{
public:
    D3DXMemoryBuffer(std::uint8_t* bytes, DWORD size) : mBytes(bytes), mSize(size)
    {
        D3DXBufferRegistry::get().add(mBytes, mSize);
    }
    ~D3DXMemoryBuffer() override
    {
        D3DXBufferRegistry::get().remove(mBytes);
        delete[] mBytes;
    }
    void* GetBufferPointer() override { return mBytes; }
    DWORD GetBufferSize() override { return mSize; }

private:
    std::uint8_t* mBytes;
    DWORD mSize;
};
} // namespace

HRESULT D3DXCreateBuffer(DWORD byteCount, ID3DXBuffer** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // One byte at least, so that every buffer has an address of its own.
    auto* bytes = new (std::nothrow) std::uint8_t[byteCount ? byteCount : 1]();
    if (!bytes)
        return E_OUTOFMEMORY;
    *buffer = new D3DXMemoryBuffer(bytes, byteCount);
    return S_OK;
}

std::size_t D3DX::bytesAfter(const void* p)
{
    return p ? D3DXBufferRegistry::get().bytesAfter(static_cast<const std::uint8_t*>(p)) : 0;
}
