// The COLLADA readers the shape import builds on: the import options, the up
// axis, effect and image look-ups, the repairs of exporters' quirks, the
// triangle lists of every primitive kind, <source> reading and animation
// curves. Documents are collada-dom's COLLADA 1.4 object model; messages go
// through the library's current error handler (daeErrorHandler::get()).
// Main thread only, like the documents themselves.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <dae.h>
#include <dae/daeErrorHandler.h>
#include <dom/domCOLLADA.h>
#include <dom/domConstants.h>
#include <dom/domEffect.h>
#include <dom/domImage.h>
#include <dom/domPolygons.h>
#include <dom/domPolylist.h>
#include <dom/domProfile_COMMON.h>
#include <dom/domSource.h>
#include <dom/domTriangles.h>
#include <dom/domTrifans.h>
#include <dom/domTristrips.h>
#include <dom/domTypes.h>

#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "ts/collada/colladaImportOptions.h"

class OptimizedPolyList;

namespace ColladaUtils
{
/// Parses a COLLADA 1.4 document from text into dae under uri; null, with the
/// error handler's message "Could not parse <name>: <why>", when it cannot.
/// Only well-formed XML without a DTD or entities, of bounded depth and at
/// most maxDocumentSize() bytes, reaches collada-dom (checkDocumentText, one
/// scan before the one parse), whose own reader expands entities, recurses
/// once per nesting level and never returns from an unknown element that
/// the end of the text cuts off. The database of a DocumentDatabase parses
/// with the import's reader (colladaTextReader.h).
/// Backslashes in the text of <init_from> elements reach it as '/'. The
/// messages name the document shownName, or uri without one.
domCOLLADA* openFromMemory(DAE& dae, const char* uri, const char* text, const char* shownName = nullptr);

/// An <init_from> text whose backslashes openFromMemory turned to '/': as
/// the document wrote it and as it was parsed, both with their character
/// references read and their outer white space dropped.
struct RewrittenUri
{
    std::string written;
    std::string parsed;
};
/// The texts openFromMemory rewrote for the document of root, in document
/// order, handed over once (fixupImageUris warns about them).
std::vector<RewrittenUri> takeRewrittenUris(const domCOLLADA* root);

/// The largest document read, in bytes: "$pref::Collada::MaxDocumentSize"
/// when it is a positive number, else 512 MiB. An archive's member counts
/// by the size it inflates to.
std::uint64_t maxDocumentSize();
/// The largest ratio of an archive member's inflated size to its stored
/// size that is read: "$pref::Collada::MaxArchiveRatio" when it is a
/// positive number, else 200.
std::uint64_t maxArchiveRatio();

/// The process-wide options, made with their defaults on first use (safe under
/// concurrent first calls). Loads read and write it without a lock.
ImportOptions& importOptions();

/// Writes polyList as one COLLADA 1.4 mesh document at target (replaced only
/// once written whole); an error line when it cannot be written.
void exportToCollada(const Quenor::Path& target, const OptimizedPolyList& polyList);
/// The first image file for path with any registered image extension, looked
/// for in its folder and then in each parent folder; empty when none.
Quenor::Path findTextureFile(const Quenor::Path& path);

/// Turns a transform from the options' up axis to the engine's Z up in place
/// (M becomes R * M); Z up and DEFAULT leave it alone.
void applyUpAxis(MatrixF& matrix);

/// A scoped id of the document resolved from container, without any member
/// selection ("(r)(c)", "(n)", ".name") on its last part: the library's
/// resolver would index the element's values with it unchecked. Null when
/// nothing is named.
daeElement* resolveSid(const char* sid, const daeElement* container);
/// The key under which what sid names from container is kept: its document
/// and its text, since a scoped id names from the element of its first part
/// wherever it is read. Empty for one read from its container ("./...").
std::string sidKey(const char* sid, const daeElement* container);

// Effect look-ups: null when a link is missing; every argument may be null.
const domProfile_COMMON* findCommonProfile(const domEffect* effect);
const domCommon_color_or_texture_type* findDiffuse(const domEffect* effect);
const domCommon_color_or_texture_type* findSpecular(const domEffect* effect);
const domFx_sampler2D_common* findTextureSampler(const domEffect* effect,
                                                 const domCommon_color_or_texture_type* colorOrTexture);

/// The texture path (no extension) of the image behind a sampler, or "".
/// shapePath is the document being loaded: relative image files are found
/// beside it.
String findSamplerImagePath(const domEffect* effect, const domFx_sampler2D_common* sampler,
                            const Quenor::Path& shapePath);
/// The texture path (no extension) of an image's file: beside the shape for a
/// relative file, relative to the program's folder for an absolute one, and
/// the bare file name for one outside the program's folder. "" without <init_from>.
String imagePathFromInitFrom(const domImage* image, const Quenor::Path& shapePath);

// ---- Document repairs, run once after parsing and before anything is read.
// Each one warns through the error handler for what it changes; running them
// again finds nothing left to change.

/// The seven steps below, in this order.
void fixupDocument(domCOLLADA* root);
void fixupDiffuseImageTextures(domCOLLADA* root);
void fixupImageUris(domCOLLADA* root);
void fixupTransparentOpaque(domCOLLADA* root);
void checkBindShapeMatrices(domCOLLADA* root);
void fixupJointSources(domCOLLADA* root);
void addCatchAllAnimationClip(domCOLLADA* root);
/// What the visibility repair made of each target it met, by sidKey: the
/// target a channel naming it is given, or "" when it needs none. A channel
/// naming a target met before is treated as the first one was, without a
/// search below the target's node.
using VisibilityRepairs = std::unordered_map<std::string, std::string>;
/// For one <animation> and, recursively, the animations nested in it.
void addVisibilityTargets(domAnimation* animation);
void addVisibilityTargets(domAnimation* animation, VisibilityRepairs& repairs);
} // namespace ColladaUtils

