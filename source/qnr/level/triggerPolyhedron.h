// The volume shape of triggers and physical zones: a parallelepiped given as
// a corner and three edge vectors, its script type TypeTriggerPolyhedron,
// its text and wire forms, and the mechanics both volume classes share
// (object box, clipped list, box convexes).
//
// Normals: the clipped list counts a point as inside when n . p + d <= 0 for
// every plane, so the planes built here always face out of the volume,
// whatever the handedness of the three edge vectors.
//
// Contract: main thread only. The wire reader refuses (and fails the stream)
// counts above 255 or counts the bits left cannot hold, before allocating.
#pragma once

#include <cstdint>

#include "collision/convex.h"
#include "collision/earlyOutPolyList.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "renderInstance/renderPassManager.h"
#include "scene/polyhedron.h"

class BitStream;
class SceneObject;
class SceneRenderState;

/// Console type of a PolyhedronImpl field given as twelve numbers.
extern std::int32_t TypeTriggerPolyhedron;

namespace TriggerPolyhedron
{
/// Counts above this never come from a volume and are refused on the wire.
constexpr std::uint32_t MaxWireCount = 255;

/// 8 points, 6 outward planes and 12 edges of the parallelepiped with
/// corner c and edges e1, e2, e3.
void makeParallelepiped(PolyhedronImpl& out, const Point3F& c, const Point3F& e1, const Point3F& e2,
                        const Point3F& e3);
/// Twelve numbers "cx cy cz e1 e2 e3" into out; false (out untouched) when
/// fewer than twelve are read.
[[nodiscard]] bool parseText(const char* text, PolyhedronImpl& out);
/// The twelve-number form ("%7.7f" each) into buffer; the empty text when
/// the polyhedron has no points or fewer than three edges at point 0.
void formatText(const PolyhedronImpl& polyhedron, char* buffer, std::uint32_t size);

/// Points, planes and edges, each list behind a 32-bit count.
void write(BitStream* stream, const PolyhedronImpl& polyhedron);
/// The reverse of write into out; false, with the stream failed, for a
/// count out of range or a block cut short.
[[nodiscard]] bool read(BitStream* stream, PolyhedronImpl& out);

/// The object box of the points; -0.5 .. 0.5 on every axis without points.
Box3F objectBoxOf(const PolyhedronImpl& polyhedron);
/// The clipped list takes the planes (its first 32) and maps world points
/// into the polyhedron's space: through the world-to-object matrix, then
/// divided by the object scale.
void setClipPlanes(EarlyOutPolyList& list, const PolyhedronImpl& polyhedron);
void setClipTransform(EarlyOutPolyList& list, const SceneObject& object);

/// Makes shape the object's own: copies it into own, sets the object box,
/// runs the object's setTransform (marking its update bits) and gives the
/// clipped list the planes and the transform.
void apply(SceneObject& object, PolyhedronImpl& own, const PolyhedronImpl& shape, EarlyOutPolyList& list);

/// The volume's part of a collision query: one BoxConvex of its object box
/// in querying's working list when box (world space) overlaps or touches
/// it; none when the list already holds one of this object.
void collectBoxConvex(SceneObject& object, Convex& convexList, const Box3F& box, Convex* querying);

/// The editor instance of a volume: type "Editor", drawn by render.
void submitEditorInstance(SceneRenderState* state, const RenderDelegate& render, bool translucent,
                          std::uint32_t primaryKey, std::uint32_t secondaryKey);
/// Draws the volume (object space, scaled) filled in fill, then as a black
/// wire, blended, depth-tested without writing depth.
void renderVolume(const SceneObject& object, const PolyhedronImpl& polyhedron, const ColorI& fill);
} // namespace TriggerPolyhedron
