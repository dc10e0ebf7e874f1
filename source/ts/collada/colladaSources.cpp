// <source> reading through an accessor, and the sorting of <input>s into the
// vertex streams a mesh or skin reads.
#include "ts/collada/colladaSources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <dae/daeAtomicType.h>
#include <dae/daeMetaAttribute.h>

// ---- ColladaSourceReader

bool ColladaSourceReader::init(const domSource* source, const char* const* names)
{
    mSource = source;
    mAccessor = nullptr;
    mOffsets.clear();
    mSize = 0;
    mStride = 0;
    mFloats = nullptr;
    if (source && source->getTechnique_common())
        mAccessor = source->getTechnique_common()->getAccessor();
    if (!mAccessor)
        return true;
    cacheCounts();

    const domParam_Array& params = mAccessor->getParam_array();
    if (names && names[0] && names[0][0])
    {
        for (std::uint32_t i = 0; names[i] && names[i][0]; ++i)
        {
            mOffsets.push_back(i);
            // Of params with the same name, the last one counts.
            for (std::size_t k = 0; k < params.getCount(); ++k)
            {
                const char* name = params[k]->getName();
                if (name && std::strcmp(name, names[i]) == 0)
                    mOffsets.last() = std::uint32_t(k);
            }
        }
    }
    else
    {
        for (std::size_t k = 0; k < params.getCount(); ++k)
            mOffsets.push_back(std::uint32_t(k));
    }
    return true;
}

namespace
{
/// An accessor attribute as a count the readers may index with: claims
/// beyond a signed 32-bit value are no real source's.
std::int32_t colladaAccessorValue(domUint value)
{
    return value > domUint(INT32_MAX) ? 0 : std::int32_t(value);
}
} // namespace

void ColladaSourceReader::cacheCounts()
{
    mStride = colladaAccessorValue(mAccessor->getStride());
    // The items the source's array really holds bound the accessor's claim,
    // so no loop over items runs longer than the document.
    std::uint64_t held = 0;
    if (mSource->getFloat_array())
    {
        mFloats = &mSource->getFloat_array()->getValue();
        held = mFloats->getCount();
    }
    else if (mSource->getName_array())
        held = mSource->getName_array()->getValue().getCount();
    else if (mSource->getIDREF_array())
        held = mSource->getIDREF_array()->getValue().getCount();
    const std::uint64_t itemStride = std::uint64_t(std::max(mStride, 1));
    const std::uint64_t items = (held + itemStride - 1) / itemStride;
    mSize = std::int32_t(
        std::min<std::uint64_t>(std::uint64_t(colladaAccessorValue(mAccessor->getCount())), items));
}

const double* ColladaSourceReader::valuesAt(std::int32_t index) const
{
    return valuesAt(index, 0);
}

const double* ColladaSourceReader::valuesAt(std::int32_t index, std::uint64_t needed) const
{
    if (!mFloats || index < 0 || index >= mSize)
        return nullptr;
    const domListOfFloats& values = *mFloats;
    // The whole item, and every value a getter reads from its start, must
    // lie in the array: the count, the stride and the params are claims.
    const std::uint64_t first = std::uint64_t(index) * std::uint64_t(stride());
    needed = std::max<std::uint64_t>(needed, std::uint64_t(std::max(stride(), 1)));
    if (first + needed > values.getCount())
        return nullptr;
    return &values[std::size_t(first)];
}

std::uint64_t ColladaSourceReader::valuesNeeded(std::uint32_t count) const
{
    std::uint64_t needed = 0;
    for (std::uint32_t k = 0; k < count; ++k)
        needed = std::max<std::uint64_t>(needed, std::uint64_t(k < mOffsets.size() ? mOffsets[k] : k) + 1);
    return needed;
}

double ColladaSourceReader::wanted(const double* values, std::uint32_t k) const
{
    return values[k < mOffsets.size() ? mOffsets[k] : k];
}

float ColladaSourceReader::floatAt(std::int32_t index) const
{
    const double* values = valuesAt(index, valuesNeeded(1));
    return values ? float(wanted(values, 0)) : 0.0f;
}

Point2F ColladaSourceReader::point2At(std::int32_t index) const
{
    const double* values = valuesAt(index, valuesNeeded(2));
    if (!values)
        return Point2F(0.0f, 0.0f);
    return Point2F(float(wanted(values, 0)), float(wanted(values, 1)));
}

Point3F ColladaSourceReader::point3At(std::int32_t index) const
{
    const double* values = valuesAt(index, valuesNeeded(3));
    if (!values)
        return Point3F(1.0f, 0.0f, 0.0f);
    return Point3F(float(wanted(values, 0)), float(wanted(values, 1)), float(wanted(values, 2)));
}

namespace
{
/// A colour channel of 0 to 1 as a byte; out-of-range values clamp and a
/// value that is no number reads as 0.
std::uint8_t colladaColorByte(double value)
{
    const double scaled = value * 255.0;
    if (!(scaled > 0.0))
        return 0;
    return std::uint8_t(std::min(scaled, 255.0));
}
} // namespace

