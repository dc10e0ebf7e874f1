// Static shapes and always-scoped shapes: their flags, datablocks and script
// namespaces.
#include <gtest/gtest.h>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/scopeAlwaysShape.h"
#include "qnr/staticShape.h"
#include "support/logCapture.h"

TEST(StaticShape, StaticShapesAreAlwaysInScopeAndTakeOnlyTheirDatablock)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    StaticShape plain;
    ScopeAlwaysShape always;
    for (StaticShape* shape : {&plain, static_cast<StaticShape*>(&always)})
    {
        EXPECT_NE(shape->getNetFlags() & NetObject::ScopeAlways, 0u);
        EXPECT_NE(shape->getNetFlags() & NetObject::Ghostable, 0u);
        EXPECT_EQ(shape->getTypeMask() & (StaticObjectType | StaticShapeObjectType | ShapeBaseObjectType),
                  StaticObjectType | StaticShapeObjectType | ShapeBaseObjectType);
    }
    ShapeBaseData shapeData;
    StaticShapeData staticData;
    EXPECT_FALSE(plain.onNewDataBlock(&shapeData, false));
    EXPECT_TRUE(plain.onNewDataBlock(&staticData, false));
    EXPECT_EQ(plain.getShapeBaseData(), &staticData);
}

TEST(StaticShape, ScriptsReachEachClassThroughItsOwnNamespace)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    Con::evaluateText("datablock StaticShapeData(SsNamespaceData) {};"
                      "function ScopeAlwaysShape::ssWho(%this) { return \"always\"; }"
                      "function StaticShape::ssBoth(%this) { return \"static\"; }"
                      "%a = new ScopeAlwaysShape() { dataBlock = SsNamespaceData; };"
                      "%s = new StaticShape() { dataBlock = SsNamespaceData; };"
                      "$ssClass = %a.getClassName() SPC %s.getClassName();"
                      "$ssWho = %a.ssWho() SPC %s.ssWho();"
                      "$ssBoth = %a.ssBoth() SPC %s.ssBoth();"
                      "$ssRender = $ShapeBase::isRenderable SPC $ScopeAlwaysShape::isRenderable;"
                      "%a.delete(); %s.delete(); SsNamespaceData.delete();");
    EXPECT_STREQ(Con::getVariableText("$ssClass"), "ScopeAlwaysShape StaticShape");
    EXPECT_STREQ(Con::getVariableText("$ssWho"), "always ");
    EXPECT_STREQ(Con::getVariableText("$ssBoth"), "static static");
    EXPECT_STREQ(Con::getVariableText("$ssRender"), "1 1");
}
