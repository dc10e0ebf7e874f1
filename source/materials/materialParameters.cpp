// The instance's parameter wrappers.
#include "materials/materialParameters.h"

#include "materials/matInstance.h"
#include "materials/processedMaterial.h"

// Wraps a processed material's handles and parameter block so that code holding the wrappers can
// keep them while the material behind is replaced. Each wrapper stores only a pointer to its inner
// object, and the load methods swap it for one from the given material. Setters of the block pass
// through one template that swaps the wrapper handle for its inner one before calling the wrapped
// block. With a null material the inner pointers become null, so later sets do nothing and queries
// return defaults.
void MatInstanceParameterHandle::loadHandle(ProcessedMaterial* material)
{
    mInner = material ? material->getMaterialParameterHandle(mName) : nullptr;
}

// The recording instance is told first, so that it does not keep a pointer to a destroyed block. A
// block that was only wrapped stays alive.
MatInstParameters::~MatInstParameters()
{
    if (mInstance)
        mInstance->forgetParameters(this);
    if (mOwnParameters)
        delete mParameters;
}

// Nothing is copied from the old block: values set earlier have to be set again on the new one.
void MatInstParameters::loadParameters(ProcessedMaterial* material)
{
    if (mOwnParameters)
        delete mParameters;
    // Set even when the new block is null, since deleting a null pointer does nothing.
    mOwnParameters = true;
    mParameters = material ? material->allocMaterialParameters() : nullptr;
}

// The fallback names the base class explicitly, which bypasses virtual dispatch and yields a
// reference to this object's own list.
const Vector<GFXShaderConstDesc>& MatInstParameters::getShaderConstDesc() const
{
    return mParameters ? mParameters->getShaderConstDesc() : MaterialParameters::getShaderConstDesc();
}

std::uint32_t MatInstParameters::getAlignmentValue(std::uint32_t constType) const
{
    return mParameters ? mParameters->getAlignmentValue(constType) : 0;
}

// Args keep the exact type of the setter that calls, so the same overload is picked on the wrapped
// block: an int32_t 3 reaches the integer setter, not the float one.
template <class... Args>
void MatInstParameters::forward(MaterialParameterHandle* handle, const Args&... args)
{
    // Only the instance's own handles come here (the interface allows no
    // other kind); a foreign one sets nothing.
    auto* wrapper = dynamic_cast<MatInstanceParameterHandle*>(handle);
    if (!mParameters || !wrapper)
        return;
    mParameters->set(wrapper->getInner(), args...);
}

void MatInstParameters::set(MaterialParameterHandle* handle, const MatrixF* matrices, std::uint32_t count,
                            std::uint32_t matrixType)
{
    forward(handle, matrices, count, matrixType);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const MatrixF& matrix, std::uint32_t matrixType)
{
    forward(handle, matrix, matrixType);
}
// Only the view is passed on; the elements stay in the caller's memory.
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point4I>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point3I>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point2I>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<std::int32_t>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point4F>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point3F>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<Point2F>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const AlignedArray<float>& values)
{
    forward(handle, values);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const Point4I& value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const Point3I& value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const Point2I& value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, std::int32_t value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const ColorF& value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const Point4F& value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const Point3F& value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, const Point2F& value)
{
    forward(handle, value);
}
void MatInstParameters::set(MaterialParameterHandle* handle, float value)
{
    forward(handle, value);
}
