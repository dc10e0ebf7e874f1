/*
 * Stores shader constant values on the CPU and sends the changed ones to the Direct3D 9 device.
 * Setters taking a base handle go through a typed handle to overloads that pack the value into
 * plain floats or integers and pass it to setValue, which writes to the instance record or to the
 * float or integer buffer of each stage using the constant. The layout class decides how many
 * bytes land where and reports whether they changed. Nothing reaches the device until activate,
 * which compares with the previously active buffer to skip values already there.
 */
#include "gfx/D3D9/gfxD3D9ShaderConstBuffer.h"

#include <algorithm>
#include <cstring>

#include "gfx/D3D9/gfxD3D9Shader.h"

namespace
{
// Size of one source matrix, sixteen 4-byte floats. Matrix sources are always stepped by this
// size, even for 2x2 and 3x3 parameters, so callers must supply full 4x4 matrices.
constexpr std::uint32_t MatrixBytes = 64;

/// Compares and copies count bytes; true when they differed.
bool copyIfChanged(std::uint8_t* target, const void* source, std::uint32_t count)
{
    // The comparison is bytewise, so 0.0 and -0.0 count as different while a NaN with the same
    // bits counts as unchanged.
    if (std::memcmp(target, source, count) == 0)
        return false;
    std::memcpy(target, source, count);
    return true;
}
} // namespace

// Returns true only when stored bytes changed. The parameter's own type, not the constType passed
// in, selects the matrix path. A value shorter than its parameter leaves the tail alone: 12 bytes
// set on a 16-byte parameter keep the last 4 as they were.
bool GFXD3D9ShaderBufferLayout::setParameter(const ConstBufferParam& param, std::uint32_t constType,
                                             std::uint32_t size, const void* data, std::uint8_t* basePointer)
{
    if (param.constType == Float2x2 || param.constType == Float3x3 || param.constType == Float4x4)
        return setMatrixParameter(param, constType, size, data, basePointer);
    // Longer values (an array longer than its parameter, a matrix on a
    // vector) keep to the parameter's own bytes.
    return copyIfChanged(basePointer + param.offset, data, std::min(size, param.size));
}

bool GFXD3D9ShaderBufferLayout::setMatrixParameter(const ConstBufferParam& param, std::uint32_t,
                                                   std::uint32_t size, const void* data,
                                                   std::uint8_t* basePointer)
{
    if (param.constType == Float4x4)
        return copyIfChanged(basePointer + param.offset, data, std::min(size, param.size));

    // Each source matrix gives its first rows: two registers for a 2-row
    // matrix, three for a 3-row one; elements past the parameter are left out.
    const std::uint32_t stride = param.constType == Float2x2 ? 32 : 48;
    const auto* source = static_cast<const std::uint8_t*>(data);
    bool changed = false;
    // Both limits must hold, so a partial source matrix or a partial target element is never
    // copied. With four matrices (256 bytes) for a Float3x3 parameter of 144 bytes, elements 0 to
    // 2 go from source offsets 0, 64 and 128 to target offsets 0, 48 and 96; element 3 would need
    // 192 bytes and ends the loop.
    for (std::uint32_t element = 0;
         (element + 1) * MatrixBytes <= size && (element + 1) * stride <= param.size; ++element)
        changed |= copyIfChanged(basePointer + param.offset + element * stride,
                                 source + element * MatrixBytes, stride);
    return changed;
}

// Relies on sampler types being numbered from FirstSamplerType upward. A handle that is not valid
// is not a sampler, whatever its parameters still hold.
bool GFXD3D9ShaderConstHandle::isSampler() const
{
    return valid && ((inPixelStage && pixelParam.constType >= FirstSamplerType) ||
                     (inVertexStage && vertexParam.constType >= FirstSamplerType));
}

// For samplers the offset field holds a register number instead of a byte offset. The all-ones
// result means "not a sampler" and must be checked before it is used as an index.
std::uint32_t GFXD3D9ShaderConstHandle::getSamplerIndex() const
{
    return isSampler() ? pixelParam.offset : 0xFFFFFFFFu;
}

