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
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

class LightInfo;
class SceneRenderState;
class TSShapeInstance;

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

    GuiShapeEdPreview();
    ~GuiShapeEdPreview() override;

    /// Makes the preview's sun on the first wake.
    bool onWake() override;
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
    float mTimeScale = 1.0f;
    std::int32_t mActiveThread = -1;
    std::uint32_t mLastRenderTime = 0;
};

extern std::int32_t TypeGuiShapeEdPreviewRef;
