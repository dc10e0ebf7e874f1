// Hooks: data another system attaches to a material instance, kept and
// deleted by the instance. Each kind of hook has a type registered once under
// a name; the type's index is where instances keep hooks of that kind.
//
// Contract: hook types are made at start-up (static objects); hooks are used
// on the main thread only.
#pragma once

#include <cstdint>

class MatInstanceHookType
{
public:
    /// Registers the name, or takes the index it already has.
    explicit MatInstanceHookType(const char* name);
    MatInstanceHookType(const MatInstanceHookType&) = delete;
    MatInstanceHookType& operator=(const MatInstanceHookType&) = delete;

    std::uint32_t getIndex() const { return mIndex; }
    const char* getName() const;
    /// How many types exist.
    static std::uint32_t getCount();

private:
    std::uint32_t mIndex;
};

class MatInstanceHook
{
public:
    virtual ~MatInstanceHook() = default;
    virtual const MatInstanceHookType& getType() const = 0;
};