// Assigns a default handle over this one in place, so the object keeps its address and pointers
// already given out still point to it.
void GFXD3D9ShaderConstHandle::clear()
{
    *this = GFXD3D9ShaderConstHandle();
}

const GFXD3D9ShaderConstHandle* GFXD3D9ShaderConstBuffer::validHandle(GFXShaderConstHandle* handle)
{
    // The cast gives null both for a null handle and for one of another class. Callers treat null
    // as nothing to set, so those cases and handles that are not valid are ignored quietly.
    auto* d3d9 = dynamic_cast<GFXD3D9ShaderConstHandle*>(handle);
    return d3d9 && d3d9->valid ? d3d9 : nullptr;
}

GFXShader* GFXD3D9ShaderConstBuffer::getShader()
{
    return shader;
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, float value)
{
    forward(handle, value);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, const Point2F& value)
{
    forward(handle, value);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, const Point3F& value)
{
    forward(handle, value);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, const Point4F& value)
{
    forward(handle, value);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, const Plane3F& value)
{
    forward(handle, value);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, const ColorF& value)
{
    forward(handle, value);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, std::int32_t value)
{
    forward(handle, value);
}

void GFXD3D9ShaderConstBuffer::setArray(GFXShaderConstHandle* handle, std::uint32_t count,
                                        std::uint32_t elementSize, const void* data, std::uint32_t constType)
{
    if (const GFXD3D9ShaderConstHandle* d3d9 = validHandle(handle))
        setArray(*d3d9, PaddedArray{count, elementSize, data}, constType);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, const MatrixF& matrix,
                                   std::uint32_t matrixType)
{
    if (const GFXD3D9ShaderConstHandle* d3d9 = validHandle(handle))
        set(*d3d9, matrix, matrixType);
}

void GFXD3D9ShaderConstBuffer::set(GFXShaderConstHandle* handle, const MatrixF* matrices, std::uint32_t count,
                                   std::uint32_t matrixType)
{
    if (const GFXD3D9ShaderConstHandle* d3d9 = validHandle(handle))
        set(*d3d9, matrices, count, matrixType);
}

// GFXD3D9Shader holds its layouts in unique_ptrs, so layouts taken from it must stay alive while
// this buffer works with them.
GFXD3D9ShaderConstBuffer::GFXD3D9ShaderConstBuffer(IDirect3DDevice9* device,
                                                   GFXD3D9ShaderBufferLayout* vertexFloatLayout,
                                                   GFXD3D9ShaderBufferLayout* vertexIntLayout,
                                                   GFXD3D9ShaderBufferLayout* pixelFloatLayout,
                                                   GFXD3D9ShaderBufferLayout* pixelIntLayout)
    : mDevice(device), mVertexFloatLayout(vertexFloatLayout), mVertexIntLayout(vertexIntLayout),
      mPixelFloatLayout(pixelFloatLayout), mPixelIntLayout(pixelIntLayout)
{
    makeBuffers();
}

// Replaces all four buffers with new ones over the current layout pointers. Values set earlier go
// away with the old buffers and have to be set again.
void GFXD3D9ShaderConstBuffer::makeBuffers()
{
    mVertexFloat = std::make_unique<GenericConstBuffer>(mVertexFloatLayout);
    mPixelFloat = std::make_unique<GenericConstBuffer>(mPixelFloatLayout);
    mVertexInt = std::make_unique<GenericConstBuffer>(mVertexIntLayout);
    mPixelInt = std::make_unique<GenericConstBuffer>(mPixelIntLayout);
}

String GFXD3D9ShaderConstBuffer::describeResource()
{
    String text("   GFXD3D9ShaderConstBuffer\n");
    if (!mVertexFloatLayout)
        return text;
    ConstBufferParam param;
    for (std::uint32_t index = 0; mVertexFloatLayout->getParameter(index, param); ++index)
        text += String::format("      Constant name: %s", param.name.c_str());
    return text;
}

