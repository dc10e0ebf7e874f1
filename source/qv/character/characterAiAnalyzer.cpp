// The AI analyzer: while a character's analyzer switch is on, each AI step
// writes its AI values into the debugging panel the scripts made.
#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "krn_common/converterCommon.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// "control.setText(<literal>);" with the text quoted.
void setPanelText(const char* control, const String& text)
{
    // Quoting comes before the format, so a quote or semicolon inside the text stays part of the
    // literal and cannot end the statement.
    const String literal = Con::quoteScriptString(text.c_str());
    Con::evaluateText(String::format("%s.setText(%s);", control, literal.c_str()).c_str());
}

void setPanelNumber(const char* control, std::int32_t value)
{
    setPanelText(control, String::format("%d", value));
}
} // namespace

// Runs after the step that aiTick let through, so the panel shows the values that step left
// behind. Without a controller the rows are still written, with 0 for the alignment and -1 for the
// active character.
void CCharacter::updateAIAnalyzer()
{
    const CGC* controller = CGC::get();
    Con::evaluateText(String::format("%s.charID = %d;", "AI_Analyzer", getID()).c_str());
    // The name is the player's own text: it enters the statement only as a
    // string literal.
    setPanelText("AI_charname", String::format("%s - %d", getName(), getID()));
    const std::int32_t idle = mCivilAi.idleCounter;
    setPanelNumber("AI_bored_num", idle);
    setPanelNumber("AI_proximity_num", getProximity());
    // The bar is a tenth of the idle counter wide: civilAiUpdate caps the counter at 1000, so the
    // bar grows to 100 at most, and a count of 250 gives 25. The proximity bar below takes its
    // value unscaled.
    Con::evaluateText(String::format("AI_bored_graph.extent = \"%d %d\";", idle / 10, 15).c_str());
    Con::evaluateText(String::format("AI_proximity_graph.extent = \"%d %d\";", getProximity(), 15).c_str());
    // The lookup may give nothing or an object of another class; the cast then yields null and the
    // alignment row reads 0.
    const auto* controlled =
        controller ? dynamic_cast<const CCharacter*>(controller->getCharacter(controller->mControlledCharId, Present))
                   : nullptr;
    setPanelNumber("AI_alignment", controlled ? getFactionRelationsWith(*controlled) : 0);
    setPanelText("AI_position", String::format("(%d,%d)", getGridPos().x, getGridPos().y));
    RTSUnit* unit = getClientUnit(false);
    const Point3F position = unit ? unit->getPosition() : Point3F(0.0f, 0.0f, 0.0f);
    setPanelText("AI_position3d",
                 String::format("(%0.2f,%0.2f,%0.2f)", double(position.x), double(position.y), double(position.z)));
    setPanelNumber("AI_cmds_count", std::int32_t(getCmdCount()));
    setPanelText("AI_cmd_zero", CConverterCommon::cmdToString(getCmd(0).getCode(), getCmd(0).getCategory()));
    setPanelNumber("AI_aicmds_count", getAiCmdCount());
    const FifoQueue<CivilAiCmd>& civil = getAiCmds();
    setPanelText("AI_aicmd_zero", String(civil.empty() ? "none" : civil.front().getTypeName()));
    setPanelNumber("AI_active_char", controller ? controller->mCombatTurn.mCurrentCharId : -1);
    String animation("-");
    if (unit)
    {
        const char* sequence = unit->_getPrimarySeqName();
        // A dash means the character has no client unit; UNKNOWN means there is a unit but its
        // sequence name is null or empty.
        animation = String(sequence && *sequence ? sequence : "UNKNOWN");
    }
    setPanelText("AI_anim_name", animation);
    setPanelText("AI_hp_ap", String::format(" %d, %d ", getHP(), getAP()));
}
