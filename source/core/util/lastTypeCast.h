// A dynamic_cast that remembers its answer for the last dynamic type it
// was asked about. Code that makes, adds and deletes objects asks the same
// question of object after object of one class ("is this new object a
// datablock?", "is the member being added a set?"), and the full cast walks
// the class hierarchy every time; for a type seen last, the answer is the
// pointer adjustment found then.
//
// Contract: the result is the dynamic_cast's, for every object. The memory
// is per thread and per pair of types; a type whose type_info differs by
// address (one from another shared object) is cast in full.
#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>

template <class To, class From>
To* lastTypeCast(From* object)
{
    static_assert(!std::is_const_v<From>, "for objects that may be changed");
    struct Memo
    {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool castable = false;
    };
    static thread_local Memo memo;
    if (!object)
        return nullptr;
    const std::type_info* type = &typeid(*object);
    char* const bytes = reinterpret_cast<char*>(object);
    if (type == memo.type)
        return memo.castable ? reinterpret_cast<To*>(bytes + memo.offset) : nullptr;
    To* cast = dynamic_cast<To*>(object);
    memo.type = type;
    memo.castable = cast != nullptr;
    memo.offset = cast ? reinterpret_cast<char*>(cast) - bytes : 0;
    return cast;
}
