// Prefab: a scene object that stands for a group of level objects described
// in a prefab file, a script that builds a SimGroup and assigns it to
// "$ThisPrefab". The server prefab runs its file when added, keeps the
// group, places every scene object in it relative to its own transform and
// scale, follows its moves, and reloads when the file changes on disk. The
// children reach clients as ordinary ghosts; the prefab itself is ghosted
// only while the world editor is open, so that the editor can show it.
// ExplodePrefabUndoAction turns a prefab back into plain level objects.
//
// Contract: main thread only. The children belong to the child group, which
// the prefab deletes when it unloads.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "core/util/path.h"
#include "core/util/str.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "scene/sceneObject.h"
#include "util/undo.h"

class Prefab : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<Prefab> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bits of the ghost update.
    static constexpr std::uint32_t TransformMask = 0x10u;
    static constexpr std::uint32_t FileMask = 0x20u;

    Prefab();
    ~Prefab() override;

    /// On the server loads the file (watching it) and places the children;
    /// the prefab joins no scene unless the editor is open.
    bool onAdd() override;
    /// On the server unloads, deleting the children.
    void onRemove() override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// On the server the children follow.
    void setTransform(const MatrixF& transform) override;
    void setScale(const Point3F& scale) override;

    /// Raises the script callback onLoad (or the engine interface's handler).
    virtual void onLoad(SimGroup* children);

    /// Stores the name; a registered server prefab unloads and loads the
    /// new file. Refused (with an error line) on a client.
    void setFile(const String& file);
    const String& getFile() const { return mFilename; }
    /// The group the file created, or null.
    SimGroup* getChildGroup() const { return mChildGroup.getPointer(); }

    /// The prefab that owns a child object, or null.
    static Prefab* getPrefabByChild(SimObject* child);
    /// Whether the object may become part of a prefab; refusals other than
    /// for plain (non-scene) objects log a warning.
    static bool isValidChild(SimObject* object);
    /// Moves the children, placed where they stand, into "MissionGroup" and
    /// returns their group; null when there is nothing to move or no
    /// MissionGroup (logged).
    SimGroup* explode();

private:
    struct ChildPlacement
    {
        MatrixF transform;
        Point3F scale;
    };

    /// watch: register for changes of the file.
    void loadFile(bool watch);
    /// unwatch: drop the registration.
    void closeFile(bool unwatch);
    void onFileChanged(const Quenor::Path& path);
    void updateChildTransform(SceneObject* child);
    void updateChildren();
    void resetObjectBox();
    /// The file as the mount system completes it, the key of the watch and
    /// of the loading guard.
    Quenor::Path absoluteFile() const;

    String mFilename;
    SimObjectPtr<SimGroup> mChildGroup;
    std::unordered_map<SimObjectId, ChildPlacement> mChildMap;
    /// The file being watched, kept so the watch can be dropped after a
    /// change of the mounts or the current folder.
    Quenor::Path mWatchedFile;
    bool mWatching = false;

    static std::unordered_map<SimObjectId, SimObjectId> smChildToPrefabMap;
    /// Normalised names of the files being loaded now (prefab files may
    /// create prefabs), against a file that loads itself.
    static std::vector<String> smFileStack;
};

/// Explodes a prefab at once; undo deletes the exploded group, a later
/// redo explodes again when the prefab exists by then.
class ExplodePrefabUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<ExplodePrefabUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    explicit ExplodePrefabUndoAction(Prefab* prefab = nullptr);

    void undo() override;
    void redo() override;

    SimGroup* getGroup() const { return mGroup.getPointer(); }

private:
    SimObjectPtr<SimGroup> mGroup;
    SimObjectId mPrefabId = 0;
};

extern std::int32_t TypePrefabRef;