ColorI ColladaSourceReader::colorAt(std::int32_t index) const
{
    const bool withAlpha = stride() == 4;
    const double* values = valuesAt(index, valuesNeeded(withAlpha ? 4 : 3));
    if (!values)
        return ColorI(255, 255, 255, 255);
    return ColorI(colladaColorByte(wanted(values, 0)), colladaColorByte(wanted(values, 1)),
                  colladaColorByte(wanted(values, 2)), withAlpha ? colladaColorByte(wanted(values, 3)) : 255);
}

MatrixF ColladaSourceReader::matrixAt(std::int32_t index) const
{
    MatrixF matrix(true);
    const double* values = valuesAt(index, 16);
    if (!values)
        return matrix;
    for (int k = 0; k < 16; ++k)
        matrix[k] = float(values[k]);
    return matrix;
}

const char* ColladaSourceReader::stringAt(std::int32_t index) const
{
    if (!mSource || index < 0 || index >= size())
        return "";
    const std::uint64_t position = std::uint64_t(index) * std::uint64_t(stride());
    if (mSource->getName_array())
    {
        const domListOfNames& names = mSource->getName_array()->getValue();
        const char* name = position < names.getCount() ? names[std::size_t(position)] : nullptr;
        return name ? name : "";
    }
    if (mSource->getIDREF_array())
    {
        const xsIDREFS& ids = mSource->getIDREF_array()->getValue();
        const char* id = position < ids.getCount() ? ids[std::size_t(position)].getID() : nullptr;
        return id ? id : "";
    }
    return "";
}

// ---- Inputs and streams

