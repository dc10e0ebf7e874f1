// Shader constants on Direct3D 9: where a named constant lives in the vertex
// and pixel register files of a shader, and a CPU copy of the four register
// sets (vertex and pixel, float and integer) that uploads only the register
// ranges that changed, or nothing when the previous buffer sent the same.
//
// Contract: main thread only. Sets compare before copying; a value longer
// than its parameter is clipped to the parameter, never written past it.
// Direct3D results of the uploads are not examined.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "gfx/genericConstBuffer.h"
#include "gfx/gfxResource.h"
#include "gfx/gfxShader.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "shim/d3d9/d3d9.h"

class GFXD3D9Shader;

/// Matrices in the registers a shader expects: a 2-row matrix takes two
/// 16-byte registers of each source matrix, a 3-row one three, a 4-row one
/// all four.
class GFXD3D9ShaderBufferLayout : public GenericConstBufferLayout
{
public:
    bool setParameter(const ConstBufferParam& param, std::uint32_t constType, std::uint32_t size,
                      const void* data, std::uint8_t* basePointer) override;
    bool setMatrixParameter(const ConstBufferParam& param, std::uint32_t constType, std::uint32_t size,
                            const void* data, std::uint8_t* basePointer) override;
};

/// Where one named constant of a shader lives. Constant types above 10 are
/// samplers; their pixel offset holds the sampler register.
class GFXD3D9ShaderConstHandle : public GFXShaderConstHandle
{
public:
    static constexpr std::uint32_t FirstSamplerType = 11;

    const String& getName() const override { return inVertexStage ? vertexParam.name : pixelParam.name; }
    std::uint32_t getType() const override
    {
        return inVertexStage ? vertexParam.constType : pixelParam.constType;
    }
    std::uint32_t getArraySize() const override
    {
        return inVertexStage ? vertexParam.arraySize : pixelParam.arraySize;
    }
    bool isValid() const override { return valid; }
    std::int32_t getSamplerRegister() const override
    {
        return isSampler() ? static_cast<std::int32_t>(getSamplerIndex()) : -1;
    }
    /// The sampler register, or 0xFFFFFFFF for a constant that is no sampler.
    std::uint32_t getSamplerIndex() const;
    bool isSampler() const;
    /// Back to the state of a new handle.
    void clear();

    /// The shader that owns the handle; null until a build binds it.
    GFXD3D9Shader* shader = nullptr;
    bool valid = false;
    bool inVertexStage = false;
    ConstBufferParam vertexParam;
    bool inPixelStage = false;
    ConstBufferParam pixelParam;
    /// Part of the per-instance record: the pixel offset is its byte offset there.
    bool instancing = false;
};

/// Elements already padded to their register size by the caller.
struct PaddedArray
{
    std::uint32_t count = 0;
    std::uint32_t elementSize = 0;
    const void* elements = nullptr;
};

class GFXD3D9ShaderConstBuffer : public GFXShaderConstBuffer, public GFXResource
{
public:
    /// The layouts belong to the shader and must outlive the buffer (or the
    /// next rebuild).
    GFXD3D9ShaderConstBuffer(IDirect3DDevice9* device, GFXD3D9ShaderBufferLayout* vertexFloatLayout,
                             GFXD3D9ShaderBufferLayout* vertexIntLayout,
                             GFXD3D9ShaderBufferLayout* pixelFloatLayout,
                             GFXD3D9ShaderBufferLayout* pixelIntLayout);

    /// The values are lost with the device.
    void releaseForReset() override { mWasLost = true; }
    void resurrect() override {}
    /// "   GFXD3D9ShaderConstBuffer\n" and "      Constant name: %s" per
    /// vertex float constant.
    String describeResource() override;

