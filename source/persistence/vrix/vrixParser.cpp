// The property state a visitor sees.
#include "persistence/vrix/vrixParser.h"

// Holds one property for a visitor: reset loads it and clears the changed mark,
// updatePropertyValue replaces the value and sets the mark, even for equal text.
void VrixPropertyState::updatePropertyValue(const char* value)
{
    mPropertyValue = value ? value : "";
    mPropertyChanged = true;
}

void VrixPropertyState::reset(InternedString objectName, InternedString propertyName, const char* value,
                              bool root)
{
    mObjectName = objectName;
    mPropertyName = propertyName;
    mPropertyValue = value ? value : "";
    mPropertyChanged = false;
    mRootProperty = root;
}
