#include "ts/collada/colladaShapeLoader.h"

#include "console/console.h"

ColladaErrorHandler myErrorHandler;

void ColladaErrorHandler::handleError(daeString message)
{
    Con::errorLine("Error: %s", message ? message : "");
}

void ColladaErrorHandler::handleWarning(daeString message)
{
    Con::errorLine("Warning: %s", message ? message : "");
}

TSShape* importColladaShape(const Quenor::Path& path)
{
    // Said once per document, so a shape another tool wrote is not refused
    // without a reason.
    Con::errorLine("importColladaShape - COLLADA import is not available: '%s' cannot be loaded",
                   path.getFullPath().c_str());
    return nullptr;
}
