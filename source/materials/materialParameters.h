// Material parameters: how code outside the material system sets shader
// constants of a material by name without knowing how it is drawn. A
// handle names one constant; a block takes typed values for handles. The
// processed materials supply the real handles and blocks; the material
// instance hands out wrappers that survive its rebuilds.
//
// Contract: main thread only. Every setter of the base block does nothing;
// setting through a handle no pass uses does nothing either.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"

class MatInstance;
class ProcessedMaterial;

/// A view of array elements: count, byte stride and the first element.
template <class T>
struct AlignedArray
{
    std::uint32_t count = 0;
    std::uint32_t elementSize = sizeof(T);
    const T* data = nullptr;

    AlignedArray() = default;
    AlignedArray(std::uint32_t elementCount, std::uint32_t stride, const T* first)
        : count(elementCount), elementSize(stride), data(first)
    {
    }
};

class MaterialParameterHandle
{
public:
    virtual ~MaterialParameterHandle() = default;
    /// The constant name with its leading '$'.
    virtual const String& getName() const = 0;
    /// Whether values can be set through the handle.
    virtual bool isValid() const = 0;
    /// The texture unit of the constant in that pass; -1 when none.
    virtual std::int32_t getSamplerRegister(std::uint32_t pass) const = 0;
};

class MaterialParameters
{
public:
    MaterialParameters() = default;
    MaterialParameters(const MaterialParameters&) = delete;
    MaterialParameters& operator=(const MaterialParameters&) = delete;
    virtual ~MaterialParameters() = default;

    virtual const Vector<GFXShaderConstDesc>& getShaderConstDesc() const { return mShaderConstDesc; }

    virtual void set(MaterialParameterHandle* handle, const MatrixF* matrices, std::uint32_t count,
                     std::uint32_t matrixType)
    {
    }
    virtual void set(MaterialParameterHandle* handle, const MatrixF& matrix, std::uint32_t matrixType) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<Point4I>& values) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<Point3I>& values) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<Point2I>& values) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<std::int32_t>& values) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<Point4F>& values) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<Point3F>& values) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<Point2F>& values) {}
    virtual void set(MaterialParameterHandle* handle, const AlignedArray<float>& values) {}
    virtual void set(MaterialParameterHandle* handle, const Point4I& value) {}
    virtual void set(MaterialParameterHandle* handle, const Point3I& value) {}
    virtual void set(MaterialParameterHandle* handle, const Point2I& value) {}
    virtual void set(MaterialParameterHandle* handle, std::int32_t value) {}
    virtual void set(MaterialParameterHandle* handle, const ColorF& value) {}
    virtual void set(MaterialParameterHandle* handle, const Point4F& value) {}
    virtual void set(MaterialParameterHandle* handle, const Point3F& value) {}
    virtual void set(MaterialParameterHandle* handle, const Point2F& value) {}
    virtual void set(MaterialParameterHandle* handle, float value) {}
    /// The byte alignment of arrays of the constant type; 0 here.
    virtual std::uint32_t getAlignmentValue(std::uint32_t constType) const { return 0; }

protected:
    Vector<GFXShaderConstDesc> mShaderConstDesc;
};

/// The instance's handle for a name: it forwards to the current processed
/// material's handle, which the instance reloads after every rebuild.
class MatInstanceParameterHandle : public MaterialParameterHandle
{
public:
    explicit MatInstanceParameterHandle(const String& name) : mName(name) {}

    const String& getName() const override { return mName; }
    bool isValid() const override { return mInner && mInner->isValid(); }
    std::int32_t getSamplerRegister(std::uint32_t pass) const override
    {
        return mInner ? mInner->getSamplerRegister(pass) : -1;
    }
    /// The processed material's handle for the name; none without one.
    void loadHandle(ProcessedMaterial* material);
    MaterialParameterHandle* getInner() const { return mInner; }

private:
    String mName;
    MaterialParameterHandle* mInner = nullptr;
};

/// The instance's block: it forwards every set to the processed material's
/// block it wraps, with the wrapped handle.
class MatInstParameters : public MaterialParameters
{
public:
    MatInstParameters() = default;
    /// Wraps a block it does not own.
    explicit MatInstParameters(MaterialParameters* wrapped) : mParameters(wrapped) {}
    ~MatInstParameters() override;

    /// Takes a new block of the processed material and owns it (the old
    /// owned one is deleted).
    void loadParameters(ProcessedMaterial* material);
    /// The instance that recorded this block, told when the block goes;
    /// the instance clears it when it goes first.
    void setOwnerInstance(MatInstance* instance) { mInstance = instance; }
    MaterialParameters* getParameters() const { return mParameters; }
    bool ownsParameters() const { return mOwnParameters; }

    const Vector<GFXShaderConstDesc>& getShaderConstDesc() const override;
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

private:
    template <class... Args>
    void forward(MaterialParameterHandle* handle, const Args&... args);

    MaterialParameters* mParameters = nullptr;
    bool mOwnParameters = false;
    MatInstance* mInstance = nullptr;
};
