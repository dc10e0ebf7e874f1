// EditorIconRegistry: the icon texture of each class for the editors. Icons
// are looked up by class name without regard to case; a class without its
// own icon shows the icon of its nearest ancestor that has one, then the
// default icon. Scripts fill it, usually from a folder of images named
// after the classes.
//
// Contract: main thread only. One registry for the whole program; it is
// empty until scripts fill it and holds one texture reference per entry.
#pragma once

#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "gfx/gfxTextureObject.h"

class AbstractClassRep;
class SimObject;

class EditorIconRegistry
{
public:
    EditorIconRegistry() = default;
    ~EditorIconRegistry();
    EditorIconRegistry(const EditorIconRegistry&) = delete;
    EditorIconRegistry& operator=(const EditorIconRegistry&) = delete;

    static EditorIconRegistry& get();

    /// An image that does not load changes nothing.
    void add(const String& className, const String& imagePath, bool overwrite = true);
    /// Adds imagePath + className for every class (a folder path must end in
    /// its separator) and loads the default icon from imagePath + "default".
    void loadFromPath(const String& imagePath, bool overwrite = true);

    GFXTexHandle findIcon(const AbstractClassRep* classRep);
    GFXTexHandle findIcon(const char* className);
    GFXTexHandle findIcon(const SimObject* object);

    void clear();
    std::uint32_t size() const { return mIcons.size(); }
    const GFXTexHandle& getDefaultIcon() const { return mDefaultIcon; }

private:
    HashTable<String, GFXTexHandle, StringNoCaseKeyTraits> mIcons;
    GFXTexHandle mDefaultIcon;
};
