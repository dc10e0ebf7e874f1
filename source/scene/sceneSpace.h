// SceneSpace: the base of scene objects that stand for a region of space
// rather than for something visible (zones, portals, other volumes). Every
// client receives every space; a space registers itself with its scene when
// it is added and networks its transform and scale. While the world editor
// is open it draws its box, so that designers can see and pick it.
#pragma once

#include "gfx/gfxStateBlock.h"
#include "math/mColor.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
struct DelegateRenderInst;

class SceneSpace : public SceneObject
{
    using Parent = SceneObject;

public:
    /// Dirty bit of the transform and scale in the ghost update.
    static constexpr std::uint32_t TransformMask = 1u << 4;
    /// The first dirty bit a class deriving from this one may take.
    static constexpr std::uint32_t NextFreeMask = 1u << 5;
    /// Scene flag that keeps an object from being culled while the world
    /// editor is active.
    static constexpr std::uint32_t EditorVisibleFlag = 8;

    SceneSpace();
    ~SceneSpace() override;

    bool onAdd() override;
    void onRemove() override;
    void setTransform(const MatrixF& transform) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    /// Only in the editor and in a diffuse pass: one object instance that
    /// draws the space through renderObject.
    void prepareRender(SceneRenderState* state) override;

    /// An instance of the material named "Editor<class>Material" when such a
    /// Material exists; null otherwise. The caller owns it.
    virtual BaseMatInstance* getEditorMaterial();
    /// The translucent box and its black outline; nothing with an override
    /// material or while the space has an editor material of its own.
    virtual void renderObject(DelegateRenderInst* inst, SceneRenderState* state,
                              BaseMatInstance* overrideMat);
    virtual ColorI getEditorColor() const { return ColorI(255, 255, 255, 45); }
    virtual ColorI getEditorWireColor() const { return ColorI(0, 0, 0, 255); }

    BaseMatInstance* getEditorMaterialInstance() const { return mEditorMaterial; }

protected:
    /// Translucent, unculled, depth-tested without depth writes; solid fill.
    static GFXStateBlockSpec getEditorStateBlock();

private:
    BaseMatInstance* mEditorMaterial = nullptr;
};
