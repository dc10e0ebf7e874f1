// TSShapeConstructor: the script object bound to one shape file. It carries
// the COLLADA import options of that file, attaches to the shape when it
// loads and raises "onLoad", whose script edits the shape through the
// constructor's methods. Every successful edit is recorded in its ChangeSet,
// which writeChangeSet stores as the body of onLoad in the script beside the
// shape, so the edits replay on every later load.
//
// Contract: at most one constructor per shape path (compared without case);
// all live in "TSShapeConstructorGroup". The shape belongs to its resource
// and is never freed here. Methods refuse with "<method> - shape not loaded"
// while no shape is attached. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/resource.h"
#include "core/util/str.h"
#include "math/mBox.h"
#include "math/mTransform.h"
#include "ts/collada/colladaImportOptions.h"

class Stream;
class TSMesh;
class TSShape;

/// The ordered, self-merging record of a constructor's edits.
class ChangeSet
{
public:
    /// Values and names are those of the recording methods.
    enum CommandType : std::int32_t
    {
        CmdAddNode,
        CmdRemoveNode,
        CmdRenameNode,
        CmdSetNodeTransform,
        CmdSetNodeParent,
        CmdAddMesh,
        CmdAddPrimitive,
        CmdRemoveMesh,
        CmdSetMeshSize,
        CmdSetMeshType,
        CmdSetMeshMaterial,
        CmdRemoveObject,
        CmdRenameObject,
        CmdSetObjectNode,
        CmdSetBounds,
        CmdRenameDetailLevel,
        CmdRemoveDetailLevel,
        CmdSetDetailLevelSize,
        CmdAddImposter,
        CmdRemoveImposter,
        CmdAddCollisionDetail,
        CmdAddSequence,
        CmdRemoveSequence,
        CmdRenameSequence,
        CmdSetSequenceCyclic,
        CmdSetSequenceBlend,
        CmdSetSequencePriority,
        CmdSetSequenceGroundSpeed,
        CmdAddTrigger,
        CmdRemoveTrigger,
        CmdInvalid,
    };

    struct Command
    {
        static constexpr std::int32_t MaxArgs = 10;

        CommandType type = CmdInvalid;
        /// Interned; spelt as the script method.
        const char* name = "";
        String argv[MaxArgs];
        std::int32_t argc = 0;

        Command() = default;
        explicit Command(const char* methodName);

        /// Extra arguments past MaxArgs are dropped.
        void addArgs(const String& arg);
        template <class... Rest>
        void addArgs(const String& arg, const Rest&... rest)
        {
            addArgs(arg);
            addArgs(rest...);
        }
        void addIntArgs(std::int32_t a, std::int32_t b);
    };

    /// Sets command.type from its name, then appends, merges or drops it.
    void add(Command& command);
    /// The statements of a fresh merge of the commands, one per line
    /// ("   %this.name("a", "b");" CR LF); arguments under folder start "./".
    void write(TSShape* shape, Stream& stream, const String& folder) const;
    void clear() { mCommands.clear(); }
    void removeAt(std::uint32_t index);
    static CommandType commandTypeOf(const char* name);

    std::size_t size() const { return mCommands.size(); }
    bool empty() const { return mCommands.empty(); }
    const Command& operator[](std::size_t index) const { return mCommands[index]; }

private:
    bool addRemoveNode(Command& command);
    bool addRenameNode(Command& command);
    bool addSetNodeTransform(Command& command);
    bool addSetNodeParent(Command& command);
    bool addRemoveMesh(Command& command);
    bool addSetMeshTypeOrMaterial(Command& command);
    bool addRemoveObject(Command& command);
    bool addRenameOwnKind(Command& command);
    bool addSetObjectNode(Command& command);
    bool addSetBounds(Command& command);
    bool addRemoveDetailLevel(Command& command);
    bool addSetDetailLevelSize(Command& command);
    bool addAddImposter(Command& command);
    bool addRemoveImposter(Command& command);
    bool addAddSequence(Command& command);
    bool addRemoveSequence(Command& command);
    bool addRenameSequence(Command& command);
    bool addToggle(Command& command);
    bool addSequenceSetter(Command& command);
    bool addTrigger(Command& command);

