// A shape the shape tests build in memory: two sub-shapes, three visible
// details, a billboard and a collision detail, a cyclic and a blend
// sequence with keys and triggers, standard, shared, skinned and sorted
// meshes and a translucent material. Radii are whole numbers, as the file
// stores them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ts/tsShape.h"

namespace test
{
std::unique_ptr<TSShape> makeSampleShape();
/// The bytes TSShape::write gives for the shape.
std::vector<std::uint8_t> writeShapeBytes(TSShape& shape);
/// A shape read from bytes, or null (the reader's log lines are kept).
std::unique_ptr<TSShape> readShapeBytes(const std::vector<std::uint8_t>& bytes);
/// Writes the sample shape as a ".dts" file at path (a native path).
bool writeSampleShapeFile(const std::string& path);
/// Writes the sample shape with its billboard cut down to one row of four
/// 32-pixel pictures of detail 0 (64 x 64 sheets) at path (a native path).
bool writeSmallBillboardShapeFile(const std::string& path);
} // namespace test
