// The editors' class icon table and its script functions.
#include "gui/worldeditor/editorIconRegistry.h"

#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleObject.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
// Turns any load failure into an empty handle, so callers have a single thing to test.
GFXTexHandle loadIcon(const String& path)
{
    GFXTexHandle texture;
    if (!texture.setFromFile(path, &GFXDefaultPersistentProfile, "EditorIconRegistry icon"))
        return GFXTexHandle();
    return texture;
}
} // namespace

EditorIconRegistry::~EditorIconRegistry() = default;

// Built on the first call, so it is ready however early in the program's start that call comes.
EditorIconRegistry& EditorIconRegistry::get()
{
    static EditorIconRegistry sRegistry;
    return sRegistry;
}

void EditorIconRegistry::add(const String& className, const String& imagePath, bool overwrite)
{
    // The image is loaded before the table is touched, so a failed load leaves an existing entry
    // as it was, even with overwrite set.
    GFXTexHandle texture = loadIcon(imagePath);
    if (!texture)
        return;
    // insertUnique leaves an existing entry alone and returns it, so replacing the icon is a
    // separate step that needs overwrite.
    auto [node, inserted] = mIcons.insertUnique(className, texture);
    if (!inserted && overwrite)
        node->value = texture;
}

void EditorIconRegistry::loadFromPath(const String& imagePath, bool overwrite)
{
    // The path and the class name are joined as they are: "icons/" and Gizmo give "icons/Gizmo".
    // Classes without an image are simply skipped by add.
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
        add(String(rep->getClassName().c_str()), imagePath + String(rep->getClassName().c_str()), overwrite);
    // The default icon ignores overwrite. It is dropped first, and if the new one does not load it
    // stays empty.
    mDefaultIcon = nullptr;
    mDefaultIcon = loadIcon(imagePath + String("default"));
}

GFXTexHandle EditorIconRegistry::findIcon(const AbstractClassRep* classRep)
{
    // Goes from the class itself up to its parents, so the nearest icon wins. A null classRep
    // skips the loop and gives the default icon.
    for (const AbstractClassRep* rep = classRep; rep; rep = rep->getParentClass())
    {
        const auto* node = mIcons.find(String(rep->getClassName().c_str()));
        if (node && node->value)
            return node->value;
    }
    return mDefaultIcon;
}

GFXTexHandle EditorIconRegistry::findIcon(const char* className)
{
    const String name(className ? className : "");
    // The table is asked first, so a name that scripts added works even if it belongs to no class.
    if (const auto* node = mIcons.find(name); node && node->value)
        return node->value;
    // The name has no entry of its own, so its class is looked up to reach the ancestors' icons.
    // The comparison ignores case, as the table's keys do.
    for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
        if (rep->getClassName().c_str() && strcasecmp(rep->getClassName().c_str(), name.c_str()) == 0)
            return findIcon(rep);
    // Reached only for names that are neither in the table nor a class. The caller still gets the
    // default icon, which may be empty.
    Con::errorLine("EditorIconRegistry::findIcon, passed className %s was not an AbstractClassRep!",
                   name.c_str());
    return mDefaultIcon;
}

GFXTexHandle EditorIconRegistry::findIcon(const SimObject* object)
{
    return object ? findIcon(object->getClassRep()) : mDefaultIcon;
}

void EditorIconRegistry::clear()
{
    mIcons.clear();
    mDefaultIcon = nullptr;
}

// ---- Script functions -------------------------------------------------------

namespace
{
// A local static, so the scope exists as soon as the first registration below asks for it, and all
// of them share the same one.
EngineExportScope& iconRegistryScope()
{
    static EngineExportScope sScope("EditorIconRegistry", &EngineExportScope::root(), "");
    return sScope;
}

/// "true" in any case, or a number other than 0.
bool readOverwrite(const char* text)
{
    if (!text)
        return false;
    // strtod reads a leading number and gives 0 for other text, so "TRUE", "1" and "2x" are true
    // while "0", "yes" and empty text are false.
    return strcasecmp(text, "true") == 0 || std::strtod(text, nullptr) != 0.0;
}

// Scripts receive the texture's path in place of a handle; an empty handle becomes an empty
// string.
String iconPath(const GFXTexHandle& texture)
{
    return texture ? texture->mPath : String();
}

void scriptAdd(String className, String imagePath, const char* overwrite)
{
    EditorIconRegistry::get().add(className, imagePath, readOverwrite(overwrite));
}

void scriptLoadFromPath(String imagePath, const char* overwrite)
{
    EditorIconRegistry::get().loadFromPath(imagePath, readOverwrite(overwrite));
}

void scriptClear()
{
    EditorIconRegistry::get().clear();
}

String scriptFindIconByClassName(String className)
{
    return iconPath(EditorIconRegistry::get().findIcon(className.c_str()));
}

String scriptFindIconBySimObject(const char* object)
{
    SimObject* found = Sim::lookupObject(object ? object : "");
    // An unknown object gives an empty string, whereas an unknown class name in
    // scriptFindIconByClassName gives the default icon's path.
    if (!found)
    {
        // The argument is text: printed as text.
        Con::warnLine("EditorIconRegistry::findIcon, parameter %s was not a SimObject!",
                      object ? object : "");
        return String();
    }
    return iconPath(EditorIconRegistry::get().findIcon(found));
}
} // namespace

// The default for overwrite is the text "true", which readOverwrite parses like any other
// argument.
ENGINE_SCRIPT_STATIC_FUNCTION(EditorIconRegistry, add, iconRegistryScope(), scriptAdd,
                              "void add( String className, String imageFile, const char* overwrite )", "",
                              "true");
ENGINE_SCRIPT_STATIC_FUNCTION(EditorIconRegistry, loadFromPath, iconRegistryScope(), scriptLoadFromPath,
                              "void loadFromPath( String imagePath, const char* overwrite )", "", "true");
ENGINE_SCRIPT_STATIC_FUNCTION0(EditorIconRegistry, clear, iconRegistryScope(), scriptClear, "void clear()",
                               "");
ENGINE_SCRIPT_STATIC_FUNCTION(EditorIconRegistry, findIconByClassName, iconRegistryScope(),
                              scriptFindIconByClassName, "String findIconByClassName( String className )",
                              "");
ENGINE_SCRIPT_STATIC_FUNCTION(EditorIconRegistry, findIconBySimObject, iconRegistryScope(),
                              scriptFindIconBySimObject, "String findIconBySimObject( const char* object )",
                              "");
