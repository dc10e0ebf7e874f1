// Loading the combat profiles from the $combat_profile_* script variables.
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/variableTable.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"

namespace
{
// Fills a combat profile from script globals. A table pairs each threshold's name with the member
// it sets, and the loader walks that table, reading the variable of that name into the member. A
// script sets its $combat_profile_* variables first and then calls loadCombatProfile, which stores
// the finished profile on the controller and deletes the variables.
struct ProfileField
{
    const char* name;
    std::int32_t CombatProfile::*member;
};

// The member's own name becomes the text, so renaming a member of CombatProfile also renames the
// script variable it is read from.
#define PROFILE_FIELD(field)                                                                                 \
    {                                                                                                        \
#field, &CombatProfile::field                                                                        \
    }
constexpr ProfileField kProfileFields[] = {
    PROFILE_FIELD(minRangedDistance),
    PROFILE_FIELD(thcReqPowerAttack),
    PROFILE_FIELD(thcReqRegularAttack),
    PROFILE_FIELD(thcReqAimedHead_noHelmet),
    PROFILE_FIELD(thcReqAimedHead_withHelmet),
    PROFILE_FIELD(thcReqAimedHead_withHelmet_highThc),
    PROFILE_FIELD(thcReqAimedHead_knockdown),
    PROFILE_FIELD(cscReqKnockdown_highPriority),
    PROFILE_FIELD(whirlwind_enemyRequired),
    PROFILE_FIELD(thcReqAimedLeg_hasRangedWeapon),
    PROFILE_FIELD(cscReqAimedLeg_hasRangedWeapon),
    PROFILE_FIELD(thcMinReqAimedLeg_vsDodger),
    PROFILE_FIELD(thcMaxReqAimedLeg_vsDodger),
    PROFILE_FIELD(cscReqAimedLeg_vsDodger),
    PROFILE_FIELD(thcMinReqAimedLeg_vsDodger_ifCritical),
    PROFILE_FIELD(thcMaxReqAimedLeg_vsDodger_ifCritical),
    PROFILE_FIELD(drReqAimedTorso),
    PROFILE_FIELD(thcReqAimedTorso),
    PROFILE_FIELD(cscReqAimedTorso),
    PROFILE_FIELD(thcReqAimedTorso_ifCritical),
    PROFILE_FIELD(thcReqKnockdown),
    PROFILE_FIELD(cscReqKnockdown),
    PROFILE_FIELD(thcReqAimedArms),
    PROFILE_FIELD(cscReqAimedArms),
    PROFILE_FIELD(thcReqAimedArms_ifCritical),
    PROFILE_FIELD(thcReqCleave),
    PROFILE_FIELD(thcReqDoubleTap),
    PROFILE_FIELD(thcReqBolasHead),
    PROFILE_FIELD(drReqBarbedArrow),
    PROFILE_FIELD(drReqPiercingArrow),
};
#undef PROFILE_FIELD
// A new threshold needs a row above and a higher count here. The check catches a lost row, but not
// a struct member that was never given one.
static_assert(sizeof kProfileFields / sizeof kProfileFields[0] == 30);
} // namespace

void CGC::loadCombatProfile(const String& name)
{
    // The first profile loaded under a name stays; a second one is refused before anything is
    // read.
    if (getCombatProfile(name, false))
    {
        CIO::warning("%s - combat profile %s is already initialized", "CGC::loadCombatProfile", name.c_str());
        return;
    }
    CombatProfile profile;
    profile.name = name;
    for (const ProfileField& field : kProfileFields)
    {
        // The longest name in the table makes a variable of 53 characters, so none is cut.
        char variable[96];
        std::snprintf(variable, sizeof variable, "$combat_profile_%s", field.name);
        VariableEntry* entry = Con::findGlobalVariable(variable);
        // A variable the script left unset gives 0, so minRangedDistance is 0 unless
        // $combat_profile_minRangedDistance exists.
        profile.*field.member = entry ? std::int32_t(entry->mValue.getInt()) : 0;
    }
    mCombatProfiles.push_back(std::move(profile));
    // The next profile starts from unset variables.
    Con::evaluateText("deleteVariables(\"$combat_profile_*\");");
}

ConsoleFunction(loadCombatProfile, void, 2, 2, "")
{
    if (CGC* controller = CGC::get())
        controller->loadCombatProfile(String(argv[1].getText()));
}
