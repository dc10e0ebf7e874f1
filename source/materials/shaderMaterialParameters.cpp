// Shader material handles and blocks: one set, every pass that has the
// constant.
#include "materials/shaderMaterialParameters.h"

// Spreads one parameter write over all the passes of a material. The handle resolves its constant
// name once, when built, and keeps one entry per shader, null entries included, so that an entry's
// index is its pass number; the block keeps its constant buffers under the same numbering. A set
// call goes through forEachPass, which pairs the two by index and writes where both sides exist
// and the constant is valid. Sets therefore have no effect until setBuffers has run, and the
// shaders given to the handle must be in the same order as the buffers. The shaders own the device
// handles, so they must outlive the handle.
ShaderMaterialParameterHandle::ShaderMaterialParameterHandle(const String& name,
                                                             const Vector<GFXShader*>& shaders)
    : mName(name)
{
    for (GFXShader* shader : shaders)
        mPassHandles.push_back(shader ? shader->getShaderConstHandle(name) : nullptr);
}

std::int32_t ShaderMaterialParameterHandle::getSamplerRegister(std::uint32_t pass) const
{
    // A null entry, left by a null shader, answers -1 just like a pass out of range.
    if (pass >= mPassHandles.size() || !mPassHandles[pass])
        return -1;
    return mPassHandles[pass]->getSamplerRegister();
}

void ShaderMaterialParameters::setBuffers(const Vector<GFXShaderConstDesc>& descs,
                                          const Vector<StrongRef<GFXShaderConstBuffer>>& buffers)
{
    mShaderConstDesc = descs;
    // The old buffers must go before the new ones are appended. Otherwise the new pass 0 would
    // land behind the old passes, and writes would keep going to the previous buffers.
    releaseBuffers();
    for (const StrongRef<GFXShaderConstBuffer>& buffer : buffers)
        mBuffers.push_back(buffer);
}

void ShaderMaterialParameters::releaseBuffers()
{
    // Drops only this block's references; the constant descriptions stay. From here on getBuffer
    // answers null for each pass.
    mBuffers.clear();
}

std::uint32_t ShaderMaterialParameters::getAlignmentValue(std::uint32_t constType) const
{
    // Pass 0 speaks for the whole block: later passes are not asked, even when the first buffer is
    // null.
    if (mBuffers.empty() || mBuffers[0].isNull())
        return 0;
    GFXShader* shader = mBuffers[0]->getShader();
    return shader ? shader->getAlignmentValue(constType) : 0;
}

template <class Write>
void ShaderMaterialParameters::forEachPass(MaterialParameterHandle* handle, const Write& write)
{
    // The cast turns away both a null handle and a handle of another class, which is why the
    // overloads without a check of their own can pass anything on.
    auto* shaderHandle = dynamic_cast<ShaderMaterialParameterHandle*>(handle);
    if (!shaderHandle)
        return;
    const Vector<GFXShaderConstHandle*>& passHandles = shaderHandle->getPassHandles();
    // The loop follows the handle's passes, not the block's. With three pass handles and two
    // buffers, passes 0 and 1 are written and pass 2 is skipped.
    for (std::uint32_t pass = 0; pass < passHandles.size(); ++pass)
    {
        GFXShaderConstHandle* passHandle = passHandles[pass];
        // A pass beyond the buffers belongs to another block's material.
        GFXShaderConstBuffer* buffer = getBuffer(pass);
        if (passHandle && buffer && passHandle->isValid())
            write(buffer, passHandle);
    }
}

namespace
{
// A null or empty array writes nothing, so the constant keeps what the buffer held before. The
// element size travels along with the data, and the type must match T.
template <class T>
void setArrayOf(GFXShaderConstBuffer* buffer, GFXShaderConstHandle* handle, const AlignedArray<T>& values,
                std::uint32_t type)
{
    if (values.data && values.count)
        buffer->setArray(handle, values.count, values.elementSize, values.data, type);
}
} // namespace

// The matrix pointer is passed on unchecked, unlike the arrays below, so the caller must supply
// count readable matrices. The same ones go to each pass.
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const MatrixF* matrices,
                                   std::uint32_t count, std::uint32_t matrixType)
{
    if (!handle || !handle->isValid())
        return;
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { b->set(h, matrices, count, matrixType); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const MatrixF& matrix,
                                   std::uint32_t matrixType)
{
    if (!handle || !handle->isValid())
        return;
    forEachPass(handle,
                [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, matrix, matrixType); });
}
// The array overloads differ only in the constant type they name, which must agree with the
// element type: Point4I goes with GFXSCT_Int4, Point3F with GFXSCT_Float3. A new overload needs
// its own pair.
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point4I>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Int4); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point3I>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Int3); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point2I>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Int2); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<std::int32_t>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Int); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point4F>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Float4); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point3F>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Float3); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point2F>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Float2); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const AlignedArray<float>& values)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h)
                { setArrayOf(b, h, values, GFXSCT_Float); });
}
// A single integer point is sent as an array of one, so it takes the typed path above with
// GFXSCT_Int4. The array merely points at value, which is enough because the writes finish before
// this call returns.
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const Point4I& value)
{
    set(handle, AlignedArray<Point4I>(1, sizeof(Point4I), &value));
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const Point3I& value)
{
    set(handle, AlignedArray<Point3I>(1, sizeof(Point3I), &value));
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const Point2I& value)
{
    set(handle, AlignedArray<Point2I>(1, sizeof(Point2I), &value));
}
// Scalars, colors, float points and planes go straight to the buffer, whose own overload is picked
// by the type of value.
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, std::int32_t value)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, value); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const ColorF& value)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, value); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const Point4F& value)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, value); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const Point3F& value)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, value); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const Point2F& value)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, value); });
}
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, float value)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, value); });
}
// Not an override: a call through the MaterialParameters base does not reach it.
void ShaderMaterialParameters::set(MaterialParameterHandle* handle, const Plane3F& value)
{
    forEachPass(handle, [&](GFXShaderConstBuffer* b, GFXShaderConstHandle* h) { b->set(h, value); });
}
