// The property state a visitor sees.
#include "persistence/vrix/vrixParser.h"

#include <algorithm>
#include <cstring>

namespace
{
void copyCut(char (&buffer)[VrixPropertyState::ValueBufferSize], const char* value)
{
    const std::size_t length = value ? std::min<std::size_t>(std::strlen(value), sizeof(buffer) - 1) : 0;
    if (length)
        std::memcpy(buffer, value, length);
    buffer[length] = 0;
}
} // namespace

void VrixPropertyState::updatePropertyValue(const char* value)
{
    copyCut(mPropertyValue, value);
    mPropertyChanged = true;
}

void VrixPropertyState::reset(InternedString objectName, InternedString propertyName, const char* value,
                              bool root)
{
    mObjectName = objectName;
    mPropertyName = propertyName;
    copyCut(mPropertyValue, value);
    mPropertyChanged = false;
    mRootProperty = root;
}
