// GuiObjectView: a 3D view of one shape model in its own small viewport,
// with an optional second model mounted on a node of the first, one playing
// sequence, an orbit camera the mouse turns and zooms, and a directional
// light of its own.
//
// Contract: main thread only. A model loaded from a file is owned and
// animated by the view; a model handed in as an instance is borrowed: the
// view only draws it, holds it weakly (deleting it leaves the view without
// a model) and forgets it when it goes to sleep. The mounted model and the
// light are always owned.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gui/3d/guiTSControl.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

struct Box3F;
class LightInfo;
class TSShapeInstance;
class TSThread;

class GuiObjectView : public GuiTSCtrl
{
    using Parent = GuiTSCtrl;

public:
    static ConcreteClassRep<GuiObjectView> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    GuiObjectView();
    ~GuiObjectView() override;

    bool onWake() override;
    void onSleep() override;
    /// Reloads, re-skins, re-mounts or relights after a script assignment.
    void onStaticModified(const char* slotName, const char* newValue) override;

    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDragged(const GuiInputEvent& event) override;

    /// The orbit camera; always answers.
    bool queryCamera(ViewCameraQuery& query) override;
    /// Animates and draws the model (and the mounted one) lit by the view's
    /// light through the client scene's diffuse pass; nothing without a model.
    void drawWorld(const RectI& updateRect) override;

    /// The callbacks: a native hook when set, else the script method.
    virtual void onMouseEnter();
    virtual void onMouseLeave();

    // ---- Models ------------------------------------------------------------------
    /// Loads the primary model from a shape file (owned); a warning and no
    /// model when the file is missing or not a shape.
    void setObjectModel(const String& shapeName);
    /// Shows a ready instance (borrowed); null is refused with a warning.
    void setObjectModel(TSShapeInstance* model);
    /// Loads the model mounted on the primary one.
    void setMountedObject(const String& shapeName);
    /// Deletes an owned primary model; no model afterwards.
    void unloadModel();
    void setSkin(const String& name);
    void setMountSkin(const String& name);
    void setSequence(std::int32_t index);
    void setSequenceName(const String& name);
    /// The node "mount<index>" of the primary model.
    void setMountNode(std::int32_t index);
    void setMountNode(const String& name);

    // ---- Camera and light ----------------------------------------------------------
    /// Clamped to the orbit limits, the upper one first.
    void setOrbitDistance(float distance);
    void setCameraSpeed(float factor) { mCameraSpeed = factor; }
    /// Angles in degrees; only the lower orbit limit applies to distance.
    void setCameraRotation(float x, float y, float z, float distance);
    void setCameraOffset(float x, float y, float z) { mCameraOffset.set(x, y, z); }
    void rotateYaw(bool negative, float amount);
    void setLightColor(const ColorF& color);
    void setLightAmbient(const ColorF& color);
    void setLightDirection(const Point3F& direction);

    // ---- Queries --------------------------------------------------------------------
    /// The primary model, owned or borrowed; null without one.
    TSShapeInstance* getModel() const;
    TSShapeInstance* getMountedModel() const { return mMountedModel.get(); }
    bool ownsModel() const { return mOwnsModel; }
    /// The radius of the sphere around the bounds of the meshes the primary
    /// model shows (of the whole shape while it shows all or none); 0
    /// without a model.
    float getModelSphereRadius() const;
    const String& getShapeFile() const { return mShapeFile; }
    const String& getMountedShapeFile() const { return mMountedShapeFile; }
    const String& getSkin() const { return mSkin; }
    const String& getMountSkin() const { return mMountedSkin; }
    float getOrbitDistance() const { return mOrbitDistance; }
    float getMinOrbitDistance() const { return mMinOrbitDistance; }
    float getCameraSpeed() const { return mCameraSpeed; }
    std::int32_t getSequenceIndex() const { return mSequenceIndex; }
    std::int32_t getMountNodeIndex() const { return mMountNodeIndex; }
    const MatrixF& getMountTransform() const { return mMountTransform; }
    TSThread* getRunThread() const { return getModel() ? mRunThread : nullptr; }
    std::int32_t getMouseState() const { return mMouseState; }
    const Point3F& getCameraRotation() const { return mCameraRotation; }
    LightInfo* getLight() const { return mLight.get(); }

private:
    /// Finds and starts the sequence named or numbered on the primary model.
    void initAnimation();
    /// Finds the mount node and the mounted shape's mount point.
    void initMount();
    /// The bounds of the meshes the primary model shows, in shape space;
    /// false while it shows all of them or none. Each mesh's shown flag is
    /// appended to shown when given.
    bool shownBounds(Box3F& box, std::vector<bool>* shown) const;
    /// Orbit centre and minimum distance from the primary shape.
    void takeShapeBounds();
    /// Moves the orbit centre when the model has shown or hidden meshes.
    void followShownMeshes();
    /// Forgets the thread and index of a borrowed model deleted by its owner.
    void dropLostModel();

    std::int32_t mMouseState = 0;
    Point2I mLastMousePoint{0, 0};
    String mShapeFile;
    /// The model loaded from mShapeFile; null while a borrowed one shows.
    std::unique_ptr<TSShapeInstance> mOwnedModel;
    WeakRefPtr<TSShapeInstance> mBorrowedModel;
    bool mOwnsModel = false;
    String mSkin;
    bool mAllowZoom = true;
    bool mAllowSpinV = true;
    bool mAllowSpinH = true;
    Point3F mCameraPos{0.0f, 1.75f, 1.25f};
    Point3F mCameraOffset{0.0f, 0.0f, 0.0f};
    MatrixF mCameraMatrix{true};
    /// x pitch, y roll (kept, unused by the camera), z yaw; radians.
    Point3F mCameraRotation{0.0f, 0.0f, 3.9f};
    Point3F mOrbitCenter{0.0f, 0.0f, 0.0f};
    /// The primary model's meshes shown when the orbit centre was taken.
    std::vector<bool> mShownObjects;
    float mMaxOrbitDistance = 10.0f;
    float mMinOrbitDistance = 0.0f;
    float mOrbitDistance = 5.0f;
    float mCameraSpeed = 0.01f;
    String mMountedShapeFile;
    String mMountedSkin;
    std::int32_t mMountNodeIndex = -1;
    String mMountedNode{"mount0"};
    std::unique_ptr<TSShapeInstance> mMountedModel;
    MatrixF mMountTransform{true};
    std::int32_t mSequenceIndex = -1;
    String mAnimSequence;
    /// A thread of the primary model; never followed once that model is gone.
    TSThread* mRunThread = nullptr;
    std::uint32_t mLastRenderTime = 0;
    std::unique_ptr<LightInfo> mLight;
    ColorF mLightColor{0.7f, 0.7f, 0.7f, 1.0f};
    ColorF mLightAmbient{0.35f, 0.35f, 0.35f, 1.0f};
    Point3F mLightDirection{0.0f, 0.707f, -0.707f};
};
