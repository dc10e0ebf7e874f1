// What the COLLADA import registers at start: its shape formats and the
// import tools' script functions. They reach the import through
// colladaModule.h, so that the program registers them without loading it.
#include "console/engine/engineAPI.h"
#include "core/module.h"
#include "ts/collada/colladaModule.h"
#include "ts/loader/tsShapeLoader.h"

// The strings passed here are the signature and help text scripts see. Both parameters of this one
// are required: neither the prototype nor the usage text gives a default.
ENGINE_SCRIPT_FUNCTION(
    enumColladaForImport, enumColladaForImport,
    "bool enumColladaForImport( const char* shapePath, const char* ctrl )",
    "(string shapePath, GuiTreeViewCtrl ctrl) Collect scene information from a COLLADA file "
    "and store it in a GuiTreeView control.\n@param shapePath COLLADA filename\n@param ctrl "
    "GuiTreeView control to add elements to\n@return true if successful, false "
    "otherwise\n@ingroup Editors\n@internal");
// The last two parameters default to empty strings in the prototype, so a script may call this
// with the file name alone.
ENGINE_SCRIPT_FUNCTION(
    loadColladaLights, loadColladaLights,
    "bool loadColladaLights( const char* filename, const char* parentGroup = \"\", const char* "
    "baseObject = \"\" )",
    "(string filename, SimGroup parentGroup=MissionGroup, SimObject baseObject=-1)Load all "
    "light instances from a COLLADA (.dae) file and add to the scene.\n@param filename COLLADA "
    "filename to load lights from\n@param parentGroup (optional) name of an existing simgroup "
    "to add the new lights to (defaults to MissionGroup)\n@param baseObject (optional) name of "
    "an object to use as the origin (useful if you are loading the lights for a collada scene "
    "and have moved or rotated the geometry)\n@return true if successful, false "
    "otherwise\n\n@tsexample\n// load the lights in room.dae\n"
    "loadColladaLights(\"art/shapes/collada/room.dae\");\n@endtsexample\n\n@ingroup "
    "Editors\n@internal");

namespace _ColladaShapeLoader
{
// The single instance, gModuleInst, exists from static initialisation on, but no format is
// registered until initialize runs.
struct _ModuleInst final : Module
{
    // Formats go into TSShapeLoader's registry, so this module's initialisation is ordered after
    // that of the module named "ShapeLoader". The name is matched as text and has to follow any
    // renaming there.
    Dependency mAfterShapeLoader{this, ModeInitialize, Dependency::DependencyAfter, "ShapeLoader"};
    const char* getName() const override { return "ColladaShapeLoader"; }
    void initialize() override
    {
        // Each call pairs a display name with a file extension, given without its dot.
        TSShapeLoader::registerFormat(String("Collada"), String("dae"));
        TSShapeLoader::registerFormat(String("Google Earth"), String("kmz"));
    }
} gModuleInst;
} // namespace _ColladaShapeLoader
