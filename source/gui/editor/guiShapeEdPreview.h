// GuiShapeEdPreview: the shape editor's 3D view of one shape. It loads the
// model, reports the statistics of its current detail level, hides and
// shows its objects and keeps the editor's selection indices. The editor's
// scripts drive it through its fields and methods.
//
// Contract: main thread only. Without a model the methods do nothing and
// answer false or an empty box. Selection indices are the scripts' to set;
// values outside the shape select nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/worldeditor/editTSCtrl.h"
#include "math/mBox.h"
#include "core/util/str.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

class LightInfo;
class SceneRenderState;
class TSShapeInstance;
class TSThread;

class GuiShapeEdPreview : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<GuiShapeEdPreview> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    /// The preview's own fields, then those of the editor view.
    static void registerFields();

    /// One animation thread of the model or of a mounted shape: the runtime
    /// thread (owned by its shape instance; null until a sequence that
    /// exists is set) and the editor's playback state.
    struct Thread
    {
        TSThread* key = nullptr;
        String seqName;
        std::int32_t direction = 1;
        bool pingpong = false;
    };

    enum MountType : std::int32_t
    {
        Object = 0,
        Image = 1,
        Wheel = 2,
    };

    /// A shape shown on a node of the model, with a thread of its own.
    struct MountedShape
    {
        MountedShape();
        ~MountedShape();
        MountedShape(const MountedShape&) = delete;
        MountedShape& operator=(const MountedShape&) = delete;

        std::unique_ptr<TSShapeInstance> shape;
        std::int32_t node = -1;
        MatrixF transform{true};
        MountType type = Object;
        Thread thread;
    };

    GuiShapeEdPreview();
    ~GuiShapeEdPreview() override;

    /// Makes the preview's sun on the first wake.
    bool onWake() override;

    // Camera and mouse. The perspective camera orbits orbitPos; the axis
    // views look at the shape from outside its bounds.
    bool getCameraTransform(MatrixF* out) override;
    void setDisplayType(std::int32_t type) override;
    /// No GUI cursor over the preview: the platform's arrow.
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&) override
    {
        queryArrowCursor(cursor, visible);
    }
    void on3DMouseWheelUp(const Editor3DMouseEvent& event) override;
    void on3DMouseWheelDown(const Editor3DMouseEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDragged(const GuiInputEvent& event) override;
    void onMiddleMouseDown(const GuiInputEvent& event) override;
    void onMiddleMouseUp(const GuiInputEvent& event) override;
    void onMiddleMouseDragged(const GuiInputEvent& event) override;
    void setOrbitPos(const Point3F& pos) { mOrbitPos = pos; }

    // Drawing: the frame of the model under its own sun, the grid and the
    // editor's overlays, then the node names.
    void drawWorld(const RectI& updateRect) override;
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override;
    void renderGrid() override;
    /// The skeleton, the node markers and the selected node's gizmo.
    void renderNodes();
    /// The grid's rows and columns as drawn: each clamped to 1..1000.
    Point2I drawnGridDimension() const;
    /// Centres the orbit on the current detail and zooms so it fills the view.
    void fitToShape();
    /// The node whose 16-pixel marker of the last frame holds the event's
    /// point, the nearest first; -1 for none.
    std::int32_t collideNode(const Editor3DMouseEvent& event) const;
    /// Screen x, y and depth of each node, as the last frame drew them.
    std::vector<Point3F>& projectedNodes() { return mProjectedNodes; }
    const Point3F& getCameraRot() const { return mCameraRot; }
    std::int32_t getHoverNode() const { return mHoverNode; }
    /// The bounds of the current detail's meshes under their node
    /// transforms; the box is left alone without a model or detail.
    void computeSceneBounds(Box3F& bounds) override;

    /// Drops the model; an empty path leaves the view empty (true). False,
    /// with a warning, when the shape does not load.
    bool setModel(const char* shapePath);
    /// Re-binds the model after the shape's nodes, meshes or details changed.
    void refreshShape();
    /// Marks the model's node transforms for recomputation.
    void updateNodeTransforms();
    /// computeSceneBounds's box; all zero without a model.
    Box3F computeShapeBounds();
    bool getMeshHidden(const char* name) const;
    void setMeshHidden(const char* name, bool hidden);
    void setAllMeshesHidden(bool hidden);

    /// Forces the model's detail level, whatever its smallest visible one.
    void setCurrentDetail(std::int32_t detail);
    /// The frame's detail choice and statistics; raises "onDetailChanged"
    /// when the detail level changed. state may be null (no viewport).
    void updateDetailLevel(const SceneRenderState* state);
    /// Applies the sun fields to the preview's light.
    void updateSun();

    // Threads and mounts. Indices and slots outside the lists change nothing;
    // getters answer 0 or the empty text for them.
    void addThread();
    void removeThread(std::int32_t slot);
    std::int32_t getThreadCount() const { return std::int32_t(mThreads.size()); }
    void setTimeScale(float scale);
    /// On the active thread of the model.
    void setActiveThreadSequence(const char* name, float duration, float pos, bool play);
    String getActiveThreadSequence() const;
    void refreshThreadSequences();
    void restartAllThreads();
    /// Assigns name to thread on instance; pos -1 keeps the key's position.
    /// Without force, the key's own sequence again changes nothing.
    void setThreadSequence(Thread& thread, TSShapeInstance* instance, const char* name, float duration, float pos,
                           bool play, bool force);
    /// Advances every thread by delta seconds; raises "onThreadPosChanged"
    /// for the active one.
    void updateThreads(float delta);
    /// Slot -1 appends. False for an empty or unloadable path, a shape
    /// without nodes or a slot that is neither -1 nor an existing one.
    bool mountShape(const char* shapePath, const char* nodeName, const char* type, std::int32_t slot);
    void setMountNode(std::int32_t slot, const char* nodeName);
    String getMountThreadSequence(std::int32_t slot) const;
    void setMountThreadSequence(std::int32_t slot, const char* name);
    float getMountThreadPos(std::int32_t slot) const;
    void setMountThreadPos(std::int32_t slot, float pos);
    float getMountThreadDir(std::int32_t slot) const;
    void setMountThreadDir(std::int32_t slot, float dir);
    void unmountShape(std::int32_t slot);
    void unmountAll();
    std::int32_t getMountCount() const { return std::int32_t(mMounts.size()); }
    const MountedShape* getMount(std::int32_t slot) const
    {
        return slot >= 0 && slot < getMountCount() ? mMounts[std::size_t(slot)].get() : nullptr;
    }
    const Thread* getThread(std::int32_t index) const
    {
        return index >= 0 && index < getThreadCount() ? &mThreads[std::size_t(index)] : nullptr;
    }
    /// The model's current detail and every mount's detail 0 as one mesh,
    /// centred on the model's bounds, written to path.
    void exportToCollada(const char* path);

    TSShapeInstance* getModel() const { return mModel.get(); }
    LightInfo* getSun() const { return mFakeSun.get(); }
    float getMoveSpeed() const { return mMoveSpeed; }
    float getZoomSpeed() const { return mZoomSpeed; }
    const Point3F& getOrbitPos() const { return mOrbitPos; }
    std::int32_t getCurrentDL() const { return mCurrentDL; }

    /// The selection indices when they name something of the current model;
    /// -1 otherwise.
    std::int32_t validSelectedNode() const;
    std::int32_t validSelectedObject() const;

private:
    static bool setCurrentDetailField(void* object, const char* index, const char* data);
    static bool setSunDiffuseField(void* object, const char* index, const char* data);
    static bool setSunAmbientField(void* object, const char* index, const char* data);
    static bool setSunAngleXField(void* object, const char* index, const char* data);
    static bool setSunAngleZField(void* object, const char* index, const char* data);
    static bool setThreadPosField(void* object, const char* index, const char* data);
    static const char* getThreadPosField(void* object, const char* data);
    static bool setThreadDirectionField(void* object, const char* index, const char* data);
    static const char* getThreadDirectionField(void* object, const char* data);
    static bool setThreadPingPongField(void* object, const char* index, const char* data);
    static const char* getThreadPingPongField(void* object, const char* data);
    /// The active thread, or null when "activeThread" names none.
    Thread* activeThread();

    /// mode: 0 the left button, 1 the middle one, 2 the right one.
    void handleMouseDown(const GuiInputEvent& event, std::int32_t mode);
    void handleMouseUp(const GuiInputEvent& event, std::int32_t mode);
    void handleMouseDragged(const GuiInputEvent& event, std::int32_t mode);
    void zoom(const Editor3DMouseEvent& event, float sign);

    void renderNodeAxes(std::int32_t node, const ColorI& color);
    void renderNodeName(std::int32_t node);
    void renderSunDirection();

    /// The statistics of the detail the model shows now.
    void countDetailStatistics(std::int32_t dl);
    void countCollisionMeshes();

    bool mUsingAxisGizmo = false;
    bool mEditSun = false;
    std::int32_t mGizmoDragId = 0;
    std::int32_t mSelectedNode = -1;
    std::int32_t mHoverNode = -1;
    std::vector<Point3F> mProjectedNodes;
    std::int32_t mSelectedObject = -1;
    std::int32_t mSelectedObjDetail = 0;
    Point3F mCameraRot{0.0f, 0.0f, 3.9f};
    bool mRenderOrbitGizmo = false;
    Point3F mOrbitPos{0.0f, 0.0f, 0.0f};
    float mOrbitDist = 5.0f;
    float mMoveSpeed = 1.0f;
    float mZoomSpeed = 1.0f;
    bool mFixedDetail = true;
    std::int32_t mCurrentDL = 0;
    std::int32_t mDetailSize = 0;
    std::int32_t mDetailPolys = 0;
    float mPixelSize = 0.0f;
    std::int32_t mNumMaterials = 0;
    std::int32_t mNumDrawCalls = 0;
    std::int32_t mNumBones = 0;
    std::int32_t mNumWeights = 0;
    std::int32_t mColMeshes = 0;
    std::int32_t mColPolys = 0;
    Point2I mGridDimension{30, 30};
    bool mRenderGhost = false;
    bool mRenderNodes = false;
    bool mRenderBounds = false;
    bool mRenderObjBox = false;
    bool mRenderColMeshes = false;
    bool mRenderMounts = true;
    std::unique_ptr<TSShapeInstance> mModel;
    std::unique_ptr<LightInfo> mFakeSun;
    Point3F mSunRot{45.0f, 0.0f, 135.0f};
    ColorI mSunDiffuse{255, 255, 255, 255};
    ColorI mSunAmbient{140, 140, 140, 255};
    std::vector<Thread> mThreads;
    float mTimeScale = 1.0f;
    std::int32_t mActiveThread = -1;
    std::uint32_t mLastRenderTime = 0;
    std::vector<std::unique_ptr<MountedShape>> mMounts;
};

extern std::int32_t TypeGuiShapeEdPreviewRef;
