// Meshes of a COLLADA scene: primitives as shared-vertex triangles within
// 16-bit index blocks, frames of vertex data, morphs and skins.
#include "ts/collada/colladaAppMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include <dae/daeErrorHandler.h>
#include <dae/daeIDRef.h>
#include <dom/domAny.h>
#include <dom/domController.h>
#include <dom/domFloat_array.h>
#include <dom/domInstance_material.h>
#include <dom/domMaterial.h>
#include <dom/domMesh.h>
#include <dom/domNode.h>
#include <dom/domSkin.h>

#include "console/console.h"
#include "ts/collada/colladaAppMaterial.h"
#include "ts/collada/colladaAppNode.h"
#include "ts/collada/colladaSources.h"
#include "ts/collada/colladaTransforms.h"
#include "ts/collada/colladaUtils.h"
#include "ts/loader/tsShapeLoader.h"

// Turns the geometry behind one COLLADA instance into vertex, index, draw and skin arrays.
// readPrimitives runs once per mesh: it merges equal triangle corners through VertexTupleTable and
// records in vertexTuples which primitive and stream indices each vertex came from. sampleGeometry
// then appends one frame of points, normals, colours and UVs per call by replaying those tuples at
// a given time, with morph targets blended over their base geometry. loadSkinWeights also walks
// vertexTuples and stops at pointsPerFrame, so both must be set before it runs. Material symbols
// resolve through a cache into indices of materialTable.
bool ColladaAppMesh::singleSizeNaming = false;
// Number that getName appends while singleSizeNaming is on: with the value 2, a node named "Body"
// gives the mesh name "Body 2".
std::int32_t ColladaAppMesh::singleSizeValue = 2;

namespace
{
constexpr std::uint32_t kNoMaterial = MeshPrimitive::NoMaterial;
// ORed into the material word of each draw that readPrimitives makes. It must share no bit with
// NoMaterial or MaterialMask, because readPrimitives tests both on the combined word.
constexpr std::uint32_t kIndexed = 0x20000000u;

// Goes through the DOM's error handler, so these messages land where the library's own do. With no
// handler installed the message is dropped.
void warn(const std::string& message)
{
    if (daeErrorHandler* handler = daeErrorHandler::get())
        handler->handleWarning(message.c_str());
}

void error(const std::string& message)
{
    if (daeErrorHandler* handler = daeErrorHandler::get())
        handler->handleError(message.c_str());
}

bool endsWithNoCase(const char* text, const char* suffix)
{
    const std::size_t n = std::strlen(text);
    const std::size_t m = std::strlen(suffix);
    // The length test comes first because text + n - m would point before the string when the
    // suffix is the longer one.
    return n >= m && strcasecmp(text + n - m, suffix) == 0;
}

/// The supported primitives of a geometry's <mesh>, in document order.
std::vector<std::unique_ptr<BasePrimitive>> collectPrimitives(const domGeometry* geometry, bool report)
{
    std::vector<std::unique_ptr<BasePrimitive>> out;
    const domMesh* mesh = geometry ? geometry->getMesh() : nullptr;
    if (!mesh)
        return out;
    const daeElementRefArray& contents = mesh->getContents();
    for (std::size_t k = 0; k < contents.getCount(); ++k)
    {
        // An element's place in the returned list matters: tuple.prim stores it, and
        // readVertexData later uses it on a freshly collected list, possibly of another geometry.
        // Both passes must therefore skip the same elements, which is why report changes the
        // warning and nothing else.
        const daeElement* child = contents[k];
        if (!child || !isGeometricPrimitive(child))
            continue;
        if (isSupportedPrimitive(child))
        {
            if (BasePrimitive* primitive = BasePrimitive::create(child))
                out.emplace_back(primitive);
        }
        else if (report)
            warn(std::string("Collada <") + child->getElementName() + "> element in " + elementNameOrId(geometry) +
                 " is not supported.");
    }
    return out;
}

std::int32_t inputOffset(const daeElement* input)
{
    // -1 stands for a stream the primitive does not have. readPrimitives carries it on as the
    // index of that stream in each corner.
    return input ? std::int32_t(static_cast<const domInputLocalOffset*>(input)->getOffset()) : -1;
}

bool validIndex(const ColladaSourceReader& reader, std::int32_t index)
{
    // Also turns down the -1 of an absent stream, so callers need no separate test for it.
    return index >= 0 && index < reader.size();
}

/// A colour byte plus a weighted target byte, held to 0..255: a sum past
/// the byte range must not wrap into another colour, and a document's huge
/// or non-finite weight must not overflow the conversion.
std::uint8_t addWeightedByte(std::uint8_t base, std::uint8_t target, float weight)
{
    // The half is added before truncation, so positive products round to nearest: target 100 at
    // weight 0.5 gives trunc(50.5) = 50, and a base of 200 becomes 250. At weight 1 the sum of 300
    // is held at 255. A zero target byte with an infinite weight gives NaN, which leaves the base
    // unchanged.
    const float added = std::trunc(float(target) * weight + 0.5f);
    if (std::isnan(added))
        return base;
    return std::uint8_t(std::clamp(float(base) + added, 0.0f, 255.0f));
}

const daeElement* resolveUrl(const daeURI& uri)
{
    return uri.getElement();
}
} // namespace

// ---- Helpers ---------------------------------------------------------------------------

ColladaExtension_geometry::ColladaExtension_geometry(const domGeometry* geometry)
{
    technique = findMayaTechnique(geometry);
    readBool("double_sided", doubleSided, false);
}

// Compares values exactly, without a tolerance, and leaves the indices out. Two corners that name
// different normals of equal value can thus still merge; join adds the one index test, on the
// position. A NaN in the data makes a tuple unequal even to itself, so such a corner becomes a new
// vertex each time.
bool VertexTuple::operator==(const VertexTuple& other) const
{
    return dataVertex.x == other.dataVertex.x && dataVertex.y == other.dataVertex.y &&
           dataVertex.z == other.dataVertex.z && dataNormal.x == other.dataNormal.x &&
           dataNormal.y == other.dataNormal.y && dataNormal.z == other.dataNormal.z &&
           dataUV.x == other.dataUV.x && dataUV.y == other.dataUV.y && dataUV2.x == other.dataUV2.x &&
           dataUV2.y == other.dataUV2.y && dataColor.red == other.dataColor.red &&
           dataColor.green == other.dataColor.green && dataColor.blue == other.dataColor.blue &&
           dataColor.alpha == other.dataColor.alpha;
}

