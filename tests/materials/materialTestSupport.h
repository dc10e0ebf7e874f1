// The material tests' world: the script engine, a running simulation and the
// material manager, for the length of one test.
#pragma once

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "materials/materialManager.h"

namespace test
{
struct MaterialWorld
{
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    template <class T>
    static T* find(const char* name)
    {
        return dynamic_cast<T*>(EngineAPI::lookupScriptObject(name));
    }

    ScriptEngine engine;
    SimKernel kernel;
    MaterialManager manager;
};
} // namespace test
