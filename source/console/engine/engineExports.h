// The export tree of the engine interface: scopes holding exported functions,
// types and nested scopes. The root scope has an empty name; qualified names
// join the scope names with "::".
//
// Contract: exports are static objects linked into their scope's list during
// static initialisation (newest first). A scope's list is never reset by its
// own construction, so exports may join a scope before it is constructed.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "console/engine/engineObject.h"
#include "core/util/str.h"

class EngineExportScope;

namespace EngineAPI
{
/// A value struct with constructors (a point, a rectangle) keeps its default
/// behind a pointer as it crosses the interface: a default-argument block
/// holds only plain data by value.
template <class T>
inline constexpr bool kDefaultBehindPointer =
    std::is_class_v<T> && !(std::is_trivial_v<T> && std::is_standard_layout_v<T>);

/// A record in static storage that the exit leaves alone. The export and
/// console records live as long as the process and free nothing the process
/// needs freed; a destroyed one would cost an exit handler registered at
/// start-up and run at exit, thousands of them in all.
template <class T>
class Lasting
{
public:
    template <class... A>
    explicit Lasting(A&&... args)
    {
        ::new (static_cast<void*>(mStorage)) T(std::forward<A>(args)...);
    }
    Lasting(const Lasting&) = delete;
    Lasting& operator=(const Lasting&) = delete;

    T& operator*() { return *std::launder(reinterpret_cast<T*>(mStorage)); }
    const T& operator*() const { return *std::launder(reinterpret_cast<const T*>(mStorage)); }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

private:
    alignas(T) unsigned char mStorage[sizeof(T)];
};
} // namespace EngineAPI

enum EngineExportKind : std::int32_t
{
    EngineExportKindScope = 0,
    EngineExportKindFunction = 1,
    EngineExportKindType = 2,
};

class EngineExport : public StaticEngineObject
{
public:
    const char* getExportName() const { return mExportName; }
    EngineExportKind getExportKind() const { return mExportKind; }
    EngineExportScope* getExportScope() const { return mExportScope; }
    const char* getDocString() const { return mDocString; }
    EngineExport* getNextExport() const { return mNextExport; }
    /// "Scope::Name", or the name alone inside the root scope.
    String getFullyQualifiedExportName() const;

    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

protected:
    /// Links the export at the head of its scope's list; a null scope is the root's own.
    EngineExport(const char* name, EngineExportKind kind, EngineExportScope* scope, const char* docString);

private:
    friend class EngineExportScope;

    const char* mExportName;
    EngineExportKind mExportKind;
    EngineExportScope* mExportScope;
    const char* mDocString;
    EngineExport* mNextExport;
};

class EngineExportScope : public EngineExport
{
public:
    EngineExportScope(const char* name, EngineExportScope* scope, const char* docString);

    /// The head of the scope's exports (newest first).
    EngineExport* getExports() const { return mExportList; }

    /// The root of the export tree (empty name, no scope).
    static EngineExportScope& root();

    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

protected:
    /// For type records: a scope whose kind is not "scope".
    EngineExportScope(const char* name, EngineExportKind kind, EngineExportScope* scope,
                      const char* docString);

private:
    friend class EngineExport;

    // Deliberately left out of the constructors: static storage starts
    // zeroed, and exports may have joined before the scope was constructed.
    EngineExport* mExportList;
};

/// The named scopes of the engine interface.
namespace EngineScopes
{
EngineExportScope& reflection();
EngineExportScope& console();
EngineExportScope& banList();
EngineExportScope& gfx();
EngineExportScope& gfxInit();
EngineExportScope& gfxCardProfiler();
EngineExportScope& gui();
EngineExportScope& math();
EngineExportScope& net();
} // namespace EngineScopes
