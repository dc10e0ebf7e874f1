// Text helpers over script arguments and ranges of String.
#include "console/engine/stringRange.h"

#include <algorithm>

#include "console/engine/consoleTypes.h"

namespace Con
{
// Turns script arguments into Strings and searches, compacts and grows ranges of Strings, working
// through String's own operators and keeping no state between calls.
String consoleArgToString(const char* text)
{
    String value;
    const char* argument = text ? text : "";
    // Without a type to parse it, the argument is dropped and the result stays a default String.
    if (ConsoleBaseType* type = ConsoleBaseType::getType(TypeRealString))
        type->setData(&value, 1, &argument, nullptr, 0);
    return value;
}

String* findStringInRange(String* begin, String* end, const String& value)
{
    return std::find(begin, end, value);
}

String* removeStringFromRange(String* begin, String* end, const String& value)
{
    String* kept = std::remove(begin, end, value);
    for (String* left = kept; left != end; ++left)
        *left = String();
    return kept;
}

void resizeStringVector(std::vector<String>& strings, std::size_t size)
{
    // From capacity 8, a size of 9 reserves 12, while a size of 20 reserves 20.
    if (size > strings.capacity())
        strings.reserve(std::max(strings.capacity() + strings.capacity() / 2, size));
    strings.resize(size);
}
} // namespace Con
