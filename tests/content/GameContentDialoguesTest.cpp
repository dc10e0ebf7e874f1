// The game's dialogue files as data: each reads as a dialogue, every part
// an answer or a jumper leads to is there, and an answer that leads to no
// part ends the conversation; the camp's answers open their screens.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
std::string valueOf(const TiXmlElement* element)
{
    const TiXmlNode* first = element ? element->FirstChild() : nullptr;
    return first && first->ToText() ? std::string(first->Value()) : std::string();
}

std::string childValue(const TiXmlElement* parent, const char* name)
{
    return valueOf(parent->FirstChildElement(name));
}

std::vector<std::string> listValues(const TiXmlElement* parent, const char* name)
{
    std::vector<std::string> values;
    if (const TiXmlElement* list = parent->FirstChildElement(name))
        for (const TiXmlElement* each = list->FirstChildElement(); each; each = each->NextSiblingElement())
            values.push_back(valueOf(each));
    return values;
}

struct Answer
{
    std::string checkOnAppear;
    std::vector<std::string> scripts;
};

/// A dialogue file read for its shape: the parts' ids, the parts its
/// header and answers lead to, and its answers.
struct DialogueShape
{
    std::set<int> uids;
    std::vector<int> targets;
    std::vector<Answer> answers;

    const Answer* answerRunning(const std::string& call) const
    {
        for (const Answer& answer : answers)
            for (const std::string& script : answer.scripts)
                if (script.find(call) != std::string::npos)
                    return &answer;
        return nullptr;
    }
};

void readDialogue(const std::string& name, DialogueShape& shape)
{
    const fs::path file =
        fs::path(test::gameFolder()) / "scripts/data/text/dialogues/english" / (name + ".xml");
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(file.string().c_str())) << document.ErrorDesc();
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    ASSERT_STREQ(root->Value(), "dlgData");
    const TiXmlElement* header = root->FirstChildElement("header");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(childValue(header, "dlg_name"), name);

    shape.targets = {std::stoi(childValue(header, "def_link"))};
    const std::vector<std::string> conditions = listValues(header, "conditions");
    const std::vector<std::string> links = listValues(header, "links");
    EXPECT_EQ(conditions.size(), links.size()) << "one jumper target per condition";
    for (const std::string& link : links)
        shape.targets.push_back(std::stoi(link));

    const TiXmlElement* parts = root->FirstChildElement("parts");
    ASSERT_NE(parts, nullptr);
    for (const TiXmlElement* part = parts->FirstChildElement(); part; part = part->NextSiblingElement())
    {
        EXPECT_TRUE(shape.uids.insert(std::stoi(childValue(part, "UID"))).second) << "a repeated part id";
        EXPECT_FALSE(childValue(part, "npc_text").empty());
        const TiXmlElement* list = part->FirstChildElement("answers");
        ASSERT_NE(list, nullptr) << "a part with no answers holds the player";
        for (const TiXmlElement* each = list->FirstChildElement(); each; each = each->NextSiblingElement())
        {
            EXPECT_FALSE(childValue(each, "text").empty());
            shape.answers.push_back({childValue(each, "checkOnAppear"), listValues(each, "scriptsOnClick")});
            // An answer leads to a part or ends the conversation; one that
            // leads nowhere would leave the dialogue open.
            const std::string link = childValue(each, "def_link");
            bool finishes = false;
            for (const std::string& script : shape.answers.back().scripts)
                finishes = finishes || script.find("dlgFinish(") != std::string::npos;
            EXPECT_TRUE(finishes || !link.empty()) << childValue(each, "text");
            if (!finishes)
                shape.targets.push_back(link.empty() ? -1 : std::stoi(link));
        }
    }
    // The dialogue manager starts no conversation of fewer parts.
    EXPECT_GE(shape.uids.size(), 2u);
    for (const int target : shape.targets)
        EXPECT_EQ(shape.uids.count(target), 1u) << "no part " << target;
}
} // namespace

TEST(GameContentDialogues, TheHermitsPartsAllLeadSomewhereAndHandOverTheKeyAndTheJoiner)
{
    DialogueShape shape;
    readDialogue("hermit", shape);
    EXPECT_EQ(shape.uids.size(), 4u);
    const Answer* key = shape.answerRunning("dlgAddItem(2010");
    ASSERT_NE(key, nullptr) << "no answer gives the door's key";
    EXPECT_FALSE(key->checkOnAppear.empty()) << "the key is offered only until it is given";
    ASSERT_NE(shape.answerRunning("addCharToParty(104, \"PC_party\""), nullptr)
        << "no answer brings the joiner";
}

// The camp's two: the mender's answers open the healing and repair
// screens, the sellsword's asks him in while he is not in the party.
TEST(GameContentDialogues, TheCampsPartsAllLeadSomewhereAndOpenTheirScreens)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> calls;
        bool offeredWhileOutside;
    };
    const Case cases[] = {
        {"mender", {"HS_Start()", "apmsRepairScreenOpen()"}, false},
        {"sellsword", {"dlgJoinPcParty(110)"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DialogueShape shape;
        readDialogue(c.name, shape);
        for (const std::string& call : c.calls)
        {
            const Answer* answer = shape.answerRunning(call);
            ASSERT_NE(answer, nullptr) << "no answer runs " << call;
            if (c.offeredWhileOutside)
            {
                EXPECT_EQ(answer->checkOnAppear, "!IsInParty(110)");
            }
        }
    }
}
