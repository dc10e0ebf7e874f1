// Engine modules: static objects, each with a name, an initialise and a
// shutdown hook and dependency declarations. EngineModuleManager orders them
// so that every declaration holds and runs each hook once.
//
// A module is a subclass of Module in namespace _<Name>, named _ModuleInst,
// with one static instance; its declarations are members:
//
//   namespace _Scene {
//   struct _ModuleInst final : Module {
//       Dependency mAfterSim{this, ModeInitialize, DependencyAfter, "Sim"};
//       const char* getName() const override { return "Scene"; }
//       void initialize() override { ... }
//   } gInstance;
//   }
//
// Code that must run once another module is initialised is a module of the
// same shape that comes after it. Modules link themselves into one list
// during static initialisation; the list never changes afterwards. Main
// thread only.
#pragma once

#include "core/util/tVector.h"

class Module
{
public:
    /// The two orders, fixed as 0 and 1.
    enum Mode
    {
        ModeInitialize = 0,
        ModeShutdown = 1,
    };

    /// One declaration: this module comes before (0) or after (1) the named
    /// module in the given order.
    struct Dependency
    {
        enum Type
        {
            DependencyBefore = 0,
            DependencyAfter = 1,
        };

        Dependency(Module* owner, Mode mode, Type type, const char* moduleName);
        Dependency(const Dependency&) = delete;
        Dependency& operator=(const Dependency&) = delete;

        Type mType;
        const char* mModuleName;
        /// Resolved on first use, then cached.
        Module* mModule = nullptr;
        Dependency* mNext;
    };

    /// Names a module that this one replaces: the replaced one never runs.
    struct Override
    {
        Override(Module* owner, const char* moduleName);
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

        Override* mNext;
        const char* mModuleName;
    };

    Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    virtual ~Module() = default;

    virtual const char* getName() const = 0;
    virtual void initialize() {}
    virtual void shutdown() {}

    bool isInitialized() const { return mIsInitialized; }

    /// True when a "before" declaration of this module, directly or through
    /// the modules it names, puts it before other in the given order.
    bool mustRunBefore(Module* other, Mode mode);
    /// The same over "after" declarations.
    bool mustRunAfter(Module* other, Mode mode);

    /// The first module of the global list (the last one constructed).
    static Module* getFirst() { return smFirst; }
    Module* getNext() const { return mNext; }
    Dependency* getDependencies(Mode mode) const
    {
        return mode == ModeInitialize ? mInitDependencies : mShutdownDependencies;
    }
    Override* getOverrides() const { return mOverrides; }

private:
    friend class EngineModuleManager;

    bool dependsOn(Module* other, Mode mode, Dependency::Type type);
    /// The module a declaration names, resolved once; reports a missing one.
    Module* resolve(Dependency* dependency, Mode mode);

    bool mIsInitialized = false;
    Module* mNext;
    Dependency* mInitDependencies = nullptr;
    Dependency* mShutdownDependencies = nullptr;
    Override* mOverrides = nullptr;
    // Set while a dependency walk or an insertion is inside this module, so
    // that a cycle of declarations ends the walk instead of looping.
    bool mVisiting = false;
    bool mInserting = false;

    static inline Module* smFirst = nullptr;
};

class EngineModuleManager
{
public:
    /// The module of that name (case ignored), or null.
    static Module* findModule(const char* name);
    /// The module whose override list names module, or null.
    static Module* findOverrider(Module* module);

    /// Initialises every module not yet initialised, in dependency order.
    static void initializeSystem();
    /// Shuts down every initialised module, in shutdown dependency order.
    static void shutdownSystem();

    /// Places module (or the module that overrides it) into order so that its
    /// declarations for mode hold, first placing what it comes after.
    static void insertInOrder(Module::Mode mode, Vector<Module*>& order, Module* module);
    /// The full order for a mode over the global module list. A cycle of
    /// declarations is reported on the debugger output and broken.
    static Vector<Module*> computeOrder(Module::Mode mode);

private:
    static void reportCycles(Module::Mode mode);
};