namespace
{
/// A value's bits as its equality sees them: 0 and -0 are one value.
std::uint32_t tupleBits(float value)
{
    if (value == 0.0f)
        return 0;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

/// The slot where a corner starts its search: its position index and its
/// data mixed, so that corners which share a position but differ in their
/// other streams (a seam, or a document naming one position for every
/// corner) spread over the table instead of queueing behind each other.
std::size_t tupleSlot(const VertexTuple& tuple, std::size_t mask)
{
    // Whatever join compares may go into the hash and nothing else may: if two corners that count
    // as equal hashed differently, they would start at different slots and the vertex would be
    // stored twice. That is why the normal and UV indices stay out and the position index goes in.
    std::uint64_t hash = std::uint32_t(tuple.vertex);
    const auto mix = [&hash](std::uint32_t bits) { hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull; };
    mix(tupleBits(tuple.dataVertex.x));
    mix(tupleBits(tuple.dataVertex.y));
    mix(tupleBits(tuple.dataVertex.z));
    mix(tupleBits(tuple.dataNormal.x));
    mix(tupleBits(tuple.dataNormal.y));
    mix(tupleBits(tuple.dataNormal.z));
    mix(tupleBits(tuple.dataUV.x));
    mix(tupleBits(tuple.dataUV.y));
    mix(tupleBits(tuple.dataUV2.x));
    mix(tupleBits(tuple.dataUV2.y));
    // The four colour bytes are packed into one word, so they cost one mixing step instead of
    // four.
    mix(std::uint32_t(tuple.dataColor.red) | std::uint32_t(tuple.dataColor.green) << 8 |
        std::uint32_t(tuple.dataColor.blue) << 16 | std::uint32_t(tuple.dataColor.alpha) << 24);
    // The upper half of the product is used because multiplication carries changes upwards: the
    // low bits of a product depend on the low bits of its factors alone. The mask works as a
    // remainder since the table size is a power of two.
    return std::size_t(hash >> 32) & mask;
}
} // namespace

// The size must be a power of two, as probing wraps with size - 1 as a mask; grow keeps this by
// doubling. A slot holds a position within mBlock, or -1 when free. The argument is the index that
// the block's first vertex will have in the full vertex list.
VertexTupleTable::VertexTupleTable(std::size_t first) : mSlots(64, -1), mFirst(first) {}

// Returns the index of the vertex for this corner, adding one when no equal corner is in the
// current block. The caller's list must hold exactly mFirst + mBlock.size() entries on entry,
// since the returned index is computed from the table and not from the list.
std::int32_t VertexTupleTable::join(const VertexTuple& tuple, std::vector<VertexIndices>& vertices)
{
    const std::size_t mask = mSlots.size() - 1;
    // Linear probing from the hashed slot. The loop ends because at least half of the slots stay
    // free: a run of occupied slots always meets a free one, which proves that the corner is new.
    for (std::size_t slot = tupleSlot(tuple, mask);; slot = (slot + 1) & mask)
    {
        const std::int32_t index = mSlots[slot];
        if (index < 0)
        {
            mSlots[slot] = std::int32_t(mBlock.size());
            mBlock.push_back(tuple);
            // The shared list keeps just the index part of the tuple; the values needed for
            // comparison stay in mBlock.
            vertices.push_back(tuple);
            // Keeps the table at most half full. With 64 slots the 33rd vertex makes 66 > 64 and
            // doubles the table to 128.
            if (2 * mBlock.size() > mSlots.size())
                grow();
            return std::int32_t(mFirst + mBlock.size() - 1);
        }
        const VertexTuple& known = mBlock[std::size_t(index)];
        if (known.vertex == tuple.vertex && known == tuple)
            return std::int32_t(mFirst + std::size_t(index));
    }
}

// Starts a new block whose first vertex will have the given index. Vertices of earlier blocks are
// forgotten on purpose, so no later triangle can refer back across a 16-bit boundary. The slots
// keep their size, which spares the next block the regrowth.
void VertexTupleTable::clear(std::size_t first)
{
    if (!mBlock.empty())
        std::fill(mSlots.begin(), mSlots.end(), -1);
    mBlock.clear();
    mFirst = first;
}

void VertexTupleTable::grow()
{
    std::vector<std::int32_t> old(mSlots.size() * 2, -1);
    old.swap(mSlots);
    const std::size_t mask = mSlots.size() - 1;
    // Each entry needs a new slot because the wider mask changes where its search starts. No
    // comparison is needed here: join never stores two equal tuples, so the first free slot will
    // do.
    for (const std::int32_t index : old)
        if (index >= 0)
        {
            std::size_t slot = tupleSlot(mBlock[std::size_t(index)], mask);
            while (mSlots[slot] >= 0)
                slot = (slot + 1) & mask;
            mSlots[slot] = index;
        }
}

// Recognises more kinds than isSupportedPrimitive does. The difference lets collectPrimitives warn
// about a <lines> or <sphere> it has to leave out, yet pass silently over <source> or <vertices>,
// which are no primitives at all.
bool isGeometricPrimitive(const daeElement* element)
{
    static const char* const kinds[] = {"spline",   "lines",     "linestrips", "polygons", "polylist",
                                        "triangles", "trifans",  "tristrips",  "plane",    "sphere",
                                        "cylinder", "tapered_cylinder", "capsule", "tapered_capsule"};
    const char* name = element ? element->getElementName() : nullptr;
    if (!name)
        return false;
    for (const char* kind : kinds)
        if (std::strcmp(name, kind) == 0)
            return true;
    return false;
}

bool isSupportedPrimitive(const daeElement* element)
{
    static const char* const kinds[] = {"polygons", "polylist", "triangles", "trifans", "tristrips"};
    const char* name = element ? element->getElementName() : nullptr;
    if (!name)
        return false;
    for (const char* kind : kinds)
        if (std::strcmp(name, kind) == 0)
            return true;
    return false;
}

// Looks through the direct <extra> children and returns the first technique with the MAYA profile,
// or null when there is none or the element is null. The const_cast is there because getChildren
// is not a const method; the element is not altered.
const domTechnique* findMayaTechnique(const daeElement* element)
{
    if (!element)
        return nullptr;
    daeTArray<daeSmartRef<daeElement>> children;
    const_cast<daeElement*>(element)->getChildren(children);
    for (std::size_t k = 0; k < children.getCount(); ++k)
        if (children[k] && children[k]->typeID() == domExtra::ID())
            if (const domTechnique* technique =
                    findTechniqueByProfile(static_cast<const domExtra*>(children[k].cast()), "MAYA"))
                return technique;
    return nullptr;
}

// ---- Mesh --------------------------------------------------------------------------------

ColladaAppMesh::ColladaAppMesh(const domInstance_geometry* instance, ColladaAppNode* node)
    : appNode(node), instanceGeometry(instance)
{
}

ColladaAppMesh::ColladaAppMesh(const domInstance_controller* instance, ColladaAppNode* node)
    : appNode(node), instanceController(instance)
{
}

ColladaAppMesh::~ColladaAppMesh()
{
    // Made on the first readPrimitives call that gets past its guard, and null until then, which
    // delete accepts.
    delete geometryExt;
}

// The name comes from the node, or from its parent when the node is called "null" or ends in
// "PIVOT" in any letter case, so a helper node does not name the mesh. The pointer refers to
// meshName and holds until the next call, which rewrites that string.
const char* ColladaAppMesh::getName(bool allowFixedSize)
{
    const char* base = appNode->getName();
    if (std::strcmp(base, "null") == 0 || endsWithNoCase(base, "PIVOT"))
        base = appNode->getParentName();
    meshName = base;
    if (allowFixedSize && singleSizeNaming)
        meshName = String::format("%s %d", base, singleSizeValue);
    return meshName.c_str();
}

MatrixF ColladaAppMesh::getTransformAt(float time)
{
    return appNode->getTransformAt(time);
}

float ColladaAppMesh::getVisibilityAt(float time)
{
    // The visibility of the direct parent multiplies the node's own: 0.5 under a parent at 0.5
    // gives 0.25. Higher ancestors are not consulted. animatesVisibility looks at the same two
    // nodes, so the two methods have to change together.
    double visibility = appNode->extension().visibility.valueAt(time);
    if (ColladaAppNode* parent = appNode->parent())
        visibility *= parent->extension().visibility.valueAt(time);
    return float(visibility);
}

bool ColladaAppMesh::getFloatProperty(const char* propName, float& value)
{
    return appNode->getFloatProperty(propName, value);
}

bool ColladaAppMesh::getIntProperty(const char* propName, std::int32_t& value)
{
    return appNode->getIntProperty(propName, value);
}

bool ColladaAppMesh::getBoolProperty(const char* propName, bool& value)
{
    return appNode->getBoolProperty(propName, value);
}

// The sequence plays no part: the answer depends on whether the node or its parent has an animated
// visibility at all, so it is the same for each sequence.
bool ColladaAppMesh::animatesVisibility(const AppSequence* sequence)
{
    (void)sequence;
    if (appNode->extension().visibility.isAnimated())
        return true;
    ColladaAppNode* parent = appNode->parent();
    return parent && parent->extension().visibility.isAnimated();
}

// One material with an animated texture placement in materialTable is enough. Entries of another
// class fail the cast and are passed over. As above, the sequence does not affect the answer.
bool ColladaAppMesh::animatesMaterialFrame(const AppSequence* sequence)
{
    (void)sequence;
    for (AppMaterial* material : materialTable)
    {
        const auto* collada = dynamic_cast<ColladaAppMaterial*>(material);
        if (collada && collada->effectExtension && collada->effectExtension->hasAnimatedPlacement())
            return true;
    }
    return false;
}

std::uint32_t ColladaAppMesh::resolveMaterialSymbol(const char* symbol)
{
    if (!symbol)
        return kNoMaterial;
    // Results are cached per symbol, NoMaterial included. This matters because readVertexData asks
    // again each time the primitive changes, in each frame, and must get the same answer as
    // readPrimitives without adding to materialTable.
    if (const auto found = materialSymbols.find(symbol); found != materialSymbols.end())
        return found->second;

    const domBind_material* binding = instanceGeometry ? instanceGeometry->getBind_material().cast()
                                                       : instanceController->getBind_material().cast();
    std::uint32_t value = kNoMaterial;
    if (binding)
    {
        const domInstance_material* match = nullptr;
        // The first <instance_material> whose symbol matches exactly, letter case included, wins.
        // If the binding names no such symbol, the value stays NoMaterial.
        if (const auto* common = binding->getTechnique_common().cast())
            for (std::size_t k = 0; k < common->getInstance_material_array().getCount() && !match; ++k)
            {
                const domInstance_material* instance = common->getInstance_material_array()[k];
                if (instance && instance->getSymbol() && std::strcmp(instance->getSymbol(), symbol) == 0)
                    match = instance;
            }
        if (match)
        {
            const daeElement* target = match->getTarget().getElement();
            const domMaterial* material =
                target && target->typeID() == domMaterial::ID() ? static_cast<const domMaterial*>(target) : nullptr;
            // Materials are shared by document element: two symbols bound to the same <material>
            // get one index in materialTable, and so one effect extension.
            std::size_t index = 0;
            for (; index < materialTable.size(); ++index)
            {
                const auto* collada = dynamic_cast<ColladaAppMaterial*>(materialTable[index]);
                if (collada && collada->materialElement == material)
                    break;
            }
            if (index == materialTable.size())
                materialTable.push_back(material ? new ColladaAppMaterial(material) : new ColladaAppMaterial(symbol));
            value = std::uint32_t(index);
        }
    }
    else
        materialTable.push_back(new ColladaAppMaterial(symbol));
    materialSymbols.emplace(symbol, value);
    return value;
}

// Builds the topology: draws, indices and vertexTuples. It does so once, from the first geometry
// it gets, and later calls return at the guard. Each frame therefore has the same vertices in the
// same order, as readVertexData relies on.
void ColladaAppMesh::readPrimitives(const domGeometry* geometry)
{
    if (!primitives.empty())
        return;
    if (!geometryExt)
        geometryExt = new ColladaExtension_geometry(geometry);

    std::vector<std::unique_ptr<BasePrimitive>> list = collectPrimitives(geometry, true);
    // The table's first index is the current length of the list, so the indices it hands out are
    // positions in the whole of vertexTuples. One table serves all primitives, so equal corners of
    // two primitives share a vertex, and that vertex keeps the prim of the one that came first.
    VertexTupleTable tupleMap(vertexTuples.size());
    const bool mirrored = appNode->isMirrored();
    for (std::size_t j = 0; j < list.size(); ++j)
    {
        BasePrimitive& primitive = *list[j];
        const domListOfUInts* data = primitive.triangleIndices();
        const std::int32_t stride = primitive.indexStride();
        if (!data || stride <= 0)
            continue;
        // Integer division drops an incomplete last triangle: 10 corners give 3 triangles.
        // Primitives skipped here still keep their place in the list, so j remains a valid index
        // for tuple.prim.
        const std::size_t numTriangles = data->getCount() / std::size_t(stride) / 3;
        if (numTriangles == 0)
            continue;

        // Every corner may become a vertex, and each block boundary pads the
        // list by at most two: room for that many is only address space
        // until written, and spares the list's growth copying it.
        const std::size_t corners = 3 * numTriangles;
        const std::size_t needed = vertexTuples.size() + corners + 2 * (corners / 0x10000 + 1);
        // Taking at least twice the old capacity keeps growth geometric. Reserving the bare need
        // would reallocate and copy the list for nearly each primitive of a geometry that has many
        // small ones.
        if (needed > vertexTuples.capacity())
            vertexTuples.reserve(std::max(needed, 2 * vertexTuples.capacity()));

        MeshPrimitive draw;
        draw.start = std::int32_t(indices.size());
        draw.materialWord = resolveMaterialSymbol(primitive.materialSymbol()) | kIndexed;
        draw.indexCount = std::int32_t(3 * numTriangles);
        primitives.push_back(draw);
        if (!(draw.materialWord & kNoMaterial))
        {
            const std::size_t index = draw.materialWord & MeshPrimitive::MaterialMask;
            auto* material = index < materialTable.size() ? dynamic_cast<ColladaAppMaterial*>(materialTable[index])
                                                          : nullptr;
            // The flag belongs to the geometry but is written to the effect extension, which
            // belongs to the material. Other primitives that use the same material see it too.
            if (geometryExt->doubleSided && material && material->effectExtension)
                material->effectExtension->doubleSided = true;
        }

        std::size_t write = indices.size();
        // The index space of the whole primitive is claimed up front and filled through write.
        // From here to the end of the triangle loop indices.size() does not change, and the split
        // below counts back from that end.
        indices.resize(indices.size() + 3 * numTriangles);

        const domInputLocalOffset* slots[kStreamKindCount] = {};
        sortInputsBySemantic(primitive.inputList(), slots);
        std::int32_t offsets[kStreamKindCount];
        for (std::int32_t k = 0; k < kStreamKindCount; ++k)
            offsets[k] = inputOffset(slots[k]);
        VertexStreamReaders readers;
        readers.initFromInputs(primitive.inputList());

        const domUint* values = &data->get(0);
        for (std::size_t t = 0; t < numTriangles; ++t)
        {
            // A triangle may add up to three vertices, n to n + 2, and they have to share a 65536
            // block with the last one, n - 1. At n = 65533 the highest would be 65535, so it still
            // fits. At n = 65534 it would be 65536, bit 16 differs, and a new block begins. The
            // test for zero keeps n - 1 from wrapping on an empty list.
            const std::size_t n = vertexTuples.size();
            if (n != 0 && (((n + 2) ^ (n - 1)) & 0x10000) != 0)
            {
                // Filling up with copies of the last vertex makes the new block start at a
                // multiple of 65536. Copies carry valid stream indices, so readVertexData can
                // process them like other vertices, though no triangle uses them. At most two are
                // needed, for n = 65534.
                while (vertexTuples.size() % 0x10000 != 0)
                    vertexTuples.push_back(vertexTuples.back());
                std::int32_t remaining = std::int32_t(3 * (numTriangles - t));
                // At t = 0 the current draw has no triangles yet, so it simply moves into the new
                // block. Otherwise it is cut in two: with 100 triangles and t = 40, remaining is
                // 180, the old draw keeps 300 - 180 = 120 indices, and a copy with the same
                // material word takes the last 180.
                if (t > 0)
                {
                    warn(std::string("Splitting primitive in ") + elementNameOrId(geometry) +
                         ": too many verts for 16-bit indices.");
                    primitives.back().indexCount -= remaining;
                    primitives.push_back(primitives.back());
                }
                primitives.back().indexCount = remaining;
                primitives.back().start = std::int32_t(indices.size()) - remaining;
                tupleMap.clear(vertexTuples.size());
            }
            for (std::int32_t c = 0; c < 3; ++c)
            {
                VertexTuple tuple;
                tuple.prim = std::int32_t(j);
                std::int32_t* fields[5] = {&tuple.vertex, &tuple.normal, &tuple.color, &tuple.uv, &tuple.uv2};
                // values points at the current corner, whose stride entries hold one index per
                // input; the offset of a stream picks its entry. The order of fields must match
                // the first five stream kinds, since offsets is indexed by kind.
                for (std::int32_t k = 0; k < 5; ++k)
                    *fields[k] = offsets[k] < 0 ? -1 : std::int32_t(std::uint32_t(values[offsets[k]]));
                // A missing stream gets FLT_MAX as its value, a number that real data hardly
                // contains. Corners that both lack the stream can then still compare equal, while
                // one without it is kept apart from one that has it.
                const auto point3 = [&](StreamKind kind, std::int32_t index)
                { return index == -1 ? Point3F(FLT_MAX, FLT_MAX, FLT_MAX) : readers[kind].point3At(index); };
                const auto point2 = [&](StreamKind kind, std::int32_t index)
                { return index == -1 ? Point2F(FLT_MAX, FLT_MAX) : readers[kind].point2At(index); };
                tuple.dataVertex = point3(StreamKind::Points, tuple.vertex);
                tuple.dataNormal = point3(StreamKind::Normals, tuple.normal);
                tuple.dataColor =
                    tuple.color == -1 ? ColorI(0, 0, 0, 255) : readers[StreamKind::Colors].colorAt(tuple.color);
                tuple.dataUV = point2(StreamKind::UVs, tuple.uv);
                tuple.dataUV2 = point2(StreamKind::UV2s, tuple.uv2);

                // Unmirrored triangles are stored with reversed winding: corners 0, 1, 2 go to
                // slots 2, 1, 0. In a mirrored node readVertexData negates z, which itself
                // reverses the winding, so there the order is kept.
                const std::size_t slot = mirrored ? std::size_t(c) : std::size_t(2 - c);
                indices[write + slot] = std::uint32_t(tupleMap.join(tuple, vertexTuples));
                values += stride;
            }
            write += 3;
        }
    }
}

// Evaluates the tuples against a geometry at one time and writes the last k entries of each
// output, k being the vertex count of a frame. With append the arrays first grow by k. Without it
// they are expected to hold k entries already, and an entry for which the geometry has no valid
// index keeps its value; the morph code uses this for targets.
void ColladaAppMesh::readVertexData(const domGeometry* geometry, float time, const MatrixF& objectOffset,
                                    std::vector<Point3F>& outPoints, std::vector<Point3F>& outNormals,
                                    std::vector<ColorI>& outColors, std::vector<Point2F>& outUvs,
                                    std::vector<Point2F>& outUvs2, bool append)
{
    std::vector<std::unique_ptr<BasePrimitive>> list = collectPrimitives(geometry, false);
    const std::size_t k = vertexTuples.size();
    if (k == 0)
        return;

    // Entries grown here start zeroed: a tuple without a stream's index
    // leaves its entry as it was.
    bool writeNormals = outNormals.size() >= k, writeColors = outColors.size() >= k,
         writeUvs2 = outUvs2.size() >= k;
    bool writePoints = outPoints.size() >= k, writeUvs = outUvs.size() >= k;
    if (append)
    {
        const VertexIndices& first = vertexTuples[0];
        VertexStreamReaders firstReaders;
        if (first.prim >= 0 && std::size_t(first.prim) < list.size())
            firstReaders.initFromInputs(list[std::size_t(first.prim)]->inputList());
        outPoints.resize(outPoints.size() + k, Point3F(0.0f, 0.0f, 0.0f));
        outUvs.resize(outUvs.size() + k, Point2F(0.0f, 0.0f));
        writePoints = writeUvs = true;
        // The first vertex decides for the whole frame whether normals, colours and second UVs are
        // stored. Points and first UVs always grow, so their frames stay k entries long.
        writeNormals = validIndex(firstReaders[StreamKind::Normals], first.normal);
        writeColors = validIndex(firstReaders[StreamKind::Colors], first.color);
        writeUvs2 = validIndex(firstReaders[StreamKind::UV2s], first.uv2);
        if (writeNormals)
            outNormals.resize(outNormals.size() + k, Point3F(0.0f, 0.0f, 0.0f));
        if (writeColors)
            outColors.resize(outColors.size() + k, ColorI(0, 0, 0, 0));
        if (writeUvs2)
            outUvs2.resize(outUvs2.size() + k, Point2F(0.0f, 0.0f));
    }

    const bool mirrored = appNode->isMirrored();
    VertexStreamReaders readers;
    ColladaAppMaterial* material = nullptr;
    std::int32_t lastPrim = -1;
    for (std::size_t i = 0; i < k; ++i)
    {
        const VertexIndices& tuple = vertexTuples[i];
        // Vertices come in the order of the primitives that made them, so the readers and material
        // are set up again just where prim changes, not for each vertex.
        if (tuple.prim != lastPrim)
        {
            // Happens when a morph target has fewer primitives than the base: a vertex with prim 2
            // has no counterpart in a list of two. Entries from this vertex on are left as they
            // are.
            if (tuple.prim < 0 || std::size_t(tuple.prim) >= list.size())
            {
                const char* id = geometry ? geometry->getID() : nullptr;
                error(std::string("Failed to get vertex data for ") + (id && id[0] ? id : "null") +
                      ". Primitives do not match base geometry.");
                return;
            }
            lastPrim = tuple.prim;
            BasePrimitive& primitive = *list[std::size_t(tuple.prim)];
            // Begins with an empty set, so that no stream of the previous primitive remains for
            // one that lacks it.
            readers = VertexStreamReaders();
            readers.initFromInputs(primitive.inputList());
            const std::uint32_t word = resolveMaterialSymbol(primitive.materialSymbol());
            material = nullptr;
            if (!(word & kNoMaterial) && (word & MeshPrimitive::MaterialMask) < materialTable.size())
                material = dynamic_cast<ColladaAppMaterial*>(materialTable[word & MeshPrimitive::MaterialMask]);
        }
        const auto texCoord = [&](StreamKind kind, std::int32_t index)
        {
            Point2F uv = readers[kind].point2At(index);
            // The texture transform works in COLLADA's texture space, where v runs upwards, and
            // must come before the flip. Done afterwards, an animated offset in v would move the
            // other way. A v of 0.25 leaves here as 0.75 when no transform applies.
            if (material && material->effectExtension)
                material->effectExtension->textureTransformAt(uv, time);
            uv.y = 1.0f - uv.y;
            return uv;
        };

        if (writePoints && (append || validIndex(readers[StreamKind::Points], tuple.vertex)))
        {
            Point3F p = readers[StreamKind::Points].point3At(tuple.vertex);
            // Mirroring is done in the node's own space, so it has to precede objectOffset.
            // Together with the index order chosen in readPrimitives it keeps the faces turned
            // outwards.
            if (mirrored)
                p.z = -p.z;
            objectOffset.mulP(p);
            // Counts from the end of the array, as earlier frames come first: with k = 4 and a
            // second frame just added, the size is 8 and vertex 1 goes to entry 5.
            outPoints[outPoints.size() - k + i] = p;
        }
        if (writeUvs && (append || validIndex(readers[StreamKind::UVs], tuple.uv)))
            outUvs[outUvs.size() - k + i] = texCoord(StreamKind::UVs, tuple.uv);
        if (writeNormals && validIndex(readers[StreamKind::Normals], tuple.normal))
        {
            Point3F n = readers[StreamKind::Normals].point3At(tuple.normal);
            if (mirrored)
                n.z = -n.z;
            outNormals[outNormals.size() - k + i] = n;
        }
        if (writeColors && validIndex(readers[StreamKind::Colors], tuple.color))
            outColors[outColors.size() - k + i] = readers[StreamKind::Colors].colorAt(tuple.color);
        if (writeUvs2 && validIndex(readers[StreamKind::UV2s], tuple.uv2))
            outUvs2[outUvs2.size() - k + i] = texCoord(StreamKind::UV2s, tuple.uv2);
    }
}

// Appends the base geometry as a new frame, then adds each target multiplied by its weight at the
// given time. The tuples come from the base, so a target is read with the base's indices and needs
// the same primitives and index layout to give meaningful values.
void ColladaAppMesh::readMorphVertexData(const domMorph* morph, float time, const MatrixF& objectOffset,
                                         std::vector<Point3F>& outPoints, std::vector<Point3F>& outNormals,
                                         std::vector<ColorI>& outColors, std::vector<Point2F>& outUvs,
                                         std::vector<Point2F>& outUvs2)
{
    std::vector<const domGeometry*> targets;
    // Local morph weights; the name hides the member of the same name, which holds the skin
    // weights.
    std::vector<float> weights;
    if (const domMorph::domTargets* list = morph->getTargets())
        for (std::size_t k = 0; k < list->getInput_array().getCount(); ++k)
        {
            const domInputLocal* input = list->getInput_array()[k];
            const char* semantic = input ? input->getSemantic() : nullptr;
            const daeElement* found = input ? findInputSource(input) : nullptr;
            if (!semantic || !found || found->typeID() != domSource::ID())
                continue;
            const auto* source = static_cast<const domSource*>(found);
            if (std::strcmp(semantic, "MORPH_TARGET") == 0)
            {
                ColladaSourceReader reader;
                reader.init(source);
                for (std::int32_t e = 0; e < reader.size(); ++e)
                {
                    daeIDRef ref(reader.stringAt(e));
                    ref.setContainer(const_cast<domMorph*>(morph));
                    const daeElement* target = ref.getElement();
                    // A reference that leads to no geometry is kept as null instead of being
                    // dropped, since targets and weights are matched by position. The blending
                    // loop skips it.
                    targets.push_back(target && target->typeID() == domGeometry::ID()
                                          ? static_cast<const domGeometry*>(target)
                                          : nullptr);
                }
            }
            else if (std::strcmp(semantic, "MORPH_WEIGHT") == 0)
            {
                // A second MORPH_WEIGHT input replaces the first, whereas targets of several
                // inputs add up.
                weights.clear();
                const domFloat_array* array = source->getFloat_array();
                if (!array)
                    continue;
                std::vector<double> values(array->getValue().getCount());
                for (std::size_t v = 0; v < values.size(); ++v)
                    values[v] = array->getValue()[v];
                // A negative time means no sampling: the weights stay as the document states them.
                // Otherwise the animation curves attached to the array overwrite the values they
                // drive.
                if (time >= 0.0f)
                    if (const AnimCurveList* curves = AnimCurveList::of(array))
                        curves->apply(time, values.data(), std::int32_t(values.size()));
                for (const double value : values)
                    weights.push_back(float(value));
            }
        }
    if (targets.size() != weights.size())
    {
        daeElement* parentElement = const_cast<domMorph*>(morph)->getParent();
        const char* controller = parentElement ? elementNameOrId(parentElement) : "null";
        Con::warnLine("Mismatched morph targets and weights in %s.", controller);
        // Targets without a weight get 0 and so have no effect, and weights[t] stays in range in
        // the blending loop.
        if (weights.size() < targets.size())
            weights.resize(targets.size(), 0.0f);
    }

    const daeElement* baseElement = morph->getSource().getElement();
    if (!baseElement || baseElement->typeID() != domGeometry::ID())
        return;
    const auto* base = static_cast<const domGeometry*>(baseElement);
    // Must precede readVertexData, which does nothing while vertexTuples is empty. After the first
    // frame it returns at once.
    readPrimitives(base);
    readVertexData(base, time, objectOffset, outPoints, outNormals, outColors, outUvs, outUvs2, true);
    const std::size_t k = vertexTuples.size();
    if (k == 0 || outPoints.size() < k)
        return;
    // Offsets of the frame just appended. The arrays hold the earlier frames as well, so the
    // blending must touch the last k entries alone.
    const std::size_t p0 = outPoints.size() - k;
    const bool hasNormals = outNormals.size() >= k, hasColors = outColors.size() >= k, hasUvs2 = outUvs2.size() >= k;
    const std::size_t n0 = hasNormals ? outNormals.size() - k : 0;
    const std::size_t c0 = hasColors ? outColors.size() - k : 0;
    const std::size_t u0 = outUvs.size() - k;
    const std::size_t v0 = hasUvs2 ? outUvs2.size() - k : 0;

    if (morph->getMethod() == MORPHMETHODTYPE_NORMALIZED)
    {
        float sum = 0.0f;
        for (const float w : weights)
            sum += w;
        // In normalized mode the base gets whatever the targets leave: weights 0.25 and 0.5 leave
        // it 0.25. The clamp keeps a sum above 1 from giving the base a negative share, and a
        // negative sum from giving it more than 1. Without this mode the base keeps its full
        // weight.
        const float d = std::max(std::min(1.0f, 1.0f - sum), 0.0f);
        for (std::size_t i = 0; i < k; ++i)
        {
            outPoints[p0 + i] *= d;
            outUvs[u0 + i] = outUvs[u0 + i] * d;
            if (hasNormals)
                outNormals[n0 + i] *= d;
            if (hasUvs2)
                outUvs2[v0 + i] = outUvs2[v0 + i] * d;
        }
    }

    for (std::size_t t = 0; t < targets.size(); ++t)
    {
        const float w = weights[t];
        // Skipping zero weights saves a full read of the target, which is the usual case when many
        // targets exist and few are active.
        if (w == 0.0f || !targets[t])
            continue;
        // The copies have k entries each and start with the current output, because readVertexData
        // leaves entries alone where the target has no valid index. They are separate vectors, so
        // the sum is not disturbed while the target is being read.
        std::vector<Point3F> points(outPoints.end() - std::ptrdiff_t(k), outPoints.end());
        std::vector<Point2F> uvs(outUvs.end() - std::ptrdiff_t(k), outUvs.end());
        std::vector<Point3F> normalsCopy;
        std::vector<ColorI> colorsCopy;
        std::vector<Point2F> uvs2Copy;
        if (hasNormals)
            normalsCopy.assign(outNormals.end() - std::ptrdiff_t(k), outNormals.end());
        if (hasColors)
            colorsCopy.assign(outColors.end() - std::ptrdiff_t(k), outColors.end());
        if (hasUvs2)
            uvs2Copy.assign(outUvs2.end() - std::ptrdiff_t(k), outUvs2.end());
        readVertexData(targets[t], time, objectOffset, points, normalsCopy, colorsCopy, uvs, uvs2Copy, false);
        for (std::size_t i = 0; i < k; ++i)
        {
            outPoints[p0 + i] += points[i] * w;
            outUvs[u0 + i] += uvs[i] * w;
            if (hasNormals)
                outNormals[n0 + i] += normalsCopy[i] * w;
            if (hasUvs2)
                outUvs2[v0 + i] += uvs2Copy[i] * w;
            if (hasColors)
            {
                ColorI& c = outColors[c0 + i];
                const ColorI& from = colorsCopy[i];
                c.red = addWeightedByte(c.red, from.red, w);
                c.green = addWeightedByte(c.green, from.green, w);
                c.blue = addWeightedByte(c.blue, from.blue, w);
                c.alpha = addWeightedByte(c.alpha, from.alpha, w);
            }
        }
    }
}

// Finds the morph controller behind this instance, whether it is instanced directly or serves as
// the source of a skin. Null for plain geometry, for a skin over plain geometry, and when a
// reference does not resolve.
const domMorph* ColladaAppMesh::findMorph() const
{
    if (!instanceController)
        return nullptr;
    const daeElement* element = instanceController->getUrl().getElement();
    if (!element || element->typeID() != domController::ID())
        return nullptr;
    const auto* controller = static_cast<const domController*>(element);
    if (const domSkin* skin = controller->getSkin())
    {
        const daeElement* source = skin->getSource().getElement();
        if (source && source->typeID() == domController::ID())
            return static_cast<const domController*>(source)->getMorph();
        return nullptr;
    }
    return controller->getMorph();
}

// Adds one frame to the member arrays. The source is followed through the controller down to a
// geometry or a morph; a skin contributes its unskinned source shape here, while its bones and
// weights are read by loadSkinWeights. When no source is found it warns and adds nothing.
void ColladaAppMesh::sampleGeometry(float time, const MatrixF& offset)
{
    const daeElement* source = nullptr;
    if (instanceGeometry)
        source = resolveUrl(instanceGeometry->getUrl());
    else
    {
        const daeElement* element = resolveUrl(instanceController->getUrl());
        if (!element || element->typeID() != domController::ID())
        {
            warn(std::string("Failed to find <controller> element for ") + getName(true));
            return;
        }
        const auto* controller = static_cast<const domController*>(element);
        if (controller->getMorph())
            source = controller->getMorph();
        else if (const domSkin* skin = controller->getSkin())
        {
            source = skin->getSource().getElement();
            if (source && source->typeID() == domController::ID())
                source = static_cast<const domController*>(source)->getMorph();
        }
    }
    if (!source)
    {
        warn(std::string("Failed to find source geometry for ") + getName(true));
        return;
    }
    if (source->typeID() == domGeometry::ID())
    {
        const auto* geometry = static_cast<const domGeometry*>(source);
        readPrimitives(geometry);
        readVertexData(geometry, time, offset, points, normals, colors, uvs, uvs2, true);
    }
    else if (source->typeID() == domMorph::ID())
        readMorphVertexData(static_cast<const domMorph*>(source), time, offset, points, normals, colors, uvs, uvs2);
    else
        warn(std::string("Unsupported geometry type '<") + source->getElementName() + ">' for " + getName(true));
}

// ---- Skin ------------------------------------------------------------------------------------

namespace
{
const domSkin* skinOf(const domInstance_controller* instance)
{
    const daeElement* element = instance ? instance->getUrl().getElement() : nullptr;
    if (!element || element->typeID() != domController::ID())
        return nullptr;
    return static_cast<const domController*>(element)->getSkin();
}
} // namespace

// True once the skin's <v> list has at least one entry. loadSkinWeights relies on this check when
// it uses the skin, its <vertex_weights> and <v> without testing them again.
bool ColladaAppMesh::isSkinned()
{
    const domSkin* skin = skinOf(instanceController);
    const domSkin::domVertex_weights* weightsElement = skin ? skin->getVertex_weights() : nullptr;
    return weightsElement && weightsElement->getV() && weightsElement->getV()->getValue().getCount() > 0;
}

void ColladaAppMesh::loadSkinWeights()
{
    if (!isSkinned() || !weights.empty())
        return;
    const domSkin* skin = skinOf(instanceController);
    const domSkin::domVertex_weights* vertexWeights = skin->getVertex_weights();

    VertexStreamReaders readers;
    if (const domSkin::domJoints* joints = skin->getJoints())
        readers.initFromInputs(joints->getInput_array());
    VertexStreamReaders weightReaders;
    weightReaders.initFromInputs(vertexWeights->getInput_array());
    // Joint names and inverse bind matrices come from <joints>, weights from <vertex_weights>. The
    // joint input may occur in both; the one from <vertex_weights> wins, since the <v> indices
    // refer to it.
    for (std::int32_t k = 0; k < kStreamKindCount; ++k)
        if (weightReaders.inputs[k])
        {
            readers.readers[k] = weightReaders.readers[k];
            readers.inputs[k] = weightReaders.inputs[k];
        }

    MatrixF invObject = nodeOffset;
    invObject.inverse();
    MatrixF bindShape(true);
    if (const domSkin::domBind_shape_matrix* matrix = skin->getBind_shape_matrix())
    {
        double values[16];
        const std::size_t count = std::min<std::size_t>(16, matrix->getValue().getCount());
        // The matrix may hold fewer than 16 numbers. The rest of the array is then unset, so the
        // count goes along to matrixFromValues.
        for (std::size_t k = 0; k < count; ++k)
            values[k] = matrix->getValue()[k];
        bindShape = matrixFromValues(values, count);
    }
    // Folds the inverse of nodeOffset into the bind shape, because a skin's bind data is given in
    // the space before that offset. Doing it once here leaves a single product per bone below.
    bindShape.mul(invObject);

    const ColladaSourceReader& jointReader = readers[StreamKind::Joints];
    const std::int32_t boneCount = std::max(jointReader.size(), 0);

    // Each influence is a pair (joint, weight) of the <v> list; a vertex
    // whose pairs run past the list, or a pair that names no joint or no
    // positive weight, adds nothing.
    static const domListOfUInts emptyCounts;
    const auto& counts = vertexWeights->getVcount() ? vertexWeights->getVcount()->getValue() : emptyCounts;
    const auto& pairs = vertexWeights->getV()->getValue();
    std::vector<std::uint64_t> starts(counts.getCount() + 1, 0);
    // Running start of each position's pairs in <v>, two entries per influence: counts 2 and 3
    // give starts 0, 4 and 10. The sum is 64 bits wide, so huge counts in a document do not wrap
    // it around.
    for (std::size_t v = 0; v < counts.getCount(); ++v)
        starts[v + 1] = starts[v] + 2 * std::uint64_t(counts[v]);

    // A position's influences are chosen once: every output vertex made
    // from it takes the same ones, however many corners share it.
    struct Influence
    {
        std::int32_t joint;
        float weight;
    };
    std::vector<Influence> chosen;
    std::unordered_map<std::int32_t, std::pair<std::size_t, std::size_t>> chosenFor;
    bool warned = false;
    const ColladaSourceReader& weightReader = readers[StreamKind::Weights];
    // Appends the influences of position v to chosen and returns where they start and how many
    // there are. The range is kept as indices rather than pointers, because chosen may reallocate
    // with later positions.
    const auto choose = [&](std::size_t v)
    {
        const std::size_t first = chosen.size();
        for (std::uint64_t n = 0; n < counts[v]; ++n)
        {
            const std::uint64_t at = starts[v] + 2 * n;
            if (at + 1 >= pairs.getCount())
                break;
            const std::int32_t joint = std::int32_t(std::uint32_t(pairs[at]));
            const double* values = weightReader.valuesAt(std::int32_t(std::uint32_t(pairs[at + 1])));
            // An index without values counts as weight 0, which the next test rejects.
            const float weight = values ? weightReader.floatAt(std::int32_t(std::uint32_t(pairs[at + 1]))) : 0.0f;
            // Written as !(weight > 0) so that NaN fails too; isfinite then removes infinity. What
            // passes is positive, so the sum used for scaling further down cannot be zero.
            if (joint < 0 || joint >= boneCount || !(weight > 0.0f) || !std::isfinite(weight))
                continue;
            if (chosen.size() - first < std::size_t(MaxInfluences))
            {
                chosen.push_back({joint, weight});
                continue;
            }
            if (!warned)
            {
                warn(String::format("At least one vertex has too many bone weights. Limiting to the largest %d "
                                      "influences.",
                                      MaxInfluences)
                         .c_str());
                warned = true;
            }
            // When the limit is reached, a new influence takes the place of the weakest if it is
            // strictly stronger. With a limit of four and 0.4, 0.3, 0.2, 0.1 held, a 0.15 replaces
            // the 0.1, and a 0.05 after it is dropped.
            std::size_t smallest = first;
            for (std::size_t e = first + 1; e < chosen.size(); ++e)
                if (chosen[e].weight < chosen[smallest].weight)
                    smallest = e;
            if (weight > chosen[smallest].weight)
                chosen[smallest] = {joint, weight};
        }
        return std::make_pair(first, chosen.size() - first);
    };
    // Covers the vertices of one frame, as weights do not differ between frames. If pointsPerFrame
    // is still zero, no weights are produced.
    const std::size_t outputVertices = std::min<std::size_t>(std::size_t(std::max(pointsPerFrame, 0)),
                                                             vertexTuples.size());
    for (std::size_t i = 0; i < outputVertices; ++i)
    {
        const std::int32_t v = vertexTuples[i].vertex;
        if (v < 0 || std::size_t(v) >= counts.getCount())
            continue;
        auto found = chosenFor.find(v);
        if (found == chosenFor.end())
            found = chosenFor.emplace(v, choose(std::size_t(v))).first;
        for (std::size_t e = found->second.first; e < found->second.first + found->second.second; ++e)
        {
            weightVertices.push_back(std::int32_t(i));
            weightBones.push_back(chosen[e].joint);
            weights.push_back(chosen[e].weight);
        }
    }
    // Scales the weights of each vertex to a sum of 1, which also makes up for influences dropped
    // above: 0.6 and 0.2 become 0.75 and 0.25. A run is one vertex, since the loop above wrote its
    // entries next to each other.
    for (std::size_t runStart = 0; runStart < weights.size();)
    {
        std::size_t runEnd = runStart;
        float sum = 0.0f;
        while (runEnd < weights.size() && weightVertices[runEnd] == weightVertices[runStart])
            sum += weights[runEnd++];
        for (std::size_t e = runStart; e < runEnd; ++e)
            weights[e] *= 1.0f / sum;
        runStart = runEnd;
    }

    bones.assign(std::size_t(boneCount), nullptr);
    boneBindTransforms.assign(std::size_t(boneCount), MatrixF(true));
    const ColladaSourceReader& invBindReader = readers[StreamKind::InvBindMatrices];
    for (std::int32_t b = 0; b < boneCount; ++b)
    {
        const char* boneName = jointReader.stringAt(b);
        const domNode* found = nullptr;
        const auto& skeletons = instanceController->getSkeleton_array();
        // The <skeleton> roots are searched in order and the first node with the joint's sid wins.
        // Limiting the search to them matters when several skeletons in a document use the same
        // sids.
        for (std::size_t s = 0; s < skeletons.getCount() && !found; ++s)
        {
            const daeElement* from = skeletons[s] ? skeletons[s]->getValue().getElement() : nullptr;
            const daeElement* node = from ? ColladaUtils::resolveSid(boneName, from) : nullptr;
            if (node && node->typeID() == domNode::ID())
                found = static_cast<const domNode*>(node);
        }
        // An instance without <skeleton> elements gives no starting point, so the whole document
        // is searched.
        if (skeletons.getCount() == 0)
        {
            const daeElement* node = ColladaUtils::resolveSid(boneName, instanceController->getDocument()
                                                                             ? instanceController->getDocument()->getDomRoot()
                                                                             : nullptr);
            if (node && node->typeID() == domNode::ID())
                found = static_cast<const domNode*>(node);
        }
        if (!found)
        {
            warn(String::format("Failed to find bone '%s', defaulting to instance_controller parent node '%s'",
                                  boneName, appNode->getName())
                     .c_str());
            // The entry is filled even when the bone is missing, because weightBones holds joint
            // numbers that index bones and boneBindTransforms; leaving one out would shift all
            // later joints.
            found = appNode->element();
        }
        bones[std::size_t(b)] = new ColladaAppNode(found, nullptr);

        MatrixF bind = nodeOffset;
        const MatrixF invBind = invBindReader.matrixAt(b);
        // Unless node scale is ignored, the scale within the inverse bind matrix is cancelled: a
        // column of length 0.5 gives the factor 2. A column of length zero gives 0, which avoids a
        // division by zero.
        if (!ColladaUtils::importOptions().ignoreNodeScale)
        {
            Point3F s;
            for (int column = 0; column < 3; ++column)
            {
                const Point3F axis = invBind.getColumn3F(column);
                const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
                (&s.x)[column] = length == 0.0f ? 0.0f : 1.0f / length;
            }
            bind.scale(s);
        }
        // A negative determinant means that the inverse bind matrix mirrors. Negating one axis
        // makes up for it.
        if (invBind.determinant() < 0.0f)
            bind.scale(Point3F(1.0f, 1.0f, -1.0f));
        // The product combines the scaled nodeOffset, the inverse bind matrix and the bind shape,
        // which already includes the inverse offset. The order matters, since matrix products do
        // not commute.
        boneBindTransforms[std::size_t(b)] = bind * invBind * bindShape;
    }
}
