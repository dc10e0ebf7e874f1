// Triangle lists from every supported primitive kind: strips, fans and
// polygons are split into triangles that keep the first triangle's winding.
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "ts/collada/colladaUtils.h"

#include "console/console.h"

namespace
{
/// Offsets above this would overflow the signed stride times a vertex count;
/// no real document uses more than a handful of inputs per vertex.
constexpr domUint kColladaMaxInputOffset = 255;

/// Appends vertex v of run (stride indices each) to out.
void colladaCopyVertex(domListOfUInts& out, const domListOfUInts& run, std::size_t v, std::size_t stride)
{
    for (std::size_t k = 0; k < stride; ++k)
        out.append(run[v * stride + k]);
}

/// Fans count vertices of run from its first vertex, from vertex first on:
/// (v0, v(k+1), v(k+2)) for k in 0..count-3.
void colladaAppendFan(domListOfUInts& out, const domListOfUInts& run, std::size_t first, std::size_t count,
                      std::size_t stride)
{
    for (std::size_t k = 0; k + 2 < count; ++k)
    {
        colladaCopyVertex(out, run, first, stride);
        colladaCopyVertex(out, run, first + k + 1, stride);
        colladaCopyVertex(out, run, first + k + 2, stride);
    }
}

/// Alternates the winding of every other triangle so all keep the first's.
void colladaAppendStrip(domListOfUInts& out, const domListOfUInts& run, std::size_t count, std::size_t stride)
{
    for (std::size_t k = 0; k + 2 < count; ++k)
    {
        const bool odd = (k & 1) != 0;
        colladaCopyVertex(out, run, k, stride);
        colladaCopyVertex(out, run, odd ? k + 2 : k + 1, stride);
        colladaCopyVertex(out, run, odd ? k + 1 : k + 2, stride);
    }
}

/// The <p> runs of a strip, fan or polygon element: only those that exist,
/// and only up to its count attribute.
template <class T>
void colladaAppendRuns(domListOfUInts& out, const T* element, std::size_t stride, bool strip)
{
    if (stride == 0)
        return;
    const domP_Array& runs = element->getP_array();
    const std::size_t visited = std::size_t(std::min<domUint>(element->getCount(), runs.getCount()));
    for (std::size_t i = 0; i < visited; ++i)
    {
        if (!runs[i])
            continue;
        const domListOfUInts& run = runs[i]->getValue();
        const std::size_t vertices = run.getCount() / stride;
        if (strip)
            colladaAppendStrip(out, run, vertices, stride);
        else
            colladaAppendFan(out, run, 0, vertices, stride);
    }
}

// A console warning of its own, not a message of the COLLADA library.
void colladaWarnIgnored(const char* elementName, const char* reason)
{
    Con::warnLine("<%s> element found with %s. This primitive will be ignored.", elementName, reason);
}

template <class T>
void colladaBuildTriangles(domListOfUInts& out, const T* element, std::size_t stride);

template <>
void colladaBuildTriangles(domListOfUInts&, const domTriangles*, std::size_t)
{
    // Never reached: <triangles> hands out its own <p>.
}

template <>
void colladaBuildTriangles(domListOfUInts& out, const domTristrips* element, std::size_t stride)
{
    colladaAppendRuns(out, element, stride, true);
}

template <>
void colladaBuildTriangles(domListOfUInts& out, const domTrifans* element, std::size_t stride)
{
    colladaAppendRuns(out, element, stride, false);
}

template <>
void colladaBuildTriangles(domListOfUInts& out, const domPolygons* element, std::size_t stride)
{
    // Holes (<ph>) are not cut out.
    colladaAppendRuns(out, element, stride, false);
}

template <>
void colladaBuildTriangles(domListOfUInts& out, const domPolylist* element, std::size_t stride)
{
    // All polygons lie back to back in the one <p>; <vcount> says how many
    // vertices each takes. The counts must cover <p> exactly. They are summed
    // against its real length, so a claimed count never reads past it.
    const domListOfUInts* indices = element->getP() ? &element->getP()->getValue() : nullptr;
    const domListOfUInts* counts = element->getVcount() ? &element->getVcount()->getValue() : nullptr;
    bool valid = indices && counts && indices->getCount() > 0 && stride > 0;
    const std::uint64_t available = valid ? indices->getCount() : 0;
    std::uint64_t vertices = 0;
    for (std::size_t i = 0; valid && i < counts->getCount(); ++i)
    {
        const std::uint64_t count = (*counts)[i];
        if (count > available || vertices + count > available)
            valid = false;
        else
            vertices += count;
    }
    if (!valid || vertices * stride != available)
    {
        colladaWarnIgnored("polylist", "invalid <p> array");
        return;
    }

    std::size_t triangles = 0;
    for (std::size_t i = 0; i < counts->getCount(); ++i)
        triangles += (*counts)[i] > 2 ? std::size_t((*counts)[i]) - 2 : 0;
    out.grow(out.getCount() + 3 * triangles * stride);
    std::size_t first = 0;
    for (std::size_t i = 0; i < counts->getCount(); ++i)
    {
        const std::size_t count = std::size_t((*counts)[i]);
        colladaAppendFan(out, *indices, first, count, stride);
        first += count;
    }
}

/// The <p> of a polylist of triangles alone, whose counts cover it exactly:
/// it is its own triangle list. Null for any other.
const domListOfUInts* colladaTrianglesAlone(const domPolylist* element, std::size_t stride)
{
    const domListOfUInts* indices = element->getP() ? &element->getP()->getValue() : nullptr;
    const domListOfUInts* counts = element->getVcount() ? &element->getVcount()->getValue() : nullptr;
    if (!indices || !counts || indices->getCount() == 0 || stride == 0 ||
        counts->getCount() > indices->getCount() || 3 * counts->getCount() * stride != indices->getCount())
        return nullptr;
    for (std::size_t i = 0; i < counts->getCount(); ++i)
        if ((*counts)[i] != 3)
            return nullptr;
    return indices;
}
} // namespace

