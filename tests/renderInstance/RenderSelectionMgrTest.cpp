// The selection bin's record and its hook kind.
#include <gtest/gtest.h>

#include <string>

#include "materials/matInstanceHook.h"
#include "renderInstance/renderSelectionMgr.h"

TEST(RenderSelectionMgr, IsABinOfTheTargetFamilyWithTheSelectionHookKind)
{
    EXPECT_STREQ(RenderSelectionMgr::sClassRep.getClassName(), "RenderSelectionMgr");
    EXPECT_EQ(RenderSelectionMgr::sClassRep.getParentClass(), &RenderTexTargetBinManager::sClassRep);
    EXPECT_EQ(RenderSelectionMgr::sClassRep.getClassKind(), AbstractClassRep::NotNetworked);
    EXPECT_STREQ(RenderSelectionMgr::SelectionMaterialHook::Type.getName(), "Selection");
    RenderSelectionMgr::SelectionMaterialHook hook;
    EXPECT_EQ(&hook.getHookType(), &RenderSelectionMgr::SelectionMaterialHook::Type);
    const MatInstanceHookKind same("selection");
    EXPECT_EQ(same.getIndex(), RenderSelectionMgr::SelectionMaterialHook::Type.getIndex());
}
