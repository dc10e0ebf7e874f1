// Material targets of shapes: the names a shape's meshes take their
// materials by, read from an instance, and the change of one target to
// another material. Shared by the shape objects and the static models.
#pragma once

#include <cstdint>

class Material;
class TSMaterialList;
class TSShapeInstance;

/// The instance's own list when it has one, else its shape's; null without
/// either.
TSMaterialList* materialTargetList(const TSShapeInstance* instance);
/// The number of targets; -1 without a list.
std::int32_t materialTargetCount(const TSMaterialList* list);
/// "" outside the list or without one.
const char* materialTargetName(const TSMaterialList* list, std::int32_t index);
/// Points the target named mapTo (letter case counting) at newMat: oldMat,
/// when given, becomes "unmapped_mat" and the material manager maps mapTo
/// to newMat. The target's index; -1, with the error line of owner's
/// changeMaterial and nothing changed, without newMat or such a target.
std::int32_t remapMaterialTarget(const char* owner, TSMaterialList* list, const char* mapTo, Material* oldMat,
                                 Material* newMat);
