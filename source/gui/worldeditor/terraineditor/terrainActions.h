// The terrain editor's actions: each receives the vertices under the brush
// (or the editor's current selection) and changes their heights, materials
// or selection state. The editor owns one of each in a fixed table.
//
// Contract: main thread only. An action records every vertex it changes in
// the editor's undo selection before the change; heights it writes are
// clamped by the editor's grid write.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/editor/guiFilterCtrl.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/terraineditor/terrainBrushes.h"
#include "math/mPlane.h"
#include "util/noise2d.h"

class TerrainEditor;

enum TerrainActionPhase : std::int32_t
{
    PhaseBegin = 0,
    PhaseUpdate = 1,
    PhaseEnd = 2,
    PhaseScripted = 3,
};

class TerrainAction
{
public:
    explicit TerrainAction(TerrainEditor* editor) : mEditor(editor) {}
    virtual ~TerrainAction() = default;

    virtual const char* name() const = 0;
    virtual void apply(Selection& selection, const Editor3DMouseEvent& event, bool selectionChanged,
                       TerrainActionPhase phase) = 0;
    /// Asked each time the action becomes current.
    virtual bool usesBrush() { return true; }

protected:
    /// Adds the vertex's present state to the stroke's undo selection.
    void record(const GridInfo& info);
    /// Height, then material, back to the grid.
    void writeBack(const GridInfo& info);

    TerrainEditor* mEditor;
};

/// Builds the table in its fixed order.
std::vector<std::unique_ptr<TerrainAction>> makeTerrainActions(TerrainEditor* editor);

class BrushAdjustHeightAction : public TerrainAction
{
public:
    using TerrainAction::TerrainAction;
    const char* name() const override { return "brushAdjustHeight"; }
    void apply(Selection& selection, const Editor3DMouseEvent& event, bool selectionChanged,
               TerrainActionPhase phase) override;

protected:
    Plane3F mDragPlane;
    Point3F mTerrainUp{0.0f, 0.0f, 1.0f};
    float mStartElevation = 0.0f;
    /// The press found terrain under the mouse; a stroke without it does nothing.
    bool mHasStart = false;
};

class PaintNoiseAction : public TerrainAction
{
public:
    explicit PaintNoiseAction(TerrainEditor* editor);
    const char* name() const override { return "paintNoise"; }
    void apply(Selection& selection, const Editor3DMouseEvent& event, bool selectionChanged,
               TerrainActionPhase phase) override;

    /// Row-major, noiseSize x noiseSize: made anew at each press, and from a
    /// fixed seed when first needed before any press.
    const std::vector<float>& noiseField()
    {
        makeFirstField();
        return mNoiseField;
    }
    /// 1.5 / (min - max) of the field.
    float noiseScale()
    {
        makeFirstField();
        return mNoiseScale;
    }

private:
    void generate(std::int32_t seed);
    /// The field of the fixed seed, when no field has been made yet.
    void makeFirstField();

    std::uint32_t mNoiseSize = 256;
    Noise2D mNoise;
    std::vector<float> mNoiseField;
    float mNoiseMin = 0.0f;
    float mNoiseMax = 0.0f;
    float mNoiseScale = 0.0f;
};