template <class T>
ColladaPrimitive<T>::ColladaPrimitive(const daeElement* element)
    : mPrimitive(element && element->typeID() == T::ID() ? static_cast<const T*>(element) : nullptr)
{
    if (!mPrimitive)
        return;
    const domInputLocalOffset_Array& inputs = mPrimitive->getInput_array();
    domUint stride = 0;
    for (std::size_t i = 0; i < inputs.getCount(); ++i)
    {
        const domUint offset = inputs[i]->getOffset();
        if (offset > kColladaMaxInputOffset)
            mBadOffset = true;
        else if (offset >= stride)
            stride = offset + 1;
    }
    mStride = mBadOffset ? 0 : std::int32_t(stride);
}

template <class T>
ColladaPrimitive<T>::~ColladaPrimitive()
{
    delete mTriangles;
}

template <class T>
const char* ColladaPrimitive<T>::elementName() const
{
    return mPrimitive ? mPrimitive->getElementName() : "";
}

template <class T>
const char* ColladaPrimitive<T>::materialSymbol() const
{
    return mPrimitive ? mPrimitive->getMaterial() : nullptr;
}

template <class T>
const domInputLocalOffset_Array& ColladaPrimitive<T>::inputList() const
{
    static const domInputLocalOffset_Array sNoInputs;
    return mPrimitive ? mPrimitive->getInput_array() : sNoInputs;
}

template <class T>
const domListOfUInts* ColladaPrimitive<T>::triangleIndices()
{
    if (mTriangles)
        return mTriangles;
    if (!mPrimitive)
        return nullptr;
    if (mBadOffset)
    {
        mTriangles = new domListOfUInts();
        colladaWarnIgnored(elementName(), "an input offset above 255");
        return mTriangles;
    }
    if constexpr (std::is_same_v<T, domTriangles>)
        return mPrimitive->getP() ? &mPrimitive->getP()->getValue() : nullptr;
    if constexpr (std::is_same_v<T, domPolylist>)
        if (const domListOfUInts* whole = colladaTrianglesAlone(mPrimitive, std::size_t(mStride)))
            return whole;
    mTriangles = new domListOfUInts();
    colladaBuildTriangles(*mTriangles, mPrimitive, std::size_t(mStride));
    return mTriangles;
}

template class ColladaPrimitive<domTriangles>;
template class ColladaPrimitive<domTristrips>;
template class ColladaPrimitive<domTrifans>;
template class ColladaPrimitive<domPolygons>;
template class ColladaPrimitive<domPolylist>;

BasePrimitive* BasePrimitive::create(const daeElement* element)
{
    if (!element)
        return nullptr;
    const daeInt type = element->typeID();
    if (type == domPolygons::ID())
        return new ColladaPrimitive<domPolygons>(element);
    if (type == domPolylist::ID())
        return new ColladaPrimitive<domPolylist>(element);
    if (type == domTriangles::ID())
        return new ColladaPrimitive<domTriangles>(element);
    if (type == domTrifans::ID())
        return new ColladaPrimitive<domTrifans>(element);
    if (type == domTristrips::ID())
        return new ColladaPrimitive<domTristrips>(element);
    return nullptr;
}
