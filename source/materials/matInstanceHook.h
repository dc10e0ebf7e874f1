// Hooks: add-on objects another system attaches to a material instance (its
// own variant of the instance, for glow, pre-pass, shadows, reflections),
// one per hook kind, kept and deleted by the instance. Each kind is a static
// object registered under a name; equal names share one dense index, which
// is where instances keep hooks of that kind.
//
// Contract: kinds are made at start-up (static objects); hooks are used on
// the main thread only.
#pragma once

#include <cstdint>

class MatInstanceHookKind
{
public:
    /// Registers the name, or takes the index it already has; names are
    /// matched without regard to case.
    explicit MatInstanceHookKind(const char* name);
    MatInstanceHookKind(const MatInstanceHookKind&) = delete;
    MatInstanceHookKind& operator=(const MatInstanceHookKind&) = delete;

    std::uint32_t getIndex() const { return mIndex; }
    const char* getName() const;
    /// How many kinds exist.
    static std::uint32_t getCount();

private:
    std::uint32_t mIndex;
};

class MatInstanceHook
{
public:
    virtual ~MatInstanceHook() = default;
    /// The hook class's static kind.
    virtual const MatInstanceHookKind& getHookType() const = 0;
};