    void eraseSizeChangeAfter(std::size_t index, const String& oldSize);

    std::vector<Command> mCommands;
};

class TSShapeConstructor : public SimObject
{
public:
    static ConcreteClassRep<TSShapeConstructor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// SimObject's fields, then "Media", "Collada" and "Sequences".
    static void registerFields();

    /// Paths of the unit shapes collision fitting makes primitives from.
    static String smCubeShapePath;
    static String smSphereShapePath;
    static String smCapsuleShapePath;

    TSShapeConstructor();
    ~TSShapeConstructor() override;

    bool onAdd() override;
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    /// Writes baseShape as "./" and its file name: the script that declares
    /// the constructor sits in the shape's folder.
    void writeFieldLines(Stream& stream, std::uint32_t tabStop) override;

    virtual void onLoad();
    virtual void onUnload();
    virtual void attachShape(TSShape* shape);
    virtual void detachShape();

    /// The first constructor of "TSShapeConstructorGroup" whose baseShape
    /// equals path without case; null when none.
    static TSShapeConstructor* findShapeConstructor(const String& path);

    TSShape* getShape() const { return mShape; }
    const String& getBaseShape() const { return mBaseShape; }
    const ChangeSet& getChangeSet() const { return mChangeSet; }
    ChangeSet& getChangeSet() { return mChangeSet; }
    const std::vector<String>& getSequenceEntries() const { return mSequences; }
    const ColladaUtils::ImportOptions& getImportOptions() const { return mOptions; }

    /// Logs "TSShapeConstructor::<method> - shape not loaded" and gives false
    /// while no shape is attached.
    bool checkShape(const char* method) const;

    // ---- Whole shape ------------------------------------------------------------
    void dumpShape(const String& filename);
    void saveShape(const String& filename);
    void writeChangeSet();
    void notifyShapeChanged();

    // ---- Nodes, targets and objects (called after checkShape) -------------------------
    std::int32_t getNodeCount();
    std::int32_t getNodeIndex(const String& name);
    String getNodeName(std::int32_t index);
    String getNodeParentName(const String& name);
    bool setNodeParent(const String& name, const String& parentName);
    std::int32_t getNodeChildCount(const String& name);
    String getNodeChildName(const String& name, std::int32_t index);
    std::int32_t getNodeObjectCount(const String& name);
    String getNodeObjectName(const String& name, std::int32_t index);
    TransformF getNodeTransform(const String& name, bool isWorld);
    bool setNodeTransform(const String& name, const TransformF& txfm, bool isWorld);
    bool renameNode(const String& oldName, const String& newName);
    bool addNode(const String& name, const String& parentName, const TransformF& txfm, bool isWorld);
    bool removeNode(const String& name);
    std::int32_t getTargetCount();
    String getTargetName(std::int32_t index);
    std::int32_t getObjectCount();
    String getObjectName(std::int32_t index);
    std::int32_t getObjectIndex(const String& name);
    String getObjectNode(const String& name);
    bool setObjectNode(const String& objName, const String& nodeName);
    bool renameObject(const String& oldName, const String& newName);
    bool removeObject(const String& name);

