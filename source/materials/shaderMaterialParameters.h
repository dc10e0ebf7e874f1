// Parameters of materials drawn with shaders: one shader and one constant
// buffer per pass. A handle keeps the constant's device handle in every
// pass's shader; a block keeps every pass's buffer, so one set reaches each
// pass whose shader has the constant.
//
// Contract: main thread only. A handle and a block used together come from
// the same processed material; passes beyond the block's buffers and null
// handles set nothing.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "materials/materialParameters.h"
#include "math/mPlane.h"

class ShaderMaterialParameterHandle : public MaterialParameterHandle
{
public:
    /// Looks the name up in every shader, in pass order.
    ShaderMaterialParameterHandle(const String& name, const Vector<GFXShader*>& shaders);

    const String& getName() const override { return mName; }
    /// Always true: validity is judged per pass when a value is set.
    bool isValid() const override { return true; }
    /// -1 for a pass beyond the handle's passes.
    std::int32_t getSamplerRegister(std::uint32_t pass) const override;

    /// The pass handles, owned by the shaders; null entries for null shaders.
    const Vector<GFXShaderConstHandle*>& getPassHandles() const { return mPassHandles; }

private:
    Vector<GFXShaderConstHandle*> mPassHandles;
    String mName;
};

class ShaderMaterialParameters : public MaterialParameters
{
public:
    ShaderMaterialParameters() = default;
    ~ShaderMaterialParameters() override { releaseBuffers(); }

    /// Copies the descriptions and references each buffer, releasing the
    /// previous ones.
    void setBuffers(const Vector<GFXShaderConstDesc>& descs,
                    const Vector<StrongRef<GFXShaderConstBuffer>>& buffers);
    void releaseBuffers();
    /// The buffer of the pass, or null.
    GFXShaderConstBuffer* getBuffer(std::uint32_t pass) const
    {
        return pass < mBuffers.size() ? mBuffers[pass].getPointer() : nullptr;
    }
    std::uint32_t getBufferCount() const { return mBuffers.size(); }

    /// 0 without buffers, else what the first buffer's shader answers.
    std::uint32_t getAlignmentValue(std::uint32_t constType) const override;

    void set(MaterialParameterHandle* handle, const MatrixF* matrices, std::uint32_t count,
             std::uint32_t matrixType) override;
    void set(MaterialParameterHandle* handle, const MatrixF& matrix, std::uint32_t matrixType) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<Point4I>& values) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<Point3I>& values) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<Point2I>& values) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<std::int32_t>& values) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<Point4F>& values) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<Point3F>& values) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<Point2F>& values) override;
    void set(MaterialParameterHandle* handle, const AlignedArray<float>& values) override;
    void set(MaterialParameterHandle* handle, const Point4I& value) override;
    void set(MaterialParameterHandle* handle, const Point3I& value) override;
    void set(MaterialParameterHandle* handle, const Point2I& value) override;
    void set(MaterialParameterHandle* handle, std::int32_t value) override;
    void set(MaterialParameterHandle* handle, const ColorF& value) override;
    void set(MaterialParameterHandle* handle, const Point4F& value) override;
    void set(MaterialParameterHandle* handle, const Point3F& value) override;
    void set(MaterialParameterHandle* handle, const Point2F& value) override;
    void set(MaterialParameterHandle* handle, float value) override;
    /// Only callers that know the block's class reach this one.
    void set(MaterialParameterHandle* handle, const Plane3F& value);

private:
    /// Calls write(buffer, passHandle) for every pass whose handle is valid
    /// and that has a buffer.
    template <class Write>
    void forEachPass(MaterialParameterHandle* handle, const Write& write);

    Vector<StrongRef<GFXShaderConstBuffer>> mBuffers;
};
