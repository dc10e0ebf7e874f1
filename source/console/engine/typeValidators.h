// Validators of static fields: each corrects a value after it has been
// stored and prints why. No field of the engine uses one yet; they serve the
// fields added later.
//
// Contract: validateType never refuses a value; it prints one warning naming
// the object and field and clamps or rescales the stored value in place.
// Main thread only.
#pragma once

#include <cstdint>

class SimObject;

class TypeValidator
{
public:
    /// The index of the validated field in its class's field list (set when
    /// the field is registered).
    std::int32_t fieldIndex = -1;

    virtual ~TypeValidator() = default;
    /// Checks and corrects the value at typePtr of object.
    virtual void validateType(SimObject* object, void* typePtr) = 0;

    /// Prints "<class> - <name or unnamed>(<id>) - invalid value for <field>: <message>".
    void consoleError(SimObject* object, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

/// Clamps a float to [minValue, maxValue]; NaN passes unchanged.
class FRangeValidator : public TypeValidator
{
public:
    FRangeValidator(float minValue, float maxValue) : minV(minValue), maxV(maxValue) {}
    void validateType(SimObject* object, void* typePtr) override;

private:
    float minV;
    float maxV;
};

/// Clamps a 32-bit int to [minValue, maxValue].
class IRangeValidator : public TypeValidator
{
public:
    IRangeValidator(std::int32_t minValue, std::int32_t maxValue) : minV(minValue), maxV(maxValue) {}
    void validateType(SimObject* object, void* typePtr) override;

protected:
    std::int32_t minV;
    std::int32_t maxV;
};

/// Divides the stored int by the factor, then clamps as IRangeValidator.
class ScaledIRangeValidator : public IRangeValidator
{
public:
    ScaledIRangeValidator(std::int32_t minValue, std::int32_t maxValue, std::int32_t scaleFactor)
        : IRangeValidator(minValue, maxValue), factor(scaleFactor)
    {
    }
    void validateType(SimObject* object, void* typePtr) override;

private:
    std::int32_t factor;
};

/// Scales three floats to the given length. A zero vector has no direction
/// and is left alone.
class Point3NormalizeValidator : public TypeValidator
{
public:
    explicit Point3NormalizeValidator(float normalizeLength) : length(normalizeLength) {}
    void validateType(SimObject* object, void* typePtr) override;

private:
    float length;
};

namespace CommonValidators
{
/// Scales vectors to unit length.
extern Point3NormalizeValidator NormalizedPoint3;
} // namespace CommonValidators
