// Text a shader needs ahead of its code, such as an include line. Features
// hold their dependencies as members and list them; the generator prints
// each distinct one once per file.
#pragma once

#include "core/util/path.h"

class Stream;

class ShaderDependency
{
public:
    virtual ~ShaderDependency() = default;
    /// The same object only.
    virtual bool operator==(const ShaderDependency& other) const { return this == &other; }
    virtual void print(Stream& stream) const = 0;
};

class ShaderIncludeDependency : public ShaderDependency
{
public:
    explicit ShaderIncludeDependency(const Quenor::Path& path) : mIncludePath(path) {}

    /// The same object, or an include of exactly the same path text (case
    /// counts).
    bool operator==(const ShaderDependency& other) const override;
    /// "#include \"path\"" and a line end.
    void print(Stream& stream) const override;

    const Quenor::Path& getPath() const { return mIncludePath; }

private:
    Quenor::Path mIncludePath;
};
