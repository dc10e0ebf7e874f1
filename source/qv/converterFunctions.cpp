// Script access to the converter's name tables and text variables. Scripts
// fill the open tables at start-up; without a converter every function does
// nothing and answers with its fallback.
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "qv/gameSystems.h"

// The counts include the function's own name in argv[0], so 3 to 4 means two or three script
// arguments. When restricted is left out, argc is 3, argv[3] is not read and false is passed.
ConsoleFunction(addAppearanceOption, void, 3, 4, "(type, name[, restricted])")
{
    if (CConverter* converter = CConverter::get())
        converter->addAppearanceOption(static_cast<std::int32_t>(argv[1].getInt()), argv[2].getText(),
                                       argc > 3 && argv[3].getBool());
}

ConsoleFunction(addCreatureType, void, 4, 4, "(id, name, key)")
{
    if (CConverter* converter = CConverter::get())
        converter->addCreatureType(static_cast<std::int32_t>(argv[1].getInt()), argv[2].getText(),
                                   argv[3].getText());
}

ConsoleFunction(addGenderVar, void, 4, 4, "(variable, maleText, femaleText)")
{
    if (CConverter* converter = CConverter::get())
        converter->addGenderTextVariable(argv[1].getText(), argv[2].getText(), argv[3].getText());
}

// The condition is handed over as plain text together with both results; nothing is evaluated at
// this point.
ConsoleFunction(addConditionalVar, void, 5, 5, "(variable, condition, textIfTrue, textIfFalse)")
{
    if (CConverter* converter = CConverter::get())
        converter->addConditionalTextVariable(argv[1].getText(), argv[2].getText(), argv[3].getText(),
                                              argv[4].getText());
}

ConsoleFunction(clearGenderVars, void, 1, 1, "()")
{
    if (CConverter* converter = CConverter::get())
        converter->clearGenderTextVariables();
}

ConsoleFunction(clearConditionalVars, void, 1, 1, "()")
{
    if (CConverter* converter = CConverter::get())
        converter->clearConditionalTextVariables();
}

ConsoleFunction(statIDToString, const char*, 1, 2,
                "([id]) The stat's name (id 0 when left out); empty outside 0 to 5.")
{
    // Without a converter the name is empty for an id from 0 to 5 as well, so an empty answer
    // doesn't prove that the id is out of range.
    const CConverter* converter = CConverter::get();
    const auto id = argc > 1 ? static_cast<std::int32_t>(argv[1].getInt()) : 0;
    // The text lives in a temporary String that is gone once the function returns, so it goes
    // through storeScriptResult and the script gets that call's pointer.
    return EngineAPI::storeScriptResult(String(converter ? converter->statIDToStatName(id) : ""));
}

ConsoleFunction(statStrToID, std::int32_t, 2, 2, "(name)")
{
    const CConverter* converter = CConverter::get();
    // The fallback has to be -1, because 0 is itself a stat id.
    return converter ? converter->statNameToStatID(argv[1].getText()) : -1;
}

ConsoleFunction(skillStrIdToSkillId, std::int32_t, 2, 2,
                "(name) The skill's id, ignoring case; -1 when unknown.")
{
    const CConverter* converter = CConverter::get();
    return converter ? converter->skillNameToSkillID(argv[1].getText()) : -1;
}

ConsoleFunction(replaceCharVariables, const char*, 2, 2, "(text)")
{
    const CConverter* converter = CConverter::get();
    // Without a converter the script gets empty text, not its own text back, so the result can't
    // simply replace the input before a converter exists. Both arms are a String, which lets one
    // storeScriptResult call serve either case.
    return EngineAPI::storeScriptResult(converter ? converter->replaceCharTextVariables(argv[1].getText())
                                                  : String());
}

ConsoleFunction(replaceConditionalVariables, const char*, 2, 2, "(text)")
{
    const CConverter* converter = CConverter::get();
    // The same fallback applies here: no converter means empty text.
    return EngineAPI::storeScriptResult(
        converter ? converter->replaceConditionalTextVariables(argv[1].getText()) : String());
}
