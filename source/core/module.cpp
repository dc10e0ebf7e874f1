// Module declarations and the ordering of module initialisation and shutdown.
#include "core/module.h"

#include "platform/platformAssert.h"

namespace
{
// Only the ASCII letters A to Z are folded. A shorter name's terminator differs from the other
// name's character at that place, so the loop stops there and never reads past either end.
bool namesEqual(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = char(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = char(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

const char* modeName(Module::Mode mode)
{
    return mode == Module::ModeInitialize ? "init" : "shutdown";
}

std::uint32_t countModules()
{
    std::uint32_t count = 0;
    for (Module* module = Module::getFirst(); module; module = module->getNext())
        ++count;
    return count;
}

bool contains(const Vector<Module*>& order, Module* module)
{
    for (Module* entry : order)
        if (entry == module)
            return true;
    return false;
}
} // namespace

// ---- Declarations ----------------------------------------------------------

Module::Dependency::Dependency(Module* owner, Mode mode, Type type, const char* moduleName)
    : mType(type), mModuleName(moduleName)
{
    // Each declaration goes to the front of its owner's list for the mode, so a walk meets them in
    // reverse order of construction. This relies on the Module base, and so the list heads, being
    // built before the members of the derived class. Only the name pointer is kept, so its text
    // must outlive the declaration; a string literal does.
    Dependency*& list = mode == ModeInitialize ? owner->mInitDependencies : owner->mShutdownDependencies;
    mNext = list;
    list = this;
}

Module::Override::Override(Module* owner, const char* moduleName)
    : mNext(owner->mOverrides), mModuleName(moduleName)
{
    owner->mOverrides = this;
}

Module::Module() : mNext(smFirst)
{
    // smFirst starts as a constant null, set before any constructor runs, so modules in different
    // source files may link themselves in whatever order their statics are built.
    smFirst = this;
}

Module* Module::resolve(Dependency* dependency, Mode mode)
{
    if (!dependency->mModule)
    {
        // A name that is not found leaves mModule null, so each later walk over this declaration
        // searches and reports again. In computeOrder the names that exist were already cached by
        // reportCycles.
        dependency->mModule = EngineModuleManager::findModule(dependency->mModuleName);
        if (!dependency->mModule)
            Platform::OutputDebugStr(
                "[EngineModuleManager] Module %s of '%s' depends on module '%s' which does not exist",
                modeName(mode), getName(), dependency->mModuleName);
    }
    return dependency->mModule;
}

bool Module::dependsOn(Module* other, Mode mode, Dependency::Type type)
{
    // A module met again on the current path answers false, which ends the recursion on a cycle.
    // mVisiting is cleared on the way out, so it marks only the path being walked and a later
    // query starts fresh.
    if (this == other || mVisiting)
        return false;
    mVisiting = true;
    bool result = false;
    for (Dependency* dependency = getDependencies(mode); dependency && !result;
         dependency = dependency->mNext)
    {
        Module* named = resolve(dependency, mode);
        // The walk follows one type of declaration all the way. With A before B and B before C, A
        // must run before C; if C instead declares itself after B, this walk from A does not find
        // C.
        if (!named || dependency->mType != type)
            continue;
        result = named == other || named->dependsOn(other, mode, type);
    }
    mVisiting = false;
    return result;
}

bool Module::mustRunBefore(Module* other, Mode mode)
{
    return dependsOn(other, mode, Dependency::DependencyBefore);
}

bool Module::mustRunAfter(Module* other, Mode mode)
{
    return dependsOn(other, mode, Dependency::DependencyAfter);
}

// ---- Ordering --------------------------------------------------------------

Module* EngineModuleManager::findModule(const char* name)
{
    // If two modules share a name, the one constructed last is found, since the list starts with
    // it.
    for (Module* module = Module::getFirst(); module; module = module->getNext())
        if (namesEqual(module->getName(), name))
            return module;
    return nullptr;
}

Module* EngineModuleManager::findOverrider(Module* module)
{
    // When several modules override the same one, the candidate nearest the front of the list, the
    // one constructed last, is taken.
    for (Module* candidate = Module::getFirst(); candidate; candidate = candidate->getNext())
        for (Module::Override* entry = candidate->getOverrides(); entry; entry = entry->mNext)
            if (namesEqual(entry->mModuleName, module->getName()))
                return candidate;
    return nullptr;
}

void EngineModuleManager::insertInOrder(Module::Mode mode, Vector<Module*>& order, Module* module)
{
    // Follow the chain of overriders; a chain longer than the module list
    // goes round in a circle, and its last step is kept.
    const std::uint32_t moduleCount = countModules();
    // If B overrides A and C overrides B, then A, B and C all lead to C. The contains test below
    // then lets C into the order once, and A and B never enter it.
    for (std::uint32_t steps = 0; steps < moduleCount; ++steps)
    {
        Module* overrider = EngineModuleManager::findOverrider(module);
        if (!overrider)
            break;
        module = overrider;
    }

    if (contains(order, module) || module->mInserting)
        return;
    // The end is a valid place for a module without declarations: an entry that declares itself
    // after it has already pulled it in through the recursion below, and an entry that declares
    // itself before it already stands earlier.
    if (!module->getDependencies(mode))
    {
        order.push_back(module);
        return;
    }

    // What this module comes after is placed first. A module already being
    // inserted further up closes a cycle: reportCycles has told about it.
    module->mInserting = true;
    for (Module::Dependency* dependency = module->getDependencies(mode); dependency;
         dependency = dependency->mNext)
    {
        if (dependency->mType != Module::Dependency::DependencyAfter)
            continue;
        if (!dependency->mModule)
            dependency->mModule = findModule(dependency->mModuleName);
        if (dependency->mModule && !contains(order, dependency->mModule))
            insertInOrder(mode, order, dependency->mModule);
    }
    module->mInserting = false;

    const std::uint32_t n = order.size();
    std::uint32_t moved = 0;
    // n stays valid through the loop because a moved entry is erased and pushed back, leaving the
    // size unchanged; both insertions return at once. Example: order A, B, neither with
    // declarations, and a new M before both. A moves (B, A), B moves (A, B), moved is now 2, and M
    // goes in at 0: M, A, B.
    for (std::uint32_t i = 0; i < n;)
    {
        Module* entry = order[i];
        if (module->mustRunBefore(entry, mode))
        {
            // An entry without constraints of its own may go to the end
            // instead, unless every remaining entry has been moved already
            // (they would only trade places for ever).
            if (entry->getDependencies(mode) || i == n - 1 || moved >= n - i)
            {
                order.insert(i, module);
                return;
            }
            order.erase(i);
            order.push_back(entry);
            ++moved;
            continue;
        }
        // This settles a cycle too. With M after X and X after M, inserting M first places X,
        // whose own step back to M is stopped by mInserting. X then stands in the order, and M is
        // inserted in front of it, so the order is M, X.
        if (entry->mustRunAfter(module, mode))
        {
            order.insert(i, module);
            return;
        }
        ++i;
        // moved counts the entries sent to the end while i stood still. Once i passes an entry,
        // fewer remain to be tried, so the count starts again.
        moved = 0;
    }
    order.push_back(module);
}

namespace
{
enum class Visit : std::uint8_t
{
    Unvisited,
    OnPath,
    Done
};

// Which module is declared to come right before which in this mode, by a
// "before" declaration of the first or an "after" declaration of the second:
// row a, column b. Each declaration is looked up once here; the walk asks
// about every pair of modules.
Vector<std::uint8_t> comesRightBefore(const Vector<Module*>& modules, Module::Mode mode)
{
    const std::uint32_t count = modules.size();
    // A flat square table, one byte per pair. With 3 modules, module 0 before module 2 sets byte 0
    // * 3 + 2 = 2, while module 0 after module 2 sets byte 2 * 3 + 0 = 6.
    Vector<std::uint8_t> edges(count * count);
    for (std::uint32_t i = 0; i < edges.size(); ++i)
        edges[i] = 0;
    const auto indexOf = [&modules](const Module* module)
    {
        for (std::uint32_t i = 0; i < modules.size(); ++i)
            if (modules[i] == module)
                return i;
        return modules.size();
    };
    for (std::uint32_t from = 0; from < count; ++from)
    {
        for (Module::Dependency* dependency = modules[from]->getDependencies(mode); dependency;
             dependency = dependency->mNext)
        {
            // The module a declaration names is looked up once and kept, as
            // the insertion keeps it.
            if (!dependency->mModule)
                dependency->mModule = EngineModuleManager::findModule(dependency->mModuleName);
            const std::uint32_t named = indexOf(dependency->mModule);
            // A name that matched no module leaves a null pointer, for which indexOf returns
            // count. Without this test the write below would land in a wrong cell or outside the
            // table.
            if (named == count)
                continue;
            if (dependency->mType == Module::Dependency::DependencyBefore)
                edges[from * count + named] = 1;
            else if (dependency->mType == Module::Dependency::DependencyAfter)
                edges[named * count + from] = 1;
        }
    }
    return edges;
}

// Depth-first walk over "comes before"; each back edge closes one cycle.
void walkForCycles(const Vector<Module*>& modules, const Vector<std::uint8_t>& edges, Vector<Visit>& state,
                   std::uint32_t index, Module::Mode mode)
{
    state[index] = Visit::OnPath;
    for (std::uint32_t next = 0; next < modules.size(); ++next)
    {
        if (!edges[index * modules.size() + next])
            continue;
        // With A before B and B before A, the walk from A reaches B, finds A still OnPath and
        // reports A through B. A module that names itself is reported the same way. A Done module
        // is skipped, as everything reachable from it has been walked.
        if (state[next] == Visit::OnPath)
            Platform::OutputDebugStr(
                "[EngineModuleManager] Module '%s' must come before itself in the %s order "
                "(a dependency cycle through '%s')",
                modules[next]->getName(), modeName(mode), modules[index]->getName());
        else if (state[next] == Visit::Unvisited)
            walkForCycles(modules, edges, state, next, mode);
    }
    state[index] = Visit::Done;
}
} // namespace

void EngineModuleManager::reportCycles(Module::Mode mode)
{
    Vector<Module*> modules;
    for (Module* module = Module::getFirst(); module; module = module->getNext())
        modules.push_back(module);
    const Vector<std::uint8_t> edges = comesRightBefore(modules, mode);
    Vector<Visit> state(modules.size());
    for (std::uint32_t i = 0; i < modules.size(); ++i)
        state[i] = Visit::Unvisited;
    // Each unvisited module is tried as a start, so groups with no declaration between them are
    // covered too.
    for (std::uint32_t i = 0; i < modules.size(); ++i)
        if (state[i] == Visit::Unvisited)
            walkForCycles(modules, edges, state, i, mode);
}

Vector<Module*> EngineModuleManager::computeOrder(Module::Mode mode)
{
    reportCycles(mode);
    Vector<Module*> order;
    for (Module* module = Module::getFirst(); module; module = module->getNext())
        insertInOrder(mode, order, module);
    return order;
}

void EngineModuleManager::initializeSystem()
{
    Vector<Module*> order = computeOrder(Module::ModeInitialize);
    for (Module* module : order)
    {
        // The flag is set only after the hook returns, and shutdownSystem clears it again. A
        // second call therefore runs just the modules not yet initialised, and a full shutdown
        // allows a new initialisation.
        if (!module->mIsInitialized)
        {
            module->initialize();
            module->mIsInitialized = true;
        }
    }
}

void EngineModuleManager::shutdownSystem()
{
    // The shutdown order comes from the ModeShutdown declarations alone; it is not the initialise
    // order reversed. A module that needs another during its shutdown has to declare that
    // separately.
    Vector<Module*> order = computeOrder(Module::ModeShutdown);
    for (Module* module : order)
    {
        if (module->mIsInitialized)
        {
            module->shutdown();
            module->mIsInitialized = false;
        }
    }
}
