/*
 * Checks which registers a shader constant buffer sends when it is activated. set and setArray
 * write to the buffer's own copy of the registers and make it dirty only if bytes change; activate
 * then decides what to upload by the previous buffer it is given. Null sends everything, the
 * buffer itself sends the span that changed, and another buffer leads to a comparison if it is
 * clean or a full upload if it is dirty. The tests activate once where needed to reach a clean
 * start and then clear the recording.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/D3D9/gfxD3D9ShaderConstBuffer.h"
#include "shim/d3d9/d3d9RecordingDevice.h"

namespace
{
/// A vertex float file of 8 registers with float4 constants at registers 2
/// and 5, a 3-row matrix at register 4 (offset 64) and a sampler on s3.
struct ConstBufferFixture
{
    // Offsets and sizes are in bytes, 16 to a register: 32 is register 2 and 80 is register 5. The
    // parameter "end" has no handle; it stretches the file to 128 bytes, 8 registers. The matrix
    // covers registers 4 to 6 and so overlaps b, which means that setting both would overwrite one
    // with the other.
    ConstBufferFixture()
    {
        vertexFloat.addParameter("a", GenericConstBufferLayout::Float4, 32, 16, 1, 16);
        vertexFloat.addParameter("b", GenericConstBufferLayout::Float4, 80, 16, 1, 16);
        vertexFloat.addParameter("m", GenericConstBufferLayout::Float3x3, 64, 48, 1, 48);
        vertexFloat.addParameter("end", GenericConstBufferLayout::Float4, 112, 16, 1, 16);
        vertexFloat.getParameter(0, a.vertexParam);
        vertexFloat.getParameter(1, b.vertexParam);
        vertexFloat.getParameter(2, m.vertexParam);
        for (GFXD3D9ShaderConstHandle* handle : {&a, &b, &m})
            handle->valid = handle->inVertexStage = true;
        sampler.valid = sampler.inPixelStage = true;
        sampler.pixelParam.constType = 12;
        // For a sampler the offset is the sampler's number, not a byte position.
        sampler.pixelParam.offset = 3;
    }

    // The buffers receive the addresses of these members, so a test declares the fixture first and
    // it is destroyed last.
    D3D9RecordingDevice api;
    GFXD3D9ShaderBufferLayout vertexFloat, vertexInt, pixelFloat, pixelInt;
    GFXD3D9ShaderConstHandle a, b, m, sampler;
};
} // namespace

TEST(GFXD3D9ShaderConstBuffer, OnlyChangedRegistersAreUploaded)
{
    ConstBufferFixture fixture;
    GFXD3D9ShaderConstBuffer buffer(&fixture.api, &fixture.vertexFloat, &fixture.vertexInt,
                                    &fixture.pixelFloat, &fixture.pixelInt);
    buffer.activate(nullptr); // everything once
    EXPECT_EQ(fixture.api.argsOf("SetVertexShaderConstantF").size(), 1u);
    EXPECT_FALSE(buffer.isDirty());

    fixture.api.clearCalls();
    buffer.set(fixture.a, Point4F{1, 2, 3, 4});
    buffer.set(fixture.b, Point4F{5, 6, 7, 8});
    // Passing the buffer itself as the previous one means its earlier values are still on the
    // device, so only changes go out. They go as one span, which includes the untouched registers
    // 3 and 4.
    buffer.activate(&buffer);
    const auto uploads = fixture.api.argsOf("SetVertexShaderConstantF");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][0], 2u); // first register
    EXPECT_EQ(uploads[0][1], 4u); // registers 2 to 5
    // Four floats per register: index 23 is the last component of register 5.
    EXPECT_EQ(fixture.api.vertexConstants()[5 * 4 + 3], 8.0f);

    // The same value again changes nothing.
    fixture.api.clearCalls();
    buffer.set(fixture.a, Point4F{1, 2, 3, 4});
    EXPECT_FALSE(buffer.isDirty());
    buffer.activate(&buffer);
    EXPECT_TRUE(fixture.api.calls().empty());
}

TEST(GFXD3D9ShaderConstBuffer, ActivationAgainstThePreviousBuffer)
{
    ConstBufferFixture fixture;
    GFXD3D9ShaderConstBuffer first(&fixture.api, &fixture.vertexFloat, &fixture.vertexInt,
                                   &fixture.pixelFloat, &fixture.pixelInt);
    GFXD3D9ShaderConstBuffer second(&fixture.api, &fixture.vertexFloat, &fixture.vertexInt,
                                    &fixture.pixelFloat, &fixture.pixelInt);
    first.set(fixture.a, Point4F{1, 1, 1, 1});
    second.set(fixture.a, Point4F{1, 1, 1, 1});
    first.activate(nullptr);

    // Same bytes as the clean previous buffer: nothing to send.
    fixture.api.clearCalls();
    // The second buffer has never been activated, yet nothing is sent: what counts is the content
    // the device already holds.
    second.activate(&first);
    EXPECT_TRUE(fixture.api.calls().empty());

    // After a dirty previous buffer the whole register file goes.
    first.set(fixture.b, Point4F{2, 2, 2, 2});
    fixture.api.clearCalls();
    // The change to b in the first buffer was never uploaded, so its bytes no longer describe the
    // device and cannot serve for a comparison.
    second.activate(&first);
    const auto uploads = fixture.api.argsOf("SetVertexShaderConstantF");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][0], 0u);
    EXPECT_EQ(uploads[0][1], 8u);
}

TEST(GFXD3D9ShaderConstBuffer, MatricesKeepTheirRowsAndLongSetsAreClipped)
{
    ConstBufferFixture fixture;
    GFXD3D9ShaderConstBuffer buffer(&fixture.api, &fixture.vertexFloat, &fixture.vertexInt,
                                    &fixture.pixelFloat, &fixture.pixelInt);
    buffer.activate(nullptr);
    MatrixF matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = static_cast<float>(i);
    // The matrix is passed as 64 bytes, but the parameter has room for 48. The fourth row is
    // dropped and does not run into register 7.
    buffer.set(fixture.m, matrix, GenericConstBufferLayout::Float4x4);
    fixture.api.clearCalls();
    buffer.activate(&buffer);
    const auto uploads = fixture.api.argsOf("SetVertexShaderConstantF");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0][0], 4u);
    EXPECT_EQ(uploads[0][1], 3u); // 48 bytes: the first three rows of the transposed matrix
    // Row 0 of the transpose is column 0: 0, 4, 8, 12.
    EXPECT_EQ(fixture.api.vertexConstants()[4 * 4 + 1], 4.0f);
    // Row 2 of the transpose is 2, 6, 10, 14 and lands in register 6.
    EXPECT_EQ(fixture.api.vertexConstants()[6 * 4 + 3], 14.0f);

    // An array longer than its float4 parameter stops at the parameter.
    const float longArray[12] = {9, 9, 9, 9, 7, 7, 7, 7, 7, 7, 7, 7};
    fixture.api.clearCalls();
    // Three elements 16 bytes apart make 48 bytes for a parameter of 16: the nines fill register 2
    // and the sevens are dropped.
    buffer.setArray(fixture.a, PaddedArray{3, 16, longArray}, GenericConstBufferLayout::Float4);
    buffer.activate(&buffer);
    const auto clipped = fixture.api.argsOf("SetVertexShaderConstantF");
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0][0], 2u);
    EXPECT_EQ(clipped[0][1], 1u);
    // Register 3 belongs to no parameter: it keeps the 0xFF fill.
    EXPECT_EQ(D3D9RecordingDevice::bits(fixture.api.vertexConstants()[3 * 4]), 0xFFFFFFFFu);
}

TEST(GFXD3D9ShaderConstBuffer, SamplersAndInvalidHandles)
{
    ConstBufferFixture fixture;
    GFXD3D9ShaderConstBuffer buffer(&fixture.api, &fixture.vertexFloat, &fixture.vertexInt,
                                    &fixture.pixelFloat, &fixture.pixelInt);
    EXPECT_EQ(fixture.sampler.getSamplerIndex(), 3u);
    // A constant that is not a sampler answers with all bits set, which must not be used as an
    // index.
    EXPECT_EQ(fixture.a.getSamplerIndex(), 0xFFFFFFFFu);
    // A new buffer has to be activated once to become clean; otherwise isDirty could not show
    // whether the sets below changed anything.
    buffer.activate(nullptr);
    buffer.set(fixture.sampler, 5);
    EXPECT_FALSE(buffer.isDirty());

    // The copy still points at a real register, so the valid flag alone must stop the write.
    GFXD3D9ShaderConstHandle invalid = fixture.a;
    invalid.valid = false;
    buffer.set(invalid, Point4F{3, 3, 3, 3});
    EXPECT_FALSE(buffer.isDirty());

    // Instancing constants go to the instance record only.
    std::uint8_t record[32] = {};
    GFXD3D9ShaderConstHandle instanced;
    instanced.valid = instanced.inPixelStage = instanced.instancing = true;
    instanced.pixelParam.offset = 8;
    // The handle's offset counts from this pointer, so the float lands at bytes 8 to 11. The
    // caller supplies a record large enough for it.
    buffer.instancePtr = record;
    buffer.set(instanced, 2.5f);
    float read = 0;
    std::memcpy(&read, record + 8, sizeof(read));
    EXPECT_EQ(read, 2.5f);
    EXPECT_FALSE(buffer.isDirty());
}

// Arrays of two- and three-integer vectors, each element padded to its
// register, go to the integer registers whole.
TEST(GFXD3D9ShaderConstBuffer, IntegerVectorArraysFillTheirRegisters)
{
    struct Case
    {
        const char* name;
        std::uint32_t type;
        std::uint32_t components;
    };
    for (const Case& c :
         {Case{"int2", GenericConstBufferLayout::Int2, 2}, Case{"int3", GenericConstBufferLayout::Int3, 3}})
    {
        SCOPED_TRACE(c.name);
        ConstBufferFixture fixture;
        // Offset 16 with three elements of 16 bytes covers integer registers 1 to 3.
        fixture.vertexInt.addParameter(c.name, c.type, 16, 48, 3, 16);
        GFXD3D9ShaderConstHandle handle;
        fixture.vertexInt.getParameter(0, handle.vertexParam);
        handle.valid = handle.inVertexStage = true;
        GFXD3D9ShaderConstBuffer buffer(&fixture.api, &fixture.vertexFloat, &fixture.vertexInt,
                                        &fixture.pixelFloat, &fixture.pixelInt);
        buffer.activate(nullptr);

        // Unused components stay zero: element 1 is 11, 12, 0, 0 for Int2 and 11, 12, 13, 0 for
        // Int3.
        std::int32_t padded[12] = {};
        for (std::uint32_t element = 0; element < 3; ++element)
            for (std::uint32_t component = 0; component < c.components; ++component)
                padded[element * 4 + component] = std::int32_t(10 * element + component + 1);
        fixture.api.clearCalls();
        buffer.setArray(handle, PaddedArray{3, 16, padded}, c.type);
        buffer.activate(&buffer);
        const auto uploads = fixture.api.argsOf("SetVertexShaderConstantI");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0][0], 1u); // registers 1 to 3
        ASSERT_EQ(uploads[0][1], 3u);
        // The recording holds the first register and the count, followed by the 3 * 4 integers
        // themselves.
        ASSERT_EQ(uploads[0].size(), 2u + 12u);
        for (std::uint32_t word = 0; word < 12; ++word)
            EXPECT_EQ(uploads[0][2 + word], std::uint32_t(padded[word])) << word;
        // Integer constants have a register file of their own, so the float registers must not be
        // sent along.
        EXPECT_TRUE(fixture.api.argsOf("SetVertexShaderConstantF").empty());
    }
}
