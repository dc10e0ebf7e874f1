// How primitives, <vertices>, skins and morphs find the sources of their
// <input>s, and how a list of inputs becomes the eight vertex streams a mesh
// reads: one input per stream, texture coordinates by their lowest sets.
#pragma once

#include <cstdint>

#include <dom/domInputLocal.h>
#include <dom/domInputLocalOffset.h>
#include <dom/domSource.h>
#include <dom/domVertices.h>

#include "ts/collada/colladaUtils.h"

enum class StreamKind : std::int32_t
{
    Points = 0,
    Normals = 1,
    Colors = 2,
    UVs = 3,
    UV2s = 4,
    Joints = 5,
    Weights = 6,
    InvBindMatrices = 7,
};
inline constexpr std::int32_t kStreamKindCount = 8;

/// The semantic read into a stream ("POSITION", ...); "" for no stream.
const char* streamSemantic(StreamKind kind);

/// The element's name attribute, else its id, else "null" (also for null).
const char* elementNameOrId(const daeElement* element);

/// The <source> or <vertices> an input names among the children of its
/// grandparent (<mesh>, <skin> or <morph>); null when there is none there.
const daeElement* findInputSource(const domInputLocalOffset* input);
const daeElement* findInputSource(const domInputLocal* input);

/// Sorts inputs into one slot per stream: a VERTEX input stands for every
/// stream its <vertices> feeds; TEXCOORD inputs fill the UVs and UV2s slots
/// by ascending set; other streams keep their first input of lowest set.
void sortInputsBySemantic(const domInputLocalOffset_Array& inputs,
                          const domInputLocalOffset* (&slots)[kStreamKindCount]);
void sortInputsBySemantic(const domInputLocal_Array& inputs, const domInputLocal* (&slots)[kStreamKindCount]);

/// Puts input into slots[first..last] (last -1: first alone) before the
/// first slot whose set is greater, moving the later ones up; the input
/// pushed past last, or one that finds no place, is dropped.
void insertInputBySet(const domInputLocalOffset* input, const domInputLocalOffset* (&slots)[kStreamKindCount],
                      std::int32_t first, std::int32_t last);
void insertInputBySet(const domInputLocal* input, const domInputLocal* (&slots)[kStreamKindCount],
                      std::int32_t first, std::int32_t last);

/// Binds reader to the source of input for stream kind, through its
/// <vertices> when it names one; false when no <source> is found.
bool initReaderFromInput(const domInputLocalOffset* input, StreamKind kind, ColladaSourceReader& reader,
                         const char* const* names);
bool initReaderFromInput(const domInputLocal* input, StreamKind kind, ColladaSourceReader& reader,
                         const char* const* names);

/// The readers of one primitive's or one skin's vertex streams.
struct VertexStreamReaders
{
    ColladaSourceReader readers[kStreamKindCount];
    /// The input each stream was sorted from; null for an unused stream.
    const daeElement* inputs[kStreamKindCount] = {};

    ColladaSourceReader& operator[](StreamKind kind) { return readers[std::int32_t(kind)]; }
    const ColladaSourceReader& operator[](StreamKind kind) const { return readers[std::int32_t(kind)]; }

    void initFromInputs(const domInputLocalOffset_Array& inputs);
    void initFromInputs(const domInputLocal_Array& inputs);
};