    GFXShader* getShader() override;
    // The device-neutral setters: each hands a valid handle of this device
    // to the setter below.
    void set(GFXShaderConstHandle* handle, float value) override;
    void set(GFXShaderConstHandle* handle, const Point2F& value) override;
    void set(GFXShaderConstHandle* handle, const Point3F& value) override;
    void set(GFXShaderConstHandle* handle, const Point4F& value) override;
    void set(GFXShaderConstHandle* handle, const Plane3F& value) override;
    void set(GFXShaderConstHandle* handle, const ColorF& value) override;
    void set(GFXShaderConstHandle* handle, std::int32_t value) override;
    void setArray(GFXShaderConstHandle* handle, std::uint32_t count, std::uint32_t elementSize,
                  const void* data, std::uint32_t constType) override;
    void set(GFXShaderConstHandle* handle, const MatrixF& matrix, std::uint32_t matrixType) override;
    void set(GFXShaderConstHandle* handle, const MatrixF* matrices, std::uint32_t count,
             std::uint32_t matrixType) override;

    void set(const GFXD3D9ShaderConstHandle& handle, float value);
    void set(const GFXD3D9ShaderConstHandle& handle, const Point2F& value);
    void set(const GFXD3D9ShaderConstHandle& handle, const Point3F& value);
    void set(const GFXD3D9ShaderConstHandle& handle, const Point4F& value);
    void set(const GFXD3D9ShaderConstHandle& handle, const Plane3F& value);
    void set(const GFXD3D9ShaderConstHandle& handle, const ColorF& value);
    /// Does nothing on a sampler handle: samplers are bound, not set.
    void set(const GFXD3D9ShaderConstHandle& handle, std::int32_t value);
    void set(const GFXD3D9ShaderConstHandle& handle, const Point2I& value);
    void set(const GFXD3D9ShaderConstHandle& handle, const Point3I& value);
    void setInt4(const GFXD3D9ShaderConstHandle& handle, const std::int32_t (&value)[4]);
    /// type: the float or integer type of the elements (0 to 3, 7 to 10).
    void setArray(const GFXD3D9ShaderConstHandle& handle, const PaddedArray& array, std::uint32_t type);
    /// Transposed for the registers; the parameter's own type decides how
    /// many rows are stored.
    void set(const GFXD3D9ShaderConstHandle& handle, const MatrixF& matrix, std::uint32_t matrixType);
    void set(const GFXD3D9ShaderConstHandle& handle, const MatrixF* matrices, std::uint32_t count,
             std::uint32_t matrixType);

    /// Makes this the buffer on the device: uploads what previous (null for
    /// none) did not already send.
    void activate(GFXD3D9ShaderConstBuffer* previous);
    bool isDirty() const;
    /// After the shader's layouts were filled again: every register 0xFF and clean.
    void rebuild();

    bool isUploadPending() const { return mUploadPending; }
    /// The shader whose layouts the buffer follows.
    GFXD3D9Shader* shader = nullptr;

private:
    /// handle as one of this device's when it names a constant; else null.
    static const GFXD3D9ShaderConstHandle* validHandle(GFXShaderConstHandle* handle);
    template <class T>
    void forward(GFXShaderConstHandle* handle, const T& value)
    {
        if (const GFXD3D9ShaderConstHandle* d3d9 = validHandle(handle))
            set(*d3d9, value);
    }
    void setValue(const GFXD3D9ShaderConstHandle& handle, std::uint32_t constType, std::uint32_t size,
                  const void* data, bool integer);
    void makeBuffers();

    IDirect3DDevice9* mDevice;
    GFXD3D9ShaderBufferLayout* mVertexFloatLayout;
    GFXD3D9ShaderBufferLayout* mVertexIntLayout;
    GFXD3D9ShaderBufferLayout* mPixelFloatLayout;
    GFXD3D9ShaderBufferLayout* mPixelIntLayout;
    std::unique_ptr<GenericConstBuffer> mVertexFloat;
    std::unique_ptr<GenericConstBuffer> mPixelFloat;
    std::unique_ptr<GenericConstBuffer> mVertexInt;
    std::unique_ptr<GenericConstBuffer> mPixelInt;
    bool mUploadPending = true;
    /// The transposed matrices of the array set, reused between calls.
    std::vector<MatrixF> mScratchMatrices;
};
