// The shared shape of the GUI's typed engine exports: the host may hand a
// null object, which does nothing and answers the empty result.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

class SimObject;
class ScriptValueRef;

/// Runs call on the object, or answers fallback without one.
template <class T, class F, class R = std::invoke_result_t<F, T&>>
R guiExportCall(T* self, std::type_identity_t<R> fallback, F&& call)
{
    return self ? std::forward<F>(call)(*self) : fallback;
}

/// Runs call on the object when there is one.
template <class T, class F>
void guiExportDo(T* self, F&& call)
{
    if (self)
        std::forward<F>(call)(*self);
}

/// The console body of a method without arguments registered with counts 0
/// and 0, which the console does not check: extra arguments are ignored.
/// Impl takes the object, null when it is of another class.
template <class T, auto Impl>
auto guiUncountedMethod(SimObject* object, std::int32_t, ScriptValueRef*)
{
    return Impl(dynamic_cast<T*>(object));
}