// ---- Primitive readers

/// One primitive element of a <mesh> as a flat triangle list: each corner
/// takes indexStride() indices, one per input offset, three corners per
/// triangle, in the element's order. Index values are the document's; the
/// callers check them against their sources.
class BasePrimitive
{
public:
    virtual ~BasePrimitive() = default;

    /// The element's name ("triangles", "polylist", ...), for messages.
    virtual const char* elementName() const = 0;
    /// The material attribute; null when absent.
    virtual const char* materialSymbol() const = 0;
    virtual const domInputLocalOffset_Array& inputList() const = 0;
    /// 1 + the largest input offset; 0 without inputs.
    virtual std::int32_t indexStride() const = 0;
    /// Built on the first call and kept. Null only for a <triangles> without
    /// <p>; empty for an element that cannot be read (warned once).
    virtual const domListOfUInts* triangleIndices() = 0;

    /// A reader for a <triangles>, <tristrips>, <trifans>, <polygons> or
    /// <polylist>, owned by the caller; null for any other element.
    static BasePrimitive* create(const daeElement* element);
};

template <class T>
class ColladaPrimitive final : public BasePrimitive
{
public:
    explicit ColladaPrimitive(const daeElement* element);
    ~ColladaPrimitive() override;
    ColladaPrimitive(const ColladaPrimitive&) = delete;
    ColladaPrimitive& operator=(const ColladaPrimitive&) = delete;

    const char* elementName() const override;
    const char* materialSymbol() const override;
    const domInputLocalOffset_Array& inputList() const override;
    std::int32_t indexStride() const override { return mStride; }
    const domListOfUInts* triangleIndices() override;

private:
    const T* mPrimitive;
    domListOfUInts* mTriangles = nullptr;
    std::int32_t mStride = 0;
    /// An input offset too large to index with: the element gives no triangles.
    bool mBadOffset = false;
};

// ---- Sources

/// One <source> seen through its <technique_common> <accessor>. Entries are
/// item numbers; every read is checked against the accessor and the array.
class ColladaSourceReader
{
public:
    /// Binds the source and the positions of the wanted parameter names (a
    /// list ended by ""): a name the accessor lacks keeps its position in the
    /// list. Without names, every parameter in order. Always true.
    bool init(const domSource* source, const char* const* names = nullptr);

