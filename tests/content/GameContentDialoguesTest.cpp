// The game's dialogue files as data: each reads as a dialogue, every part
// an answer or a jumper leads to is there, and an answer that leads to no
// part ends the conversation.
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
} // namespace

TEST(GameContentDialogues, TheHermitsPartsAllLeadSomewhereAndHandOverTheKeyAndTheJoiner)
{
    const fs::path file = fs::path(test::gameFolder()) / "scripts/data/text/dialogues/english/hermit.xml";
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(file.string().c_str())) << document.ErrorDesc();
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    ASSERT_STREQ(root->Value(), "dlgData");
    const TiXmlElement* header = root->FirstChildElement("header");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(childValue(header, "dlg_name"), "hermit");

    std::set<int> uids;
    std::vector<int> targets = {std::stoi(childValue(header, "def_link"))};
    const std::vector<std::string> conditions = listValues(header, "conditions");
    const std::vector<std::string> links = listValues(header, "links");
    EXPECT_EQ(conditions.size(), links.size()) << "one jumper target per condition";
    for (const std::string& link : links)
        targets.push_back(std::stoi(link));

    std::vector<Answer> answers;
    const TiXmlElement* parts = root->FirstChildElement("parts");
    ASSERT_NE(parts, nullptr);
    for (const TiXmlElement* part = parts->FirstChildElement(); part; part = part->NextSiblingElement())
    {
        EXPECT_TRUE(uids.insert(std::stoi(childValue(part, "UID"))).second) << "a repeated part id";
        EXPECT_FALSE(childValue(part, "npc_text").empty());
        const TiXmlElement* list = part->FirstChildElement("answers");
        ASSERT_NE(list, nullptr) << "a part with no answers holds the player";
        for (const TiXmlElement* each = list->FirstChildElement(); each; each = each->NextSiblingElement())
        {
            EXPECT_FALSE(childValue(each, "text").empty());
            answers.push_back({childValue(each, "checkOnAppear"), listValues(each, "scriptsOnClick")});
            // An answer leads to a part or ends the conversation; one that
            // leads nowhere would leave the dialogue open.
            const std::string link = childValue(each, "def_link");
            bool finishes = false;
            for (const std::string& script : answers.back().scripts)
                finishes = finishes || script.find("dlgFinish(") != std::string::npos;
            EXPECT_TRUE(finishes || !link.empty()) << childValue(each, "text");
            if (!finishes)
                targets.push_back(link.empty() ? -1 : std::stoi(link));
        }
    }
    EXPECT_EQ(uids.size(), 4u);
    for (const int target : targets)
        EXPECT_EQ(uids.count(target), 1u) << "no part " << target;

    const auto answerRunning = [&answers](const std::string& call)
    {
        for (const Answer& answer : answers)
            for (const std::string& script : answer.scripts)
                if (script.find(call) != std::string::npos)
                    return &answer;
        return static_cast<const Answer*>(nullptr);
    };
    const Answer* key = answerRunning("dlgAddItem(2010");
    ASSERT_NE(key, nullptr) << "no answer gives the door's key";
    EXPECT_FALSE(key->checkOnAppear.empty()) << "the key is offered only until it is given";
    ASSERT_NE(answerRunning("addCharToParty(104, \"PC_party\""), nullptr) << "no answer brings the joiner";
}
