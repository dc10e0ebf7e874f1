// PersistenceManager: edits object declarations inside the script files they
// came from. Objects are queued by marking them dirty (with the file to write
// them to); nothing is written until saveDirty or saveDirtyObject runs, which
// visit the files in order and each object of a file in declaration order.
//
// Contract: between operations no file is loaded. Every report is a console
// line; an operation that could not load or write a file answers false.
// Objects on the lists are held weakly (never ending an object, whatever its
// flags): a deleted object's entries drop out at the next save. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/declarationModel.h"
#include "console/sim/simObject.h"
#include "console/sim/simObjectRef.h"
#include "core/strings/stringTable.h"

class PersistenceManager : public SimObject
{
public:
    static ConcreteClassRep<PersistenceManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    /// An object waiting to be written, and the file it goes to.
    struct DirtyObject
    {
        WeakRefPtr<SimObject> object;
        InternedString fileName;
    };

    /// A field to cut from an object's declaration when it is next written.
    struct RemoveFieldEntry
    {
        WeakRefPtr<SimObject> object;
        InternedString fieldName;
        std::uint32_t arrayPos = 0;
    };

    /// One declaration of the loaded file; built by the file model.
    using ParsedObject = ::ParsedObject;

    PersistenceManager() = default;
    /// Frees everything without writing.
    ~PersistenceManager() override;

    bool onAdd() override { return SimObject::onAdd(); }
    void onRemove() override { SimObject::onRemove(); }

    /// Queues the object for the file (expanded), or for the file it came
    /// from; false, with an error line, when it has neither.
    bool setDirty(SimObject* object, const char* fileName = nullptr);
    /// Drops the object's dirty entry and its remove-list entries.
    void removeDirty(SimObject* object);
    bool isDirty(SimObject* object) const;
    bool hasDirty() const { return !mDirtyObjects.empty(); }
    std::uint32_t getDirtyObjectCount() const { return static_cast<std::uint32_t>(mDirtyObjects.size()); }
    /// The object of entry index, or null (gone, or out of range with a warning).
    SimObject* getDirtyObject(std::int32_t index) const;
    const std::vector<DirtyObject>& getDirtyList() const { return mDirtyObjects; }
    void listDirty() const;

    /// Writes every dirty object into its file, then empties the lists.
    /// False when a file could not be loaded or written.
    bool saveDirty();
    /// Writes one dirty object; false (the entry stays) when its file cannot be loaded.
    bool saveDirtyObject(SimObject* object);
    /// Forgets the loaded file and both lists without writing.
    void clearAll();
    /// Cuts the object's declaration from the file (or from the file it came from).
    void removeObjectFromFile(SimObject* object, const char* fileName = nullptr);
    /// Deletes every live object the file declares by name and whose
    /// declaration came from that file, never the root group or this
    /// manager; the file is not changed.
    void deleteObjectsFromFile(const char* fileName);
    /// Queues a field ("name" or "name[n]") to cut when the object is next written.
    void addRemoveField(SimObject* object, const char* fieldName);
    const std::vector<RemoveFieldEntry>& getRemoveList() const { return mRemoveFields; }

private:
    DirtyObject* findDirty(SimObject* object);
    const DirtyObject* findDirty(SimObject* object) const;
    /// Drops the entries whose objects are gone, then sorts by file and line.
    void sortDirtyList();
    /// Drops the entries whose objects are gone.
    void pruneLists();

    // ---- File model -------------------------------------------------------
    // Loading a script file into lines and declarations, editing them and
    // writing them back. Only these members touch file text.

    /// Loads the file and its declarations (a missing file loads empty);
    /// false when it cannot be read.
    bool readFile(const char* fileName);
    /// Writes the loaded lines back (CR LF line ends) through a temporary
    /// file, then clears the file data. False, the old file kept, on failure.
    bool writeFile();
    /// Drops the loaded lines and declarations.
    void clearFileData();
    /// Writes one live object (and its members) into the loaded file.
    bool writeObjectFields(SimObject* object, ParsedObject* parent);
    /// Appends a new block for the object before line at; returns it.
    ParsedObject* writeObjectHeader(SimObject* object, const std::vector<std::string>& lines, std::int32_t at,
                                    ParsedObject* parent);
    /// The declaration of a live object under parent, or null.
    ParsedObject* findParsedObject(SimObject* object, ParsedObject* parent);
    /// Cuts the declaration's text from the loaded lines.
    void removeObjectText(ParsedObject* declaration);
    bool isFileLoaded() const { return mFile.isLoaded(); }
    bool findRemoveField(SimObject* object, InternedString fieldName, std::uint32_t arrayPos) const;
    /// Adds field lines to a declaration, giving a bodyless one its braces.
    void addFieldLines(ParsedObject* declaration, const std::vector<std::string>& lines);
    /// The line before which a new member block of the declaration goes.
    std::int32_t getMemberInsertLine(ParsedObject* declaration);
    /// Replaces a property's value with value, quoted for the script.
    void rewriteValue(ParsedProperty& property, const char* value, bool addQuotes);

    std::vector<DirtyObject> mDirtyObjects;
    std::vector<RemoveFieldEntry> mRemoveFields;
    DeclarationModel mFile;
    /// Objects being written in this pass (sets may hold each other).
    std::vector<SimObject*> mWriting;
};
