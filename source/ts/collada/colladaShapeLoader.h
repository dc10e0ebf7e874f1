// The COLLADA shape import: a ".dae" document, or a ".kmz" archive holding
// one, turned into a shape.
#pragma once

#include "core/util/path.h"

class TSShape;

/// A new shape the caller owns, or null. No COLLADA document reader is
/// built in yet, so every document is refused with a line saying so.
TSShape* importColladaShape(const Quenor::Path& path);