// Common end of the typed setters. The integer flag picks the register set, since Direct3D 9 keeps
// float and integer constants in separate registers.
void GFXD3D9ShaderConstBuffer::setValue(const GFXD3D9ShaderConstHandle& handle, std::uint32_t constType,
                                        std::uint32_t size, const void* data, bool integer)
{
    if (!handle.valid)
        return;
    if (handle.instancing)
    {
        // Instance values bypass the constant buffers and are written straight into the record, so
        // they never make this buffer dirty. With no record attached the value is dropped.
        if (instancePtr)
            std::memcpy(instancePtr + handle.pixelParam.offset, data, size);
        return;
    }
    // A constant used by both stages is written twice, because each stage has its own parameter
    // with its own offset and size.
    if (handle.inVertexStage)
        (integer ? mVertexInt : mVertexFloat)->set(handle.vertexParam, constType, size, data);
    if (handle.inPixelStage)
        (integer ? mPixelInt : mPixelFloat)->set(handle.pixelParam, constType, size, data);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, float value)
{
    setValue(handle, GenericConstBufferLayout::Float, sizeof(value), &value, false);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const Point2F& value)
{
    const float data[2] = {value.x, value.y};
    setValue(handle, GenericConstBufferLayout::Float2, sizeof(data), data, false);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const Point3F& value)
{
    const float data[3] = {value.x, value.y, value.z};
    setValue(handle, GenericConstBufferLayout::Float3, sizeof(data), data, false);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const Point4F& value)
{
    const float data[4] = {value.x, value.y, value.z, value.w};
    setValue(handle, GenericConstBufferLayout::Float4, sizeof(data), data, false);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const Plane3F& value)
{
    const float data[4] = {value.x, value.y, value.z, value.d};
    setValue(handle, GenericConstBufferLayout::Float4, sizeof(data), data, false);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const ColorF& value)
{
    const float data[4] = {value.red, value.green, value.blue, value.alpha};
    setValue(handle, GenericConstBufferLayout::Float4, sizeof(data), data, false);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, std::int32_t value)
{
    // A sampler's offset is a register number; treating it as a byte offset would overwrite
    // unrelated integer constants.
    if (handle.isSampler())
        return;
    setValue(handle, GenericConstBufferLayout::Int, sizeof(value), &value, true);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const Point2I& value)
{
    const std::int32_t data[2] = {value.x, value.y};
    setValue(handle, GenericConstBufferLayout::Int2, sizeof(data), data, true);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const Point3I& value)
{
    const std::int32_t data[3] = {value.x, value.y, value.z};
    setValue(handle, GenericConstBufferLayout::Int3, sizeof(data), data, true);
}

void GFXD3D9ShaderConstBuffer::setInt4(const GFXD3D9ShaderConstHandle& handle, const std::int32_t (&value)[4])
{
    setValue(handle, GenericConstBufferLayout::Int4, sizeof(value), value, true);
}

void GFXD3D9ShaderConstBuffer::setArray(const GFXD3D9ShaderConstHandle& handle, const PaddedArray& array,
                                        std::uint32_t type)
{
    // An instancing constant is one value in the instance record, never an
    // array: nothing sensible could be written there.
    if (!handle.valid || handle.instancing || !array.elements)
        return;
    // Multiplying in 64 bits prevents wrap-around: 0x10000000 elements of 16 bytes make
    // 0x100000000, which is held at 0xFFFFFFFF, where a 32-bit product would be 0.
    const std::uint64_t bytes = static_cast<std::uint64_t>(array.count) * array.elementSize;
    const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
    // Depends on the integer types being numbered from Int upward; a float type placed after Int
    // would go to the integer registers.
    setValue(handle, type, size, array.elements, type >= GenericConstBufferLayout::Int);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const MatrixF& matrix,
                                   std::uint32_t matrixType)
{
    if (!handle.valid)
        return;
    if (handle.instancing)
    {
        // The record receives the matrix as stored, without the transpose used for registers, and
        // only as a full Float4x4; other matrix types are ignored.
        if (matrixType == GenericConstBufferLayout::Float4x4 && instancePtr)
            std::memcpy(instancePtr + handle.pixelParam.offset, matrix.m, MatrixBytes);
        return;
    }
    // Transposing first matters for the smaller types too: the layout keeps only the leading rows
    // of what it gets, which are the leading columns of the caller's matrix.
    MatrixF transposed;
    matrix.transposeTo(transposed);
    setValue(handle, matrixType, MatrixBytes, transposed.m, false);
}