    /// The accessor's count, at most the items the source's array begins
    /// (a last item may be short); 0 without accessor. Counts are taken when
    /// the reader is bound: the source is not changed while it is read.
    std::int32_t size() const { return mSize; }
    /// The accessor's stride; 0 without accessor.
    std::int32_t stride() const { return mStride; }
    /// The bound source; null before init.
    const domSource* source() const { return mSource; }
    /// The stride values of item index, or null when the index is out of
    /// range, the source has no <float_array> or the item runs past it.
    const double* valuesAt(std::int32_t index) const;
    /// The first wanted value of item index; 0 when it cannot be read.
    float floatAt(std::int32_t index) const;
    /// The first two wanted values; (0, 0) when they cannot be read.
    Point2F point2At(std::int32_t index) const;
    /// The first three wanted values; (1, 0, 0) when they cannot be read.
    Point3F point3At(std::int32_t index) const;
    /// The wanted values as bytes (x 255, clamped to 0..255, truncated);
    /// alpha is 255 unless the stride is 4. White when they cannot be read.
    ColorI colorAt(std::int32_t index) const;
    /// Sixteen values from the item's start as a row-major matrix; identity
    /// when they cannot be read.
    MatrixF matrixAt(std::int32_t index) const;
    /// Entry index * stride of the <Name_array>, else of the <IDREF_array>;
    /// "" when there is none.
    const char* stringAt(std::int32_t index) const;

private:
    /// The item's values when the whole item and `needed` values from its
    /// start lie in the <float_array>; otherwise null.
    const double* valuesAt(std::int32_t index, std::uint64_t needed) const;
    /// 1 + the largest of the first `count` wanted offsets.
    std::uint64_t valuesNeeded(std::uint32_t count) const;
    /// Wanted value k of an item read through valuesAt(index, needed).
    double wanted(const double* values, std::uint32_t k) const;

    void cacheCounts();

    const domSource* mSource = nullptr;
    const domAccessor* mAccessor = nullptr;
    const domListOfFloats* mFloats = nullptr;
    std::int32_t mSize = 0;
    std::int32_t mStride = 0;
    Vector<std::uint32_t> mOffsets;
};

// ---- Animation curves

/// One animation <channel>: which values of its target element it drives
/// and their value at a time.
struct AnimCurve
{
    /// Set by the importer for the curves of the clip being sampled.
    bool active = false;
    ColladaSourceReader keyTimes;
    ColladaSourceReader keyValues;
    ColladaSourceReader inTangents;
    ColladaSourceReader outTangents;
    ColladaSourceReader interpolationNames;
    /// The first target value driven, and how many follow it.
    std::int32_t valueOffset = 0;
    std::int32_t valueCount = 0;

    /// Reads "(r)(c)", "(n)" or a member suffix (from suffixes, a list ended
    /// by "") off the target; otherwise the whole element of fullCount
    /// values. A range outside the element drives nothing (valueCount 0),
    /// with a warning.
    void parseTarget(const char* target, std::int32_t fullCount, const char* const* suffixes);
    /// The curve's value of element (0-based within one key) at time. Reads
    /// only values the sources hold: missing ones count as 0.
    void evaluate(float time, std::uint32_t element, double& value) const;

private:
    /// Entry k: the latest key time among keys 1 to k + 1 (times that are
    /// no number take no part), so the segment of a time is the first entry
    /// past it, found by halving, for keys in any order. Made on the first
    /// evaluation for the keys of that source and count.
    const std::vector<float>& segmentEnds(std::int32_t keys) const;
    mutable std::vector<float> mSegmentEnds;
    mutable const domSource* mSegmentSource = nullptr;
    mutable std::int32_t mSegmentKeys = -1;
};

/// The curves that drive one element, attached to it as its user data, each
/// curve also the user data of its <channel>. The list owns its curves;
/// whoever made the list owns it and frees it before the document.
class AnimCurveList
{
public:
    explicit AnimCurveList(daeElement* element) : mElement(element) {}
    ~AnimCurveList();
    AnimCurveList(const AnimCurveList&) = delete;
    AnimCurveList& operator=(const AnimCurveList&) = delete;

    /// The list attached to element; null when none is.
    static AnimCurveList* of(const daeElement* element);

    daeElement* element() const { return mElement; }
    const std::vector<AnimCurve*>& curves() const { return mCurves; }
    /// Takes curve, which channel's user data now points to.
    void add(AnimCurve* curve, daeElement* channel);
    /// Frees the curve added last, and clears its channel's user data.
    void removeLast();

    /// Writes the value of every active curve at time (when not negative)
    /// over values[0..count): each curve its own target range.
    void apply(float time, double* values, std::int32_t count) const;

private:
    daeElement* mElement;
    // Grown by doubling: every clip's curves of one element join one list.
    std::vector<AnimCurve*> mCurves;
    std::vector<daeElement*> mChannels;
};
