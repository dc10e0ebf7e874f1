// Field and class lookup in the class registry against std::unordered_map
// with case-folded std::string keys, over a class of 40 fields and a
// registry of 429 classes (the size of the engine's own).
#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/simObject.h"

namespace
{
constexpr int FieldCount = 40;
// Counts BenchThing as well, so the registry adds 428 filler classes.
constexpr int ClassCount = 429;

// Works on its own copy of the text. The cast to unsigned char is needed because tolower is
// undefined for negative char values.
std::string folded(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const std::vector<std::string>& fieldNames()
{
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> list;
        // As 101 is prime, the 40 products leave 40 different remainders, so no name repeats. The
        // suffixes run 0, 37, 74, 10 and so on, which keeps the names out of sorted order.
        for (int i = 0; i < FieldCount; ++i)
            list.push_back("benchField" + std::to_string(i * 37 % 101));
        return list;
    }();
    return names;
}

class BenchThing : public SimObject
{
public:
    static ConcreteClassRep<BenchThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // All 40 fields point at the same member, since the benchmarks look fields up and never read a
    // value through them. The names go through the string table, and the parent's fields are added
    // after them.
    static void registerFields()
    {
        for (const std::string& name : fieldNames())
            addTypedField(StringTable::get().insert(name.c_str()).c_str(), TypeS32,
                          fieldOffset(&BenchThing::mValue));
        SimObject::registerFields();
    }
    std::int32_t mValue = 0;
};
ConcreteClassRep<BenchThing> BenchThing::sClassRep("BenchThing", "TypeBenchThing", &SimObject::sClassRep);

// The other classes of the registry; only their names matter here.
class BenchFiller : public SimObject
{
};

struct Registry
{
    std::vector<std::unique_ptr<ConcreteClassRep<BenchFiller>>> fillers;
    std::vector<std::string> classNames;
    std::vector<std::string> typeNames;
    std::unordered_map<std::string, const AbstractClassRep::Field*> fieldMap;
    std::unordered_map<std::string, AbstractClassRep*> classMap;

    Registry()
    {
        for (int i = 0; i < ClassCount - 1; ++i)
        {
            classNames.push_back("BenchClass" + std::to_string(i));
            typeNames.push_back("Type" + classNames.back());
        }
        // A second loop on purpose: the type names are passed as raw pointers into typeNames, and
        // growing that vector while pointers were held could move the strings. From here on
        // typeNames must not change.
        for (int i = 0; i < ClassCount - 1; ++i)
            fillers.push_back(std::make_unique<ConcreteClassRep<BenchFiller>>(
                StringTable::get().insert(classNames[i].c_str()).c_str(), typeNames[i].c_str(), nullptr));
        // Growing classNames now is harmless, because the fillers were given the string table's
        // copies.
        classNames.push_back("BenchThing");

        ConsoleBaseType::initialize();
        Namespace::init();
        // The fillers have to exist by now to be initialised with the rest, and the maps below are
        // filled only after this call.
        AbstractClassRep::initializeAll();

        for (const AbstractClassRep::Field& field : BenchThing::sClassRep.getFieldList())
            fieldMap.emplace(folded(field.name.c_str()), &field);
        // Walks the entire class list, so the map also receives classes that are registered
        // besides the 429, such as SimObject.
        for (AbstractClassRep* walk = AbstractClassRep::getClassList(); walk; walk = walk->getNextClass())
            classMap.emplace(folded(walk->getClassName().c_str()), walk);
    }
};

// Built on first use and shared, so the set-up runs once whichever benchmark comes first.
Registry& registry()
{
    static Registry instance;
    return instance;
}

// Queries spelled in another case than the registration, so both sides fold.
std::vector<std::string> upperCase(const std::vector<std::string>& names)
{
    std::vector<std::string> result = names;
    for (std::string& name : result)
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// ---- Field lookup ------------------------------------------------------------

void BM_FieldLookup_RegistryInterned(benchmark::State& state)
{
    // Called for its effect alone: the class must be initialised before its fields can be looked
    // up.
    registry();
    std::vector<InternedString> queries;
    // Interning happens before the loop, leaving only lookupField in the time.
    for (const std::string& name : upperCase(fieldNames()))
        queries.push_back(StringTable::get().insert(name.c_str()));
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(BenchThing::sClassRep.lookupField(queries[i]));
        // Steps through the queries and wraps from the last, index 39, to 0, without a division in
        // the timed loop.
        i = i + 1 == queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_FieldLookup_RegistryInterned);

void BM_FieldLookup_RegistryFromText(benchmark::State& state)
{
    registry();
    const std::vector<std::string> queries = upperCase(fieldNames());
    std::size_t i = 0;
    for (auto _ : state)
    {
        // Finding the interned string is timed here, which is the difference from the benchmark
        // above.
        const InternedString name = StringTable::get().lookup(queries[i].c_str());
        benchmark::DoNotOptimize(BenchThing::sClassRep.lookupField(name));
        i = i + 1 == queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_FieldLookup_RegistryFromText);

void BM_FieldLookup_UnorderedMap(benchmark::State& state)
{
    Registry& reg = registry();
    const std::vector<std::string> queries = upperCase(fieldNames());
    std::size_t i = 0;
    for (auto _ : state)
    {
        // Folding copies and lowers the query on every pass; that cost belongs to the map's side,
        // as its keys are stored in lower case.
        auto found = reg.fieldMap.find(folded(queries[i]));
        benchmark::DoNotOptimize(found == reg.fieldMap.end() ? nullptr : found->second);
        i = i + 1 == queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_FieldLookup_UnorderedMap);

// ---- Class lookup ------------------------------------------------------------

void BM_ClassLookup_Registry(benchmark::State& state)
{
    Registry& reg = registry();
    // The queries cover the 428 fillers and BenchThing, so every lookup names a registered class.
    const std::vector<std::string> queries = upperCase(reg.classNames);
    std::size_t i = 0;
    for (auto _ : state)
    {
        // Takes the upper-case text as it is, with no folding or interning step on the caller's
        // side.
        benchmark::DoNotOptimize(AbstractClassRep::lookupClass(queries[i].c_str()));
        i = i + 1 == queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_ClassLookup_Registry);

void BM_ClassLookup_UnorderedMap(benchmark::State& state)
{
    Registry& reg = registry();
    const std::vector<std::string> queries = upperCase(reg.classNames);
    std::size_t i = 0;
    for (auto _ : state)
    {
        auto found = reg.classMap.find(folded(queries[i]));
        // A miss would give a null pointer, so both outcomes have the same type.
        benchmark::DoNotOptimize(found == reg.classMap.end() ? nullptr : found->second);
        i = i + 1 == queries.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_ClassLookup_UnorderedMap);
} // namespace

BENCHMARK_MAIN();
