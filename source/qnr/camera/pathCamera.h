// PathCamera: a camera that travels a knot spline, seen through a sliding
// window of at most 128 knots so scripts can feed an endless path, and
// PathCameraData, its datablock. The server tells scripts through onNode
// each time the camera crosses a knot.
#pragma once

#include <cstdint>

#include "qnr/camera/cameraSpline.h"
#include "qnr/shapes/shapeBase.h"

class PathCameraData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<PathCameraData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }

    void packData(BitStream* stream) override { Parent::packData(stream); }
    void unpackData(BitStream* stream) override { Parent::unpackData(stream); }
};

class PathCamera : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<PathCamera> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    enum State : std::int32_t
    {
        Forward = 0,
        Backward = 1,
        Stop = 2,
    };

    /// Every mask carries the window bit, so any of them resends the window;
    /// the low bits are the parent's initial-update and scale bits.
    enum : std::uint32_t
    {
        PathWindowMask = FirstFreeBit,
        PathPositionMask = FirstFreeBit + 1,
        PathTargetMask = FirstFreeBit + 2,
        PathStateMask = FirstFreeBit + 3,
    };
    static constexpr std::int32_t kMaxWindowKnots = 128;
    /// One tick of movement, in milliseconds.
    static constexpr std::int32_t kTickMs = 32;

    PathCamera();
    ~PathCamera() override;

    /// Fails with ShapeBase; a camera given no knots starts with one at its
    /// own transform. Ghostable and always in scope once it has a shape.
    bool onAdd() override;
    void onRemove() override;
    /// False for a datablock that is not a PathCameraData; on the server
    /// raises the datablock's onNewDataBlock.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// While the editor is open the camera is ghosted even without a shape.
    void onEditorOpened() override;
    void onEditorClosed() override;

    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    /// A window outside 1 to 128 knots or a non-finite number is a packet
    /// error; the camera keeps what it had.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// Advances along the window by the knots' speeds; the server raises
    /// onNode when the whole path position changes.
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    /// The render eye times the camera effects (shake).
    void getViewTransform(float* pos, MatrixF* mat) override;

    /// Script callback; a native hook set through set_cbPathCamera_onNode
    /// replaces the script method.
    virtual void onNode(std::int32_t node);

    void setPosition(float position);
    void setTarget(float position);
    void setState(State state);
    /// Restarts the path with one knot where the camera is.
    void reset(float speed);
    /// The window takes ownership of the knot.
    void pushBack(CameraSpline::Knot* knot);
    void pushFront(CameraSpline::Knot* knot);
    void popFront();

    float getPathPosition() const { return mPathPosition; }
    std::int32_t getWindowBase() const { return mWindowBase; }
    std::int32_t getWindowCount() const { return mWindowCount; }
    State getState() const { return static_cast<State>(mMoveState); }
    bool hasTarget() const { return mHasTarget; }
    float getTargetPosition() const { return mTargetPosition; }
    CameraSpline& getSpline() { return mSpline; }

private:
    /// The transform at a path position inside the window.
    MatrixF transformAt(float windowPosition);

    float mTickEndPosition = 0.0f;
    float mTickPositionDelta = 0.0f;
    PathCameraData* mPathDataBlock = nullptr;
    CameraSpline mSpline;
    std::int32_t mWindowBase = 0;
    std::int32_t mWindowCount = 0;
    float mPathPosition = 0.0f;
    std::int32_t mMoveState = Forward;
    float mTargetPosition = 0.0f;
    bool mHasTarget = false;
};

extern std::int32_t TypePathCameraRef;
extern std::int32_t TypePathCameraDataRef;
