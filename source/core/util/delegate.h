// A callable of two machine words: an object (or closure) pointer and a
// function that receives it first. Two delegates are the same subscription
// when both words are equal, which is what lets a signal find and remove one.
#pragma once

#include <type_traits>

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)>
{
public:
    using Function = R (*)(void* object, Args... args);

    Delegate() = default;
    Delegate(void* object, Function function) : mObject(object), mFunction(function) {}

    /// A plain function. Its address travels in the object word.
    Delegate(R (*function)(Args...))
        : mObject(function ? reinterpret_cast<void*>(function) : nullptr),
          mFunction(function ? &callPlain : nullptr)
    {
    }

    /// A member function bound to an object: `Delegate<void()>::fromMethod<&Foo::bar>(foo)`.
    template <auto Method, class C>
    static Delegate fromMethod(C* object)
    {
        return Delegate(const_cast<void*>(static_cast<const void*>(object)), &callMethod<Method, C>);
    }

    /// A callable object (a lambda kept alive by the caller); the object's
    /// address identifies the subscription.
    template <class F>
    static Delegate fromCallable(F* callable)
    {
        return Delegate(const_cast<void*>(static_cast<const void*>(callable)), &callCallable<F>);
    }

    /// Set when either part is.
    bool isSet() const { return mObject != nullptr || mFunction != nullptr; }
    explicit operator bool() const { return isSet(); }
    /// Set with a function part: only such a delegate can be called.
    bool isCallable() const { return mFunction != nullptr; }

    R operator()(Args... args) const { return mFunction(mObject, static_cast<Args>(args)...); }

    friend bool operator==(const Delegate& a, const Delegate& b)
    {
        return a.mObject == b.mObject && a.mFunction == b.mFunction;
    }

private:
    static R callPlain(void* object, Args... args)
    {
        return reinterpret_cast<R (*)(Args...)>(object)(static_cast<Args>(args)...);
    }

    template <auto Method, class C>
    static R callMethod(void* object, Args... args)
    {
        return (static_cast<C*>(object)->*Method)(static_cast<Args>(args)...);
    }

    template <class F>
    static R callCallable(void* object, Args... args)
    {
        return (*static_cast<F*>(object))(static_cast<Args>(args)...);
    }

    void* mObject = nullptr;
    Function mFunction = nullptr;
};