void GFXD3D9ShaderConstBuffer::set(const GFXD3D9ShaderConstHandle& handle, const MatrixF* matrices,
                                   std::uint32_t count, std::uint32_t matrixType)
{
    if (!handle.valid || handle.instancing || !matrices || count == 0)
        return;
    // The scratch array only grows and is reused by later calls, which avoids an allocation per
    // call. Its contents matter only until setValue returns, and entries past count may be left
    // from an earlier call.
    if (mScratchMatrices.size() < count)
        mScratchMatrices.resize(count);
    for (std::uint32_t index = 0; index < count; ++index)
        matrices[index].transposeTo(mScratchMatrices[index]);
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * MatrixBytes;
    setValue(handle, matrixType, static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu)),
             mScratchMatrices.data(), false);
}

// True while any of the four buffers has values not yet sent. When another buffer takes over,
// activate uses this to judge whether the device matches this one.
bool GFXD3D9ShaderConstBuffer::isDirty() const
{
    return mVertexFloat->isDirty() || mPixelFloat->isDirty() || mVertexInt->isDirty() || mPixelInt->isDirty();
}

// Pass the buffer that was active last, or null when the device's contents are unknown. Passing
// this buffer itself skips the comparison and sends just its own dirty ranges.
void GFXD3D9ShaderConstBuffer::activate(GFXD3D9ShaderConstBuffer* previous)
{
    GenericConstBuffer* mine[4] = {mVertexFloat.get(), mPixelFloat.get(), mVertexInt.get(), mPixelInt.get()};
    if (previous != this)
    {
        // If the previous buffer still has unsent values, its bytes don't describe the device, so
        // comparing with them could skip a needed upload. Everything is marked dirty instead.
        if (!previous || previous->isDirty())
        {
            for (GenericConstBuffer* buffer : mine)
                buffer->setDirty(true);
        }
        else
        {
            // The previous buffer's values are all on the device.
            GenericConstBuffer* theirs[4] = {previous->mVertexFloat.get(), previous->mPixelFloat.get(),
                                             previous->mVertexInt.get(), previous->mPixelInt.get()};
            // Both arrays must list the buffers in the same order, as they are compared by index.
            // Equal bytes clear the dirty mark even for values just set here, because the device
            // already holds them.
            for (int set = 0; set < 4; ++set)
                mine[set]->setDirty(!mine[set]->isEqual(*theirs[set]));
        }
    }

    if (mDevice)
    {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        // Ranges come in bytes while the device counts registers of 16 bytes: start 32 and length
        // 48 become register 2 and a count of 3.
        if (const std::uint8_t* bytes = mVertexFloat->takeDirty(start, length))
            mDevice->SetVertexShaderConstantF(start / 16, reinterpret_cast<const float*>(bytes), length / 16);
        if (const std::uint8_t* bytes = mPixelFloat->takeDirty(start, length))
            mDevice->SetPixelShaderConstantF(start / 16, reinterpret_cast<const float*>(bytes), length / 16);
        if (const std::uint8_t* bytes = mVertexInt->takeDirty(start, length))
            mDevice->SetVertexShaderConstantI(start / 16, reinterpret_cast<const INT*>(bytes), length / 16);
        if (const std::uint8_t* bytes = mPixelInt->takeDirty(start, length))
            mDevice->SetPixelShaderConstantI(start / 16, reinterpret_cast<const INT*>(bytes), length / 16);
    }
    mUploadPending = false;
}

// Uses the same layout objects, so they must already describe the new constants when this is
// called. The pending flag stays set until the next activate.
void GFXD3D9ShaderConstBuffer::rebuild()
{
    makeBuffers();
    mUploadPending = true;
}