namespace
{
constexpr const char* kStreamSemantics[kStreamKindCount] = {
    "POSITION", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD", "JOINT", "WEIGHT", "INV_BIND_MATRIX"};

std::uint64_t colladaInputSet(const domInputLocalOffset* input)
{
    return input->getSet();
}

std::uint64_t colladaInputSet(const domInputLocal*)
{
    return 0;
}

bool colladaSemanticIs(const daeElement* input, const char* semantic)
{
    const char* own = input->typeID() == domInputLocalOffset::ID()
                          ? static_cast<const domInputLocalOffset*>(input)->getSemantic()
                          : static_cast<const domInputLocal*>(input)->getSemantic();
    return own && std::strcmp(own, semantic) == 0;
}

template <class Input>
const daeElement* colladaFindInputSource(const Input* input)
{
    if (!input)
        return nullptr;
    daeElement* parent = const_cast<Input*>(input)->getParentElement();
    daeElement* container = parent ? parent->getParentElement() : nullptr;
    if (!container)
        return nullptr;
    daeElement* found = input->getSource().getElement();
    if (found && found->getParentElement() == container)
        return found;

    std::string id = input->getSource().fragment();
    if (!id.empty() && id[0] == '#')
        id.erase(0, 1);
    const daeElementRefArray children = container->getChildren();
    for (std::size_t k = 0; k < children.getCount(); ++k)
    {
        daeElement* child = children[k];
        if (child->typeID() != domSource::ID() && child->typeID() != domVertices::ID())
            continue;
        const char* childId = child->getID();
        if (childId && id == childId)
            return child;
    }
    return nullptr;
}

template <class Input>
void colladaInsertInputBySet(const Input* input, const Input* (&slots)[kStreamKindCount], std::int32_t first,
                             std::int32_t last)
{
    if (last < 0)
        last = first;
    if (first < 0 || last >= kStreamKindCount || first > last)
        return;
    const std::uint64_t key = colladaInputSet(input);
    for (std::int32_t k = first; k <= last; ++k)
    {
        const std::uint64_t held = slots[k] ? colladaInputSet(slots[k]) : 0xFFFFFFFFull;
        if (held > key)
        {
            for (std::int32_t m = last; m > k; --m)
                slots[m] = slots[m - 1];
            slots[k] = input;
            return;
        }
    }
}

template <class Input, class Array>
void colladaSortInputs(const Array& inputs, const Input* (&slots)[kStreamKindCount])
{
    for (auto& slot : slots)
        slot = nullptr;
    for (std::size_t i = 0; i < inputs.getCount(); ++i)
    {
        const Input* input = inputs[i];
        const char* semantic = input->getSemantic();
        if (!semantic)
            continue;
        if (std::strcmp(semantic, "VERTEX") == 0)
        {
            const daeElement* source = findInputSource(input);
            if (!source || source->typeID() != domVertices::ID())
                continue;
            const domInputLocal* expanded[kStreamKindCount];
            colladaSortInputs(static_cast<const domVertices*>(source)->getInput_array(), expanded);
            for (std::int32_t k = 0; k < kStreamKindCount; ++k)
                if (expanded[k])
                    slots[k] = input;
            continue;
        }
        for (std::int32_t k : {0, 1, 2, 5, 6, 7})
        {
            if (std::strcmp(semantic, kStreamSemantics[k]) == 0)
            {
                colladaInsertInputBySet(input, slots, k, k);
                break;
            }
        }
        if (std::strcmp(semantic, "TEXCOORD") == 0)
            colladaInsertInputBySet(input, slots, std::int32_t(StreamKind::UVs),
                                    std::int32_t(StreamKind::UV2s));
    }
}

template <class Input>
bool colladaInitReader(const Input* input, StreamKind kind, ColladaSourceReader& reader,
                       const char* const* names)
{
    if (!input)
        return false;
    const daeElement* source = findInputSource(input);
    if (source && source->typeID() == domVertices::ID())
    {
        // The stream is read through the first matching input of the <vertices>.
        const domInputLocal_Array& inner = static_cast<const domVertices*>(source)->getInput_array();
        const domInputLocal* match = nullptr;
        for (std::size_t k = 0; k < inner.getCount() && !match; ++k)
            if (colladaSemanticIs(inner[k], streamSemantic(kind)))
                match = inner[k];
        source = match ? findInputSource(match) : nullptr;
    }
    if (!source || source->typeID() != domSource::ID())
        return false;
    return reader.init(static_cast<const domSource*>(source), names);
}

template <class Input, class Array>
void colladaInitStreams(VertexStreamReaders& streams, const Array& inputs)
{
    static const char* const kPoint[] = {"X", "Y", "Z", ""};
    static const char* const kColor[] = {"R", "G", "B", "A", ""};
    static const char* const kST[] = {"S", "T", ""};
    static const char* const kUV[] = {"U", "V", ""};
    static const char* const kXY[] = {"X", "Y", ""};
    static const char* const kJoint[] = {"JOINT", ""};
    static const char* const kWeight[] = {"WEIGHT", ""};
    static const char* const kTransform[] = {"TRANSFORM", ""};
    static const char* const* const kNames[kStreamKindCount] = {kPoint, kPoint, kColor,  kST,
                                                                kST,    kJoint, kWeight, kTransform};

    const Input* slots[kStreamKindCount];
    colladaSortInputs(inputs, slots);
    for (std::int32_t k = 0; k < kStreamKindCount; ++k)
    {
        const StreamKind kind = StreamKind(k);
        streams.inputs[k] = slots[k];
        if (colladaInitReader(slots[k], kind, streams.readers[k], kNames[k]))
            continue;
        if (kind == StreamKind::UVs || kind == StreamKind::UV2s)
        {
            if (!colladaInitReader(slots[k], kind, streams.readers[k], kUV))
                (void)colladaInitReader(slots[k], kind, streams.readers[k], kXY);
        }
    }
}
} // namespace

const char* streamSemantic(StreamKind kind)
{
    const std::int32_t k = std::int32_t(kind);
    return k >= 0 && k < kStreamKindCount ? kStreamSemantics[k] : "";
}

const char* elementNameOrId(const daeElement* element)
{
    if (!element)
        return "null";
    daeElement* mutableElement = const_cast<daeElement*>(element);
    // The attribute's storage lives in the element; an absent or empty one
    // reads as null.
    daeMetaAttribute* name = mutableElement->getAttributeObject("name");
    const daeEnum type = name && name->getType() ? name->getType()->getTypeEnum() : daeAtomicType::UIntType;
    if (type == daeAtomicType::StringRefType || type == daeAtomicType::TokenType)
    {
        const char* text = *reinterpret_cast<daeString*>(name->get(mutableElement));
        if (text && text[0])
            return text;
    }
    const char* id = element->getID();
    return id && id[0] ? id : "null";
}

const daeElement* findInputSource(const domInputLocalOffset* input)
{
    return colladaFindInputSource(input);
}

const daeElement* findInputSource(const domInputLocal* input)
{
    return colladaFindInputSource(input);
}

void sortInputsBySemantic(const domInputLocalOffset_Array& inputs,
                          const domInputLocalOffset* (&slots)[kStreamKindCount])
{
    colladaSortInputs(inputs, slots);
}

void sortInputsBySemantic(const domInputLocal_Array& inputs, const domInputLocal* (&slots)[kStreamKindCount])
{
    colladaSortInputs(inputs, slots);
}

void insertInputBySet(const domInputLocalOffset* input, const domInputLocalOffset* (&slots)[kStreamKindCount],
                      std::int32_t first, std::int32_t last)
{
    colladaInsertInputBySet(input, slots, first, last);
}

void insertInputBySet(const domInputLocal* input, const domInputLocal* (&slots)[kStreamKindCount],
                      std::int32_t first, std::int32_t last)
{
    colladaInsertInputBySet(input, slots, first, last);
}

bool initReaderFromInput(const domInputLocalOffset* input, StreamKind kind, ColladaSourceReader& reader,
                         const char* const* names)
{
    return colladaInitReader(input, kind, reader, names);
}

bool initReaderFromInput(const domInputLocal* input, StreamKind kind, ColladaSourceReader& reader,
                         const char* const* names)
{
    return colladaInitReader(input, kind, reader, names);
}

void VertexStreamReaders::initFromInputs(const domInputLocalOffset_Array& inputs)
{
    colladaInitStreams<domInputLocalOffset>(*this, inputs);
}

void VertexStreamReaders::initFromInputs(const domInputLocal_Array& inputs)
{
    colladaInitStreams<domInputLocal>(*this, inputs);
}
