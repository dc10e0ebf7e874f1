// What the shader generator's tests share: the text a print call writes,
// and a scope that frees every language element a test made.
#pragma once

#include <memory>
#include <string>

#include "core/fileSystemFunctions.h"
#include "core/stream/memStream.h"
#include "shadergen/langElement.h"
#include "support/logCapture.h"

namespace test
{
template <class Print>
std::string printedBy(Print&& print)
{
    MemStream stream(1024);
    print(static_cast<Stream&>(stream));
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getPosition());
}

inline std::string printed(LangElement* element)
{
    return printedBy([&](Stream& s) { element->print(s); });
}

/// The text of a file of a mounted volume; empty when missing.
inline std::string readVolumeFile(const std::string& path)
{
    void* buffer = nullptr;
    std::uint32_t size = 0;
    if (!Quenor::FS::readFile(Quenor::Path(path.c_str()), buffer, size) || !buffer)
        return std::string();
    std::unique_ptr<char[]> owned(static_cast<char*>(buffer));
    return std::string(owned.get(), size);
}

/// Every captured line, one per line, for failure messages.
inline std::string joined(const LogCapture& log)
{
    std::string text;
    for (const auto& line : log.lines())
        text += "\n" + line.text;
    return text;
}

struct ElementsScope
{
    ElementsScope() { LangElement::deleteAllElements(); }
    ~ElementsScope() { LangElement::deleteAllElements(); }
    ElementsScope(const ElementsScope&) = delete;
    ElementsScope& operator=(const ElementsScope&) = delete;
};
} // namespace test
