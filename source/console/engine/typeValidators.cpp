// Range, scaling and normalising validators of static fields.
#include "console/engine/typeValidators.h"

#include <cmath>
#include <cstdarg>

#include "console/console.h"
#include "console/sim/simObject.h"
#include "core/strings/stringFunctions.h"

// Corrects field values in place through an untyped pointer, which each validateType casts to the
// type it expects, so a validator must sit on a field of that layout. The range validators report
// through consoleError before they clamp, so the warning comes first and the change second.
// consoleError finds the field's name through fieldIndex in the object's class.
void TypeValidator::consoleError(SimObject* object, const char* format, ...)
{
    char message[1024];
    std::va_list args;
    va_start(args, format);
    (void)formatToBufferV(message, sizeof(message), format, args);
    va_end(args);

    const AbstractClassRep* rep = object ? object->getClassRep() : nullptr;
    const char* fieldName = "";
    // An index of -1, or one past the list, leaves the name empty instead of reading outside the
    // field list.
    if (rep && fieldIndex >= 0 && static_cast<std::uint32_t>(fieldIndex) < rep->getFieldList().size())
        fieldName = rep->getFieldList()[static_cast<std::uint32_t>(fieldIndex)].name.c_str();
    const char* objectName = object && !object->getName().isNull() ? object->getName().c_str() : "unnamed";
    Con::warnLine("%s - %s(%d) - invalid value for %s: %s",
                  rep ? rep->getClassName().c_str() : "UnknownClass", objectName,
                  object ? static_cast<int>(object->getId()) : 0, fieldName, message);
}

void FRangeValidator::validateType(SimObject* object, void* typePtr)
{
    float& value = *static_cast<float*>(typePtr);
    if (value < minV || value > maxV)
    {
        consoleError(object, "Must be between %g and %g", static_cast<double>(minV),
                     static_cast<double>(maxV));
        value = value < minV ? minV : maxV;
    }
}

void IRangeValidator::validateType(SimObject* object, void* typePtr)
{
    std::int32_t& value = *static_cast<std::int32_t*>(typePtr);
    if (value < minV || value > maxV)
    {
        consoleError(object, "Must be between %d and %d", minV, maxV);
        value = value < minV ? minV : maxV;
    }
}

void ScaledIRangeValidator::validateType(SimObject* object, void* typePtr)
{
    // INT32_MIN / -1 does not fit in 32 bits, so that pair skips the division below and goes to
    // the clamp as it is.
    std::int32_t& value = *static_cast<std::int32_t*>(typePtr);
    // A zero factor cannot scale; dividing by it would stop the program.
    if (factor != 0 && !(factor == -1 && value == INT32_MIN))
        value /= factor;
    // The limits apply to the quotient: with factor 10 and limits 0 to 5, a stored 73 becomes 7
    // and then 5.
    if (value < minV || value > maxV)
    {
        consoleError(object, "Scaled value must be between %d and %d", minV, maxV);
        value = value < minV ? minV : maxV;
    }
}

void Point3NormalizeValidator::validateType(SimObject* object, void* typePtr)
{
    float* v = static_cast<float*>(typePtr);
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (std::fabs(1.0f - len) < 0.000001f)
        return;
    consoleError(object, "Vector length must be %g", static_cast<double>(length));
    // No usable scale can be had from a zero, infinite or NaN length, so after the warning such a
    // vector keeps its components.
    if (len == 0.0f || !std::isfinite(len))
        return;
    const float scale = length / len;
    v[0] *= scale;
    v[1] *= scale;
    v[2] *= scale;
}

namespace CommonValidators
{
Point3NormalizeValidator NormalizedPoint3(1.0f);
}
