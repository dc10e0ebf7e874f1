// The shape preview's bounds of a skinned model: where its bones draw it, in
// the shape's space, with the document's up axis turned to the engine's; and
// its export, which has no polygons to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "console/runtime/consoleEval.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiShapeEdPreview.h"
#include "gui/worldeditor/editViewWorld.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tempFolder.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A canvas of its own size, so that the preview wakes without a window.
class SkinPreviewCanvas : public GuiCanvas
{
public:
    // The same size that the test gives the canvas with setExtent.
    Point2I getWindowClientExtent() const override { return Point2I(800, 600); }
};

/// A box skinned to one bone, reaching from 0 to 4 along the document's Y,
/// which is up.
std::string skinnedYUpBox()
{
    // The bits of k choose the corner: bit 0 gives x as -1 or 1, bit 1 gives y as 0 or 4, bit 2
    // gives z as -1 or 1. Corner 6 is thus (-1, 4, 1). Eight corners of three numbers make the 24
    // that the float_array declares.
    std::string pos;
    for (int k = 0; k < 8; ++k)
        pos += std::to_string((k & 1) * 2 - 1) + " " + std::to_string(((k >> 1) & 1) * 4) + " " +
               std::to_string((k >> 2) * 2 - 1) + " ";
    // Twelve triangles of three corner indices, two for each side of the box. The positions are
    // the sole input, so one index stands for one vertex and the count of 12 below must match.
    const char* faces = "0 2 1 1 2 3 4 5 6 5 7 6 0 1 4 1 5 4 2 6 3 3 6 7 0 4 2 2 4 6 1 3 5 3 7 5";
    // The bind shape matrix and the inverse bind matrix are identities and the bone's node has no
    // transform, so skinning leaves the corners where they are written. Each corner has one
    // influence, the pair "0 0": joint 0 with weight 0, whose value is 1. Whatever turn the bounds
    // show therefore comes from up_axis alone.
    return std::string(
               "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
               "version=\"1.4.1\"><asset><up_axis>Y_UP</up_axis></asset><library_geometries><geometry "
               "id=\"g\"><mesh>"
               "<source id=\"p\"><float_array id=\"pa\" count=\"24\">") +
           pos +
           "</float_array><technique_common><accessor source=\"#pa\" count=\"8\" stride=\"3\"><param "
           "name=\"X\" "
           "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
           "</technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" "
           "source=\"#p\"/></vertices>"
           "<triangles count=\"12\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" +
           faces +
           "</p></triangles></mesh></geometry></library_geometries>"
           "<library_controllers><controller id=\"c\"><skin source=\"#g\"><bind_shape_matrix>1 0 0 0 0 1 0 0 "
           "0 0 1 0 "
           "0 0 0 1</bind_shape_matrix><source id=\"j\"><Name_array id=\"ja\" count=\"1\">bone</Name_array>"
           "<technique_common><accessor source=\"#ja\" count=\"1\"><param name=\"JOINT\" "
           "type=\"name\"/></accessor>"
           "</technique_common></source><source id=\"ib\"><float_array id=\"iba\" count=\"16\">1 0 0 0 0 1 0 "
           "0 0 0 1 "
           "0 0 0 0 1</float_array><technique_common><accessor source=\"#iba\" count=\"1\" "
           "stride=\"16\"><param "
           "type=\"float4x4\"/></accessor></technique_common></source><source id=\"w\"><float_array "
           "id=\"wa\" "
           "count=\"1\">1</float_array><technique_common><accessor source=\"#wa\" count=\"1\"><param "
           "type=\"float\"/></accessor></technique_common></source><joints><input semantic=\"JOINT\" "
           "source=\"#j\"/>"
           "<input semantic=\"INV_BIND_MATRIX\" source=\"#ib\"/></joints><vertex_weights count=\"8\"><input "
           "semantic=\"JOINT\" source=\"#j\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#w\" "
           "offset=\"1\"/>"
           "<vcount>1 1 1 1 1 1 1 1</vcount><v>0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0</v></vertex_weights></skin>"
           "</controller></library_controllers><library_visual_scenes><visual_scene id=\"s\"><node "
           "id=\"bone\" "
           "sid=\"bone\" name=\"bone\" type=\"JOINT\"/><node id=\"body\" name=\"body\"><instance_controller "
           "url=\"#c\"><skeleton>#bone</skeleton></instance_controller></node></visual_scene>"
           "</library_visual_scenes></COLLADA>";
}

} // namespace

TEST(GuiShapeEdPreviewSkin, ASkinnedModelsBoundsTakeTheUpAxisTurn)
{
    // Declared before world, so it is destroyed after world and what world owns.
    test::NativeDrive drive;
    editview::EditViewWorld world;
    auto* canvas = new SkinPreviewCanvas();
    ASSERT_TRUE(canvas->addToSim("SkinPreviewCanvas"));
    world.owned.emplace_back(canvas);
    canvas->setExtent(Point2I(800, 600));
    // The script calls below reach the preview by this name.
    auto* preview = world.view<GuiShapeEdPreview>("SkinPreviewView", "GuiShapeEdPreview");
    ASSERT_NE(preview, nullptr);
    canvas->setContent(preview);
    const std::filesystem::path root = test::freshFolder("shape_preview_skin");
    test::writeFile(root / "skin.dae", skinnedYUpBox());
    ASSERT_TRUE(preview->setModel(("c:" + (root / "skin.dae").string()).c_str()));
    ASSERT_NE(preview->getModel(), nullptr);

    // Up is the engine's z: the box reaches from 0 to 4 along it.
    std::istringstream bounds(Con::evaluateText("return SkinPreviewView.computeShapeBounds();").getText());
    // Filled with zeros, so if the script returned fewer than six numbers the rest stay 0 and the
    // comparison with the non-zero maxima fails.
    float box[6] = {};
    for (float& value : box)
        bounds >> value;
    // Minimum x, y, z, then maximum x, y, z. The document's Y range of 0 to 4 becomes z, its Z
    // range of -1 to 1 becomes y, and x stays. Without the turn the 4 would stand in fifth place.
    const float expected[6] = {-1, -1, 0, 1, 1, 4};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(box[k], expected[k], 1e-3f) << k;
    // The loaded shape's stored bounds must have taken the same turn as the bounds computed
    // through the preview.
    const Box3F& shapeBounds = preview->getModel()->getShape()->bounds;
    EXPECT_NEAR(shapeBounds.maxExtents.z, 4.0f, 1e-3f);

    // Its export has no polygons to write, and says so.
    const test::MountedFolder exports{"shape_preview_skin_export"};
    // The capture begins after the load, so the warning found below is from the export.
    test::LogCapture log;
    Con::evaluateFormatted("SkinPreviewView.exportToCollada(\"%s\");", exports.path("skin.dae").c_str());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "ColladaUtils::exportToCollada(): " + exports.path("skin.dae") +
                                 " has no polygons to write (skinned meshes give none)"));
    // The export writes its file even though there are no polygons to put in it; the warning is
    // the sign that the model is not in it.
    EXPECT_TRUE(std::filesystem::exists(exports.native("skin.dae")));
    std::filesystem::remove_all(root);
}
