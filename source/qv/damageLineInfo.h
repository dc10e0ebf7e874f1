// DamageLineInfo: one floating damage line over a unit: the damage and the
// resistance that absorbed part of it, the bleeding, poison and acid
// amounts, and the phrases of the effects. Callers build one, hand it to the
// play view (which copies it) and drop it.
#pragma once

#include <cstdint>

#include "core/util/str.h"

struct DamageLineInfo
{
    /// The line shows the amount and the DR.
    bool hasNumbers = false;
    String amountText;
    /// The amount is drawn in the critical style.
    bool critical = false;
    String drText;
    String poisonText;
    String bleedingText;
    String acidText;
    /// Draws the heal icon.
    bool heal = false;
    /// Lives briefly and replaces the unit's older short-lived line.
    bool shortLived = false;
    /// The phrases, separated by one blank.
    String text;
    /// Simulation time at which the play view received the line.
    std::uint32_t timeAdded = 0;

    void setNumbers(std::int32_t amount, std::int32_t dr, bool isCritical);
    void appendText(const String& phrase);
};
