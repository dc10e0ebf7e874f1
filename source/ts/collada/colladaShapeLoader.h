// The COLLADA shape import: a ".dae" document, or a ".kmz" archive holding
// one, turned into a shape.
#pragma once

#include <dae/daeErrorHandler.h>

#include "core/util/path.h"

class TSShape;

/// A new shape the caller owns, or null. No COLLADA document reader is
/// built in yet, so every document is refused with a line saying so.
TSShape* importColladaShape(const Quenor::Path& path);

/// The COLLADA library's messages as console error lines: "Error: %s" and
/// "Warning: %s". The import installs myErrorHandler before it reads a
/// document (daeErrorHandler::setErrorHandler).
class ColladaErrorHandler final : public daeErrorHandler
{
public:
    void handleError(daeString message) override;
    void handleWarning(daeString message) override;
};

extern ColladaErrorHandler myErrorHandler;
