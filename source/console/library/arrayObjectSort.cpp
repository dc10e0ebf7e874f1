// ArrayObject's sorts: natural, numeric and script-function order by key or
// value, and their script and engine interface.
//
// Each sort carries its own state, so a sort started from a script
// comparison function leaves the outer one intact. The pairs are sorted as a
// copy by a merge sort, which ends and stays in bounds whatever the
// comparisons answer; the copy goes back only when the array is still alive
// and unchanged, so a comparison function that edits the array keeps its edits.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/library/arrayObject.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/scriptEvalState.h"
#include "core/strings/stringFunctions.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"

namespace
{
struct ArraySortState;
using ArrayPairCompare = int (*)(ArraySortState&, const ArrayObject::Pair&, const ArrayObject::Pair&);

struct ArraySortState
{
    ArrayPairCompare compare = nullptr;
    bool descending = false;
    bool caseSensitive = false;
    InternedString functionName;
    WeakRefPtr<ArrayObject> owner;
    bool ownerGone = false;
};

int arraySortSign(long value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The sign of the result text read as a decimal integer. A number result
// that is 0 or at least 1 in size reads with its own sign as text too, so it
// skips the formatting; a fraction ("0.9", but also "1e-07") or an infinity
// goes through its text.
int arraySortResultSign(const ScriptValueRef& result)
{
    if (result.isNull())
        return 0;
    ScriptValue* value = result.getValue();
    if (value->getKind() == ScriptValue::KindInt)
        return value->getInt() > 0 ? 1 : 0;
    if (value->getKind() == ScriptValue::KindFloat)
    {
        const float number = value->getFloat();
        if (number == 0.0f)
            return 0;
        if (std::isfinite(number) && std::fabs(number) >= 1.0f)
            return number < 0.0f ? -1 : 1;
    }
    return arraySortSign(std::strtol(value->getText(), nullptr, 10));
}

int arraySortNatural(const ArraySortState& state, const String& a, const String& b)
{
    return arraySortSign(compareNatural(a.c_str(), b.c_str(), !state.caseSensitive));
}

// The texts are read again at every comparison, in single precision; a
// difference that is not a number ranks the two equal.
int arraySortNumeric(const String& a, const String& b)
{
    const float difference = std::strtof(a.c_str(), nullptr) - std::strtof(b.c_str(), nullptr);
    return difference < 0.0f ? -1 : (difference > 0.0f ? 1 : 0);
}

int arraySortCallFunction(ArraySortState& state, const String& a, const String& b)
{
    // Once the array is gone the remaining comparisons are pointless; the
    // copy still has to be sorted to an end.
    if (state.ownerGone)
        return 0;
    ScriptValue cells[3];
    cells[0].setInternedText(state.functionName.c_str());
    // The copy being sorted holds these texts for the length of the call.
    cells[1].setInternedText(a.c_str());
    cells[2].setInternedText(b.c_str());
    ScriptValueRef arguments[3] = {&cells[0], &cells[1], &cells[2]};
    const ScriptValueRef result = Con::executeFunction(3, arguments);
    const int answer = arraySortResultSign(result);
    if (state.owner.isNull())
        state.ownerGone = true;
    return answer;
}

// The six orders a sort can take: each answers negative when A goes first,
// 0 when the two rank equal and positive when B goes first.
int compareValuesNatural(ArraySortState& state, const ArrayObject::Pair& a, const ArrayObject::Pair& b)
{
    return arraySortNatural(state, a.value, b.value);
}
int compareKeysNatural(ArraySortState& state, const ArrayObject::Pair& a, const ArrayObject::Pair& b)
{
    return arraySortNatural(state, a.key, b.key);
}
int compareValuesNumeric(ArraySortState&, const ArrayObject::Pair& a, const ArrayObject::Pair& b)
{
    return arraySortNumeric(a.value, b.value);
}
int compareKeysNumeric(ArraySortState&, const ArrayObject::Pair& a, const ArrayObject::Pair& b)
{
    return arraySortNumeric(a.key, b.key);
}
int compareValuesByFunction(ArraySortState& state, const ArrayObject::Pair& a, const ArrayObject::Pair& b)
{
    return arraySortCallFunction(state, a.value, b.value);
}
int compareKeysByFunction(ArraySortState& state, const ArrayObject::Pair& a, const ArrayObject::Pair& b)
{
    return arraySortCallFunction(state, a.key, b.key);
}

int arraySortCompare(ArraySortState& state, const ArrayObject::Pair& first, const ArrayObject::Pair& second)
{
    const int result = state.compare(state, first, second);
    return state.descending ? -result : result;
}

// Bottom-up merge sort: every pass touches each position once, whatever the
// comparisons answer, so an inconsistent order can only give a strange
// result, never a crash or an endless loop. Equal pairs keep their order.
void arraySortMerge(std::vector<ArrayObject::Pair>& items, ArraySortState& state)
{
    const std::size_t total = items.size();
    std::vector<ArrayObject::Pair> merged(total);
    for (std::size_t width = 1; width < total; width *= 2)
    {
        for (std::size_t low = 0; low < total; low += 2 * width)
        {
            const std::size_t middle = std::min(low + width, total);
            const std::size_t high = std::min(low + 2 * width, total);
            std::size_t left = low;
            std::size_t right = middle;
            std::size_t out = low;
            while (left < middle && right < high)
            {
                if (arraySortCompare(state, items[left], items[right]) > 0)
                    merged[out++] = std::move(items[right++]);
                else
                    merged[out++] = std::move(items[left++]);
            }
            while (left < middle)
                merged[out++] = std::move(items[left++]);
            while (right < high)
                merged[out++] = std::move(items[right++]);
        }
        items.swap(merged);
    }
}
} // namespace

void ArrayObject::sortPairs(bool byValue, bool ascending, bool numeric)
{
    if (mPairs.size() < 2)
        return;
    ArraySortState state;
    if (numeric)
        state.compare = byValue ? compareValuesNumeric : compareKeysNumeric;
    else
        state.compare = byValue ? compareValuesNatural : compareKeysNatural;
    state.descending = !ascending;
    state.caseSensitive = mCaseSensitive;
    std::vector<Pair> work(mPairs.begin(), mPairs.end());
    arraySortMerge(work, state);
    for (std::uint32_t i = 0; i < mPairs.size(); ++i)
        mPairs[i] = std::move(work[i]);
    changed();
}

void ArrayObject::sortPairsByFunction(bool byValue, bool ascending, const char* functionName)
{
    if (mPairs.size() < 2)
        return;
    ArraySortState state;
    state.compare = byValue ? compareValuesByFunction : compareKeysByFunction;
    state.descending = !ascending;
    state.caseSensitive = mCaseSensitive;
    state.functionName = StringTable::get().insert(functionName ? functionName : "");
    state.owner = this;
    const std::uint64_t changesBefore = mChangeCount;

    std::vector<Pair> work(mPairs.begin(), mPairs.end());
    arraySortMerge(work, state);

    // The comparison function may have deleted the array or changed it: then
    // nothing of this object may be touched, or its own changes stand.
    if (state.ownerGone || state.owner.isNull() || mChangeCount != changesBefore)
        return;
    for (std::uint32_t i = 0; i < mPairs.size(); ++i)
        mPairs[i] = std::move(work[i]);
    changed();
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
void arraySort(ArrayObject* object, bool ascending)
{
    object->sortPairs(true, ascending, false);
}
void arraySortA(ArrayObject* object)
{
    object->sortPairs(true, true, false);
}
void arraySortD(ArrayObject* object)
{
    object->sortPairs(true, false, false);
}
void arraySortK(ArrayObject* object, bool ascending)
{
    object->sortPairs(false, ascending, false);
}
void arraySortKA(ArrayObject* object)
{
    object->sortPairs(false, true, false);
}
void arraySortKD(ArrayObject* object)
{
    object->sortPairs(false, false, false);
}
void arraySortN(ArrayObject* object, bool ascending)
{
    object->sortPairs(true, ascending, true);
}
void arraySortNA(ArrayObject* object)
{
    object->sortPairs(true, true, true);
}
void arraySortND(ArrayObject* object)
{
    object->sortPairs(true, false, true);
}
void arraySortNK(ArrayObject* object, bool ascending)
{
    object->sortPairs(false, ascending, true);
}
void arraySortNKA(ArrayObject* object)
{
    object->sortPairs(false, true, true);
}
void arraySortNKD(ArrayObject* object)
{
    object->sortPairs(false, false, true);
}
void arraySortF(ArrayObject* object, String functionName)
{
    object->sortPairsByFunction(true, true, functionName.c_str());
}
void arraySortFD(ArrayObject* object, String functionName)
{
    object->sortPairsByFunction(true, false, functionName.c_str());
}
void arraySortFK(ArrayObject* object, String functionName)
{
    object->sortPairsByFunction(false, true, functionName.c_str());
}
void arraySortFKD(ArrayObject* object, String functionName)
{
    object->sortPairsByFunction(false, false, functionName.c_str());
}

} // namespace

// Methods without arguments leave the interpreter's count check open (bounds 0 and 0).
#define ARRAY_SORT_SCRIPT_METHOD0(method, impl, prototype, doc)                                              \
    ENGINE_EXPORT_METHOD0(ArrayObject, method, impl, prototype, doc);                                        \
    using engineScript_ArrayObject_##method =                                                                \
        EngineAPI::ScriptMethod<&impl, &engineDefaults_ArrayObject_##method>;                                \
    static ConsoleConstructor engineScriptRecord_ArrayObject_##method(                                       \
        "ArrayObject", #method, &engineScript_ArrayObject_##method::call, doc, 0, 0)

ENGINE_SCRIPT_METHOD(ArrayObject, sort, arraySort, "virtual void sort( bool ascending )",
                     "Alpha sorts the array by value\n@param ascending [optional] True for ascending sort, "
                     "false for descending sort",
                     false);
ARRAY_SORT_SCRIPT_METHOD0(sorta, arraySortA, "virtual void sorta()",
                          "Alpha sorts the array by value in ascending order");
ARRAY_SORT_SCRIPT_METHOD0(sortd, arraySortD, "virtual void sortd()",
                          "Alpha sorts the array by value in descending order");
ENGINE_SCRIPT_METHOD(ArrayObject, sortk, arraySortK, "virtual void sortk( bool ascending )",
                     "Alpha sorts the array by key\n@param ascending [optional] True for ascending sort, "
                     "false for descending sort",
                     false);
ARRAY_SORT_SCRIPT_METHOD0(sortka, arraySortKA, "virtual void sortka()",
                          "Alpha sorts the array by key in ascending order");
ARRAY_SORT_SCRIPT_METHOD0(sortkd, arraySortKD, "virtual void sortkd()",
                          "Alpha sorts the array by key in descending order");
ENGINE_SCRIPT_METHOD(ArrayObject, sortn, arraySortN, "virtual void sortn( bool ascending )",
                     "Numerically sorts the array by value\n@param ascending [optional] True for ascending "
                     "sort, false for descending sort",
                     false);
ARRAY_SORT_SCRIPT_METHOD0(sortna, arraySortNA, "virtual void sortna()",
                          "Numerically sorts the array by value in ascending order");
ARRAY_SORT_SCRIPT_METHOD0(sortnd, arraySortND, "virtual void sortnd()",
                          "Numerically sorts the array by value in descending order");
ENGINE_SCRIPT_METHOD(ArrayObject, sortnk, arraySortNK, "virtual void sortnk( bool ascending )",
                     "Numerically sorts the array by key\n@param ascending [optional] True for ascending "
                     "sort, false for descending sort",
                     false);
ARRAY_SORT_SCRIPT_METHOD0(sortnka, arraySortNKA, "virtual void sortnka()",
                          "Numerical sorts the array by key in ascending order");
ARRAY_SORT_SCRIPT_METHOD0(sortnkd, arraySortNKD, "virtual void sortnkd()",
                          "Numerical sorts the array by key in descending order");
ENGINE_SCRIPT_METHOD(ArrayObject, sortf, arraySortF, "virtual void sortf( const char* functionName )",
                     "Sorts the array by value in ascending order using the given callback function.\n@param "
                     "functionName Name of a function that takes two arguments A and B and returns -1 if A "
                     "is less, 1 if B is less, and 0 if both are equal.");
ENGINE_SCRIPT_METHOD(ArrayObject, sortfd, arraySortFD, "virtual void sortfd( const char* functionName )",
                     "Sorts the array by value in descending order using the given callback function.\n"
                     "@param functionName Name of a function that takes two arguments A and B and returns -1 "
                     "if A is less, 1 if B is less, and 0 if both are equal.");
ENGINE_SCRIPT_METHOD(ArrayObject, sortfk, arraySortFK, "virtual void sortfk( const char* functionName )",
                     "Sorts the array by key in ascending order using the given callback function.\n@param "
                     "functionName Name of a function that takes two arguments A and B and returns -1 if A "
                     "is less, 1 if B is less, and 0 if both are equal.");
ENGINE_SCRIPT_METHOD(ArrayObject, sortfkd, arraySortFKD, "virtual void sortfkd( const char* functionName )",
                     "Sorts the array by key in descending order using the given callback function.\n@param "
                     "functionName Name of a function that takes two arguments A and B and returns -1 if A "
                     "is less, 1 if B is less, and 0 if both are equal.");

#undef ARRAY_SORT_SCRIPT_METHOD0
