/*
 * Turns a shader blob into a flat byte string and back. Writing appends the header, the GLSL text
 * and one record per constant in a set order; reading walks the same order with a bounds-checked
 * cursor and stops at the first value that does not fit. The two sides must therefore change
 * together, along with the version number that tells a reader which layout it holds. Reading fills
 * the object as it goes, so after a failure its fields may mix old and new values.
 */
#include "shim/d3dx9/d3dxShaderBlob.h"

#include <cstring>

namespace
{
constexpr char kBlobMagic[4] = {'Q', 'G', 'S', 'L'};
constexpr std::uint32_t kBlobVersion = 1;
// Nine numbers and an empty name: the least a constant record takes.
constexpr std::size_t kMinConstantRecord = 10 * 4;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Shifting, rather than copying memory, gives the same byte order on any host: 0x0102 goes out
    // as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putText(std::vector<std::uint8_t>& out, const std::string& text)
{
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A span and a cursor; every read checks what is left.
class BlobReader
{
public:
    BlobReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    std::size_t left() const { return mSize - mPos; }
    bool u32(std::uint32_t& v)
    {
        if (left() < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(mData[mPos + i]) << (8 * i);
        mPos += 4;
        return true;
    }
    bool text(std::string& out)
    {
        std::uint32_t n = 0;
        // The length is compared with what is left after its own four bytes were taken, so mPos
        // never passes mSize and left() cannot wrap.
        if (!u32(n) || n > left())
            return false;
        out.assign(reinterpret_cast<const char*>(mData + mPos), n);
        mPos += n;
        return true;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};
} // namespace

std::vector<std::uint8_t> D3DXShaderBlob::write() const
{
    std::vector<std::uint8_t> out(kBlobMagic, kBlobMagic + 4);
    putU32(out, kBlobVersion);
    putU32(out, pixelStage ? 1 : 0);
    putU32(out, major);
    putU32(out, minor);
    putU32(out, floatRegisters);
    putText(out, glsl);
    putU32(out, static_cast<std::uint32_t>(constants.size()));
    for (const D3DXShaderConstant& c : constants)
    {
        putText(out, c.name);
        for (std::uint32_t v : {static_cast<std::uint32_t>(c.registerSet), c.registerIndex, c.registerCount,
                                static_cast<std::uint32_t>(c.parameterClass),
                                static_cast<std::uint32_t>(c.type), c.rows, c.columns, c.elements, c.bytes})
            putU32(out, v);
    }
    return out;
}

bool D3DXShaderBlob::read(const std::uint8_t* data, std::size_t size, std::string& error)
{
    // The size test stands before memcmp, so input shorter than the magic is not read past its
    // end.
    if (!data || size < 4 || std::memcmp(data, kBlobMagic, 4) != 0)
    {
        error = isDirect3DBytecode(data, size) ? "Direct3D bytecode cannot run here" : "not a shader blob";
        return false;
    }
    BlobReader in(data + 4, size - 4);
    std::uint32_t version = 0, stage = 0, count = 0;
    if (!in.u32(version) || !in.u32(stage) || !in.u32(major) || !in.u32(minor) || !in.u32(floatRegisters) ||
        !in.text(glsl) || !in.u32(count))
    {
        error = "truncated";
        return false;
    }
    if (version != kBlobVersion || stage > 1)
    {
        error = "unknown version or stage";
        return false;
    }
    // The register file is one uniform array; Direct3D 9 has at most 256.
    if (floatRegisters > 256)
    {
        error = "register count out of range";
        return false;
    }
    // Tested before the reserve below, which keeps the allocation in proportion to the input: with
    // 400 bytes left, at most 400 / 40 = 10 records are believed.
    if (count > in.left() / kMinConstantRecord)
    {
        error = "count exceeds data";
        return false;
    }
    pixelStage = stage == 1;
    constants.clear();
    constants.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        D3DXShaderConstant c;
        std::uint32_t v[9];
        // Once one read fails, the short circuit skips the rest, so v may be partly unset and is
        // used only after the test of whole.
        bool whole = in.text(c.name);
        for (std::uint32_t& field : v)
            whole = whole && in.u32(field);
        if (!whole)
        {
            error = "truncated";
            return false;
        }
        // The kinds are checked as plain numbers before they are cast to enums; being unsigned,
        // they need only an upper bound.
        if (v[0] > D3DXRS_SAMPLER || v[3] > D3DXPC_STRUCT || v[4] > D3DXPT_SAMPLERCUBE)
        {
            error = "constant kind out of range";
            return false;
        }
        c.registerSet = static_cast<D3DXREGISTER_SET>(v[0]);
        c.registerIndex = v[1];
        c.registerCount = v[2];
        c.parameterClass = static_cast<D3DXPARAMETER_CLASS>(v[3]);
        c.type = static_cast<D3DXPARAMETER_TYPE>(v[4]);
        c.rows = v[5];
        c.columns = v[6];
        c.elements = v[7];
        c.bytes = v[8];
        constants.push_back(std::move(c));
    }
    return true;
}

bool isDirect3DBytecode(const std::uint8_t* data, std::size_t size)
{
    // The version token: minor, major, then 0xFFFE (vertex) or 0xFFFF (pixel).
    return data && size >= 4 && data[3] == 0xFF && (data[2] == 0xFE || data[2] == 0xFF);
}
