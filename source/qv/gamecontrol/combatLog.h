// The shared machinery of the combat log: picking a message from its
// numbered script variants, reading damage-line phrases, writing a log line
// as literal text and showing a damage line over a character's unit.
// Main thread only.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "qv/guiRTSTSCtrl.h"

class CCharacterCommon;

namespace combatlog
{
/// One of the variants prefix0, prefix1 ... (each in turn before a repeat);
/// empty when variant 0 is undefined.
String pickMessage(const char* prefix);
/// The variant of the prefix head + name + tail, cut to 30 characters.
String pickMessageCut(const char* head, const char* name, const char* tail);
/// The text of the damage-line phrase variable; empty when undefined.
String phrase(const char* name);
/// The result of evaluating "return <variable>;"; empty for none.
String evaluateVariable(const char* variable);
/// Writes the text as one line of the combat log.
void writeLine(const String& text);
/// The line shows the amount (in the critical style when critical) and the DR.
void setNumbers(DamageLineInfo& line, std::int32_t amount, std::int32_t dr, bool critical);
/// Appends a phrase, one blank after what the line already says.
void appendText(DamageLineInfo& line, const String& phrase);
/// Every occurrence of the tag replaced by the number.
void replaceNumber(String& text, const char* tag, std::int32_t value);
/// Shows the line over the character's client unit when the play view and
/// the unit exist.
void showLine(const CCharacterCommon* character, const DamageLineInfo& line);
/// The character's word of a gender pair ("<his/her>" and the like): the
/// script's text for the key when it has one, else the plain word.
String genderForm(const CCharacterCommon& character, const char* key, const char* male, const char* female);
/// The abbreviation of a creature type in the variable names; null for an
/// ordinary character.
const char* creatureAbbreviation(std::int32_t creatureType);
} // namespace combatlog
