// The entry points the program finds in the COLLADA module (colladaModule.h).
#include "ts/collada/colladaModule.h"

extern "C" [[gnu::visibility("default")]] const ColladaModule::Entries* quenorColladaEntries()
{
    static const ColladaModule::Entries entries{&importColladaShape, &ColladaUtils::exportToCollada,
                                                &enumColladaForImport, &loadColladaLights};
    return &entries;
}
