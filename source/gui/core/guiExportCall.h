// The shared shape of the GUI's typed engine exports: the host may hand a
// null object, which does nothing and answers the empty result.
#pragma once

#include <type_traits>
#include <utility>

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
