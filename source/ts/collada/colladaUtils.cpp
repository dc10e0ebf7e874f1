// The process-wide COLLADA import options.
#include "ts/collada/colladaUtils.h"

ColladaUtils::ImportOptions& ColladaUtils::importOptions()
{
    static ImportOptions sOptions;
    return sOptions;
}
