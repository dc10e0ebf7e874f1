#include "ts/collada/colladaShapeLoader.h"

#include "console/console.h"

TSShape* importColladaShape(const Quenor::Path& path)
{
    // Said once per document, so a shape another tool wrote is not refused
    // without a reason.
    Con::errorLine("importColladaShape - COLLADA import is not available: '%s' cannot be loaded",
                   path.getFullPath().c_str());
    return nullptr;
}
