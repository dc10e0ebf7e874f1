// The AI analyzer: while a character's analyzer switch is on, each AI step
// writes its AI values into the debugging panel the scripts made.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "krn_common/converterCommon.h"
#include "qnr/units/rtsUnit.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"

namespace
{
/// "control.setText(<literal>);" with the text quoted.
void setPanelText(const char* control, const std::string& text)
{
    const std::string statement =
        std::string(control) + ".setText(" + Con::quoteScriptString(text.c_str()).c_str() + ");";
    Con::evaluateText(statement.c_str());
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return buffer;
}
} // namespace

void CCharacter::updateAIAnalyzer()
{
    const CGC* controller = CGC::get();
    Con::evaluateText(formatted("%s.charID = %d;", "AI_Analyzer", getID()).c_str());
    // The name is the player's own text: it enters the statement only as a
    // string literal.
    setPanelText("AI_charname", std::string(getName()) + " - " + std::to_string(getID()));
    const std::int32_t idle = mCivilAi.idleCounter;
    setPanelText("AI_bored_num", std::to_string(idle));
    setPanelText("AI_proximity_num", std::to_string(getProximity()));
    Con::evaluateText(formatted("AI_bored_graph.extent = \"%d %d\";", idle / 10, 15).c_str());
    Con::evaluateText(formatted("AI_proximity_graph.extent = \"%d %d\";", getProximity(), 15).c_str());
    const auto* controlled =
        controller ? dynamic_cast<const CCharacter*>(controller->getCharacter(controller->mControlledCharId, Present))
                   : nullptr;
    setPanelText("AI_alignment", std::to_string(controlled ? getFactionRelationsWith(*controlled) : 0));
    setPanelText("AI_position", formatted("(%d,%d)", getGridPos().x, getGridPos().y));
    RTSUnit* unit = getClientUnit(false);
    const Point3F position = unit ? unit->getPosition() : Point3F(0.0f, 0.0f, 0.0f);
    setPanelText("AI_position3d",
                 formatted("(%0.2f,%0.2f,%0.2f)", double(position.x), double(position.y), double(position.z)));
    setPanelText("AI_cmds_count", std::to_string(getCmdCount()));
    setPanelText("AI_cmd_zero",
                 CConverterCommon::cmdToString(getCmd(0).getCode(), getCmd(0).getCategory()).c_str());
    setPanelText("AI_aicmds_count", std::to_string(getAiCmdCount()));
    const std::deque<CivilAiCmd>& civil = getAiCmds();
    setPanelText("AI_aicmd_zero", civil.empty() ? "none" : civil.front().getTypeName());
    setPanelText("AI_active_char", std::to_string(controller ? controller->mCombatTurn.mCurrentCharId : -1));
    std::string animation = "-";
    if (unit)
    {
        const char* sequence = unit->_getPrimarySeqName();
        animation = sequence && *sequence ? sequence : "UNKNOWN";
    }
    setPanelText("AI_anim_name", animation);
    setPanelText("AI_hp_ap", formatted(" %d, %d ", getHP(), getAP()));
}