    // ---- Meshes, bounds, detail levels and imposters (called after checkShape) ----
    std::int32_t getMeshCount(const String& name);
    String getMeshName(const String& name, std::int32_t index);
    std::int32_t getMeshSize(const String& name, std::int32_t index);
    bool setMeshSize(const String& name, std::int32_t size);
    String getMeshType(const String& name);
    bool setMeshType(const String& name, const String& type);
    String getMeshMaterial(const String& name);
    bool setMeshMaterial(const String& meshName, const String& matName);
    bool addMesh(const String& meshName, const String& srcShape, const String& srcMesh);
    bool removeMesh(const String& name);
    Box3F getBounds();
    bool setBounds(const Box3F& bbox);
    std::int32_t getDetailLevelCount();
    String getDetailLevelName(std::int32_t index);
    std::int32_t getDetailLevelSize(std::int32_t index);
    std::int32_t getDetailLevelIndex(std::int32_t size);
    bool renameDetailLevel(const String& oldName, const String& newName);
    bool removeDetailLevel(std::int32_t size);
    std::int32_t setDetailLevelSize(std::int32_t size, std::int32_t newSize);
    std::int32_t getImposterDetailLevel();
    String getImposterSettings(std::int32_t index);
    std::int32_t addImposter(std::int32_t size, std::int32_t equatorSteps, std::int32_t polarSteps,
                             std::int32_t dl, std::int32_t dim, bool includePoles, float polarAngle);
    bool removeImposter();

    // ---- Sequences and triggers (called after checkShape) --------------------------------
    std::int32_t getSequenceCount();
    std::int32_t getSequenceIndex(const String& name);
    String getSequenceName(std::int32_t index);
    String getSequenceSource(const String& name);
    std::int32_t getSequenceFrameCount(const String& name);
    float getSequencePriority(const String& name);
    bool setSequencePriority(const String& name, float priority);
    String getSequenceGroundSpeed(const String& name);
    bool setSequenceGroundSpeed(const String& name, const Point3F& transSpeed, const Point3F& rotSpeed);
    bool getSequenceCyclic(const String& name);
    bool setSequenceCyclic(const String& name, bool cyclic);
    String getSequenceBlend(const String& name);
    bool setSequenceBlend(const String& name, bool blend, const String& blendSeq, std::int32_t blendFrame);
    bool renameSequence(const String& oldName, const String& newName);
    bool addSequence(const String& source, const String& name, std::int32_t start, std::int32_t end, bool padRot,
                     bool padTrans);
    bool removeSequence(const String& name);
    std::int32_t getTriggerCount(const String& name);
    String getTrigger(const String& name, std::int32_t index);
    bool addTrigger(const String& name, std::int32_t keyframe, std::int32_t state);
    bool removeTrigger(const String& name, std::int32_t keyframe, std::int32_t state);

    /// A source text split at its last blank or TAB: the path before it and
    /// the sequence name after it (leading white space skipped); the whole
    /// text is the path when it has neither.
    static void splitSequenceSource(const String& source, String& path, String& sequenceName);

    /// The guarded "sequence" field: appends each non-empty text.
    static bool appendSequenceEntry(void* object, const char* array, const char* data);

private:
    static void onShapeResourceLoaded(Resource<TSShape>& resource);
    static void onShapeResourceUnloaded(const Quenor::Path& path, TSShape* shape);
    friend struct TSShapeConstructorSignals;

    /// The node list of p (-1: the roots) or its object list (-1: every object).
    void listChildren(std::int32_t p, std::vector<std::int32_t>& out) const;
    void listObjects(std::int32_t p, std::vector<std::int32_t>& out) const;
    /// Transform to shape data, local to parent when isWorld and parent >= 0.
    void toShapeTransform(const TransformF& txfm, bool isWorld, std::int32_t parent, Point3F& position,
                          QuaternionF& rotation) const;
    bool findNodeOrLog(const char* method, const String& name, std::int32_t& index) const;
    /// The sequence of that name, or -1 after "TSShapeConstructor::<method>:
    /// Could not find sequence named '<name>'".
    std::int32_t findSequenceOrLog(const char* method, const String& name) const;
    /// The named mesh, or null after "TSShapeConstructor::<method>: Could
    /// not find mesh '<name>'".
    TSMesh* findMeshOrLog(const char* method, const String& name) const;

    String mBaseShape;
    std::vector<String> mSequences;
    ChangeSet mChangeSet;
    TSShape* mShape = nullptr;
    ColladaUtils::ImportOptions mOptions;
};
