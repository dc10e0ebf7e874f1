// The export tree: exports, scopes and the named scopes of the engine interface.
#include "console/engine/engineExports.h"

#include "console/engine/engineTypeInfo.h"

EngineExport::EngineExport(const char* name, EngineExportKind kind, EngineExportScope* scope,
                           const char* docString)
    : mExportName(name), mExportKind(kind), mExportScope(scope), mDocString(docString), mNextExport(nullptr)
{
    if (scope)
    {
        mNextExport = scope->mExportList;
        scope->mExportList = this;
    }
}

String EngineExport::getFullyQualifiedExportName() const
{
    if (!mExportScope)
        return String(mExportName);
    const String scopeName = mExportScope->getFullyQualifiedExportName();
    if (scopeName.isEmpty())
        return String(mExportName);
    return String::format("%s::%s", scopeName.c_str(), mExportName);
}

EngineExportScope::EngineExportScope(const char* name, EngineExportScope* scope, const char* docString)
    : EngineExport(name, EngineExportKindScope, scope, docString)
{
}

EngineExportScope::EngineExportScope(const char* name, EngineExportKind kind, EngineExportScope* scope,
                                     const char* docString)
    : EngineExport(name, kind, scope, docString)
{
}

EngineExportScope& EngineExportScope::root()
{
    static EngineExportScope sRoot("", nullptr, nullptr);
    return sRoot;
}

namespace EngineScopes
{
EngineExportScope& reflection()
{
    static EngineExportScope sScope("Reflection", &EngineExportScope::root(),
                                    "Metadata for the exported engine API.");
    return sScope;
}

EngineExportScope& console()
{
    static EngineExportScope sScope("Console", &EngineExportScope::root(),
                                    "Functionality related to the legacy QuenorScript console system.");
    return sScope;
}

EngineExportScope& banList()
{
    static EngineExportScope sScope("BanList", &EngineExportScope::root(),
                                    "Functions for maintaing a list of banned users.");
    return sScope;
}

EngineExportScope& gfx()
{
    static EngineExportScope sScope("GFX", &EngineExportScope::root(), "Graphics subystem.");
    return sScope;
}

EngineExportScope& gfxInit()
{
    static EngineExportScope sScope(
        "GFXInit", &gfx(), "Functions for tracking GFX adapters and initializing them into devices.");
    return sScope;
}

EngineExportScope& gfxCardProfiler()
{
    static EngineExportScope sScope("GFXCardProfiler", &EngineExportScope::root(), "");
    return sScope;
}

EngineExportScope& gui()
{
    static EngineExportScope sScope("Gui", &EngineExportScope::root(), "");
    return sScope;
}

EngineExportScope& math()
{
    static EngineExportScope sScope("Math", &EngineExportScope::root(), "");
    return sScope;
}

EngineExportScope& net()
{
    static EngineExportScope sScope("Net", &EngineExportScope::root(), "Networking functionality.");
    return sScope;
}

namespace
{
// Every scope exists once static initialisation is over, whether or not an
// export has asked for it yet.
[[maybe_unused]] const bool gScopesMade =
    (reflection(), console(), banList(), gfx(), gfxInit(), gfxCardProfiler(), gui(), math(), net(), true);
} // namespace
} // namespace EngineScopes
