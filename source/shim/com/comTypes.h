// The few Windows object-model types the sound layers speak: result codes,
// sized integers, GUIDs and the reference-counted interface base.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using HWND = void*;
using WCHAR = char16_t;

namespace Com
{
constexpr HRESULT Ok = 0;
constexpr HRESULT Fail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT NoInterface = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT InvalidArgument = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT ClassNotRegistered = static_cast<HRESULT>(0x80040154u);
} // namespace Com

struct GUID
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    friend bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
};

/// PCM format of a buffer or a voice.
struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
constexpr WORD WAVE_FORMAT_PCM = 1;

/// The reference count and identity every interface object carries.
class IUnknown
{
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    ULONG AddRef() { return ++mReferences; }
    ULONG Release()
    {
        const ULONG left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~IUnknown() = default;

private:
    std::atomic<ULONG> mReferences{1};
};
