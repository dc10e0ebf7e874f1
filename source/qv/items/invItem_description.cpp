// Item texts: names from the current language, attack and ammunition
// names, and the description tooltips and item screens show, built from
// the item, its record and the language's labels.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "krn_common/converterCommon.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "qv/items/invItem.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemProgression.h"

namespace
{
// Gives an empty string while no language is available, so callers can format the result without a
// check; the label then simply drops out of the line.
String languageEntry(const char* collection, std::int32_t index)
{
    const GameLanguage* language = GameLanguage::get();
    return language ? language->getCollectionString(String(collection), index) : String();
}

// A script global that yields no text becomes an empty string here, because building a std::string
// from a null pointer is undefined behaviour.
std::string scriptGlobalText(const char* name)
{
    const char* text = Con::getVariableText(name);
    return text ? text : "";
}

// Declared apart from its definition because the format attribute, which lets the compiler check
// arguments against the format string, is not accepted by GCC on a definition.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatText(const char* format, ...)
{
    // A result longer than 1023 characters is cut, as vsnprintf keeps the last byte for the
    // terminator. Only single lines go through here; the names, lists and long texts that could
    // grow are joined with += instead.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

/// The craft technique whose upgrade raises an item's to-hit bonus, or -1.
std::int32_t toHitTechnique(const CInvItem& item)
{
    // The order of the tests decides for an item that passes more than one of them. An item that
    // is none of the three leaves before its weapon class is read.
    if (item.isProtecting())
        return 5;
    if (item.isShield())
        return 14;
    if (!item.isWeapon())
        return -1;
    const std::int32_t weaponClass = item.getWeaponClass();
    // Class 7 shares the technique of classes 0 to 4, although weapon() only gives it the melee
    // lines when isMeleeStyle holds.
    if ((weaponClass >= 0 && weaponClass <= 4) || weaponClass == 7)
        return 1;
    if (weaponClass == 5)
        return 2;
    if (weaponClass == 6)
        return 3;
    return -1;
}

/// The technique an upgrade property of this item stands for, or -1.
std::int32_t upgradeTechnique(const CInvItem& item, std::int32_t property)
{
    // Helmets count as armour for properties 1, 2 and 13 but not for property 3, which tests
    // isProtecting alone; a helmet that is neither a weapon nor a shield therefore gets -1 there.
    const bool armour = item.isProtecting() || item.isHelmet();
    const bool weapon = item.isWeapon();
    const std::int32_t weaponClass = item.getWeaponClass();
    const bool meleeOrThrowing = weapon && ((weaponClass >= 0 && weaponClass <= 4) || weaponClass == 7);
    const bool shield = item.isShield();
    switch (property)
    {
    case 1:
        // The same property means another technique on each kind of item: property 1 gives 8 on
        // armour, 7 on a weapon and 12 on a shield. Armour is tested first, then weapon, then
        // shield.
        return armour ? 8 : weapon ? 7 : shield ? 12 : -1;
    case 2:
        // Weapon classes 5 and 6 have no technique for property 2, so an upgrade stored there is
        // left out of their list.
        return armour ? 6 : meleeOrThrowing ? 4 : shield ? 11 : -1;
    case 3:
        // These results repeat the numbers in toHitTechnique. Keep the two in step: toHitBonus
        // takes its amount from that function, while the upgrade list takes its wording from this
        // one.
        if (item.isProtecting())
            return 5;
        if (meleeOrThrowing)
            return 1;
        if (weapon && weaponClass == 5)
            return 2;
        if (weapon && weaponClass == 6)
            return 3;
        return shield ? 14 : -1;
    case 10:
        return meleeOrThrowing ? 10 : -1;
    case 13:
        return armour ? 9 : shield ? 13 : -1;
    default:
        return -1;
    }
}

std::int32_t techniqueEffect(std::int32_t technique, std::int32_t level)
{
    // Both technique lookups answer -1 for "none", which adds nothing here and never reaches the
    // name conversion.
    if (technique < 0)
        return 0;
    // Progression data is keyed by craft name, so the technique number is converted first. The
    // lower end of the upgrade's range is the value shown.
    return ItemProgression::upgradeMin(CConverterCommon::craftTechniqueToCraftName(technique), level);
}

/// Writes the value lines of one item.
class DescriptionWriter
{
public:
    // The separator is the only thing that differs between value lines of the two layouts: ", "
    // keeps all on one line, "\n" puts each value on its own. The item is held by reference and
    // must outlive the writer.
    DescriptionWriter(const CInvItem& item, bool inlineText)
        : mItem(item), mSep(inlineText ? ", " : "\n"), mInline(inlineText)
    {
    }

    std::string write()
    {
        const std::int32_t type = mItem.getType();
        // Assigning the name drops text left from an earlier call, and everything after this line
        // appends. The order is name, head, values of the type, then skill bonuses.
        mText = mItem.getName().c_str();
        switch (type)
        {
        case ItemType::Weapon:
            head(false), weapon();
            break;
        case ItemType::Ammo:
            head(true), ammo();
            break;
        case ItemType::Armour:
            head(false), armour();
            break;
        case ItemType::Helmet:
            head(false), helmet();
            break;
        case ItemType::Shield:
            plainHead(), shield();
            break;
        case ItemType::Alchemy:
            plainHead(), alchemy();
            break;
        case ItemType::Material:
            material();
            break;
        default:
            // A type without value lines still gets its name and colon, and skill bonuses can
            // follow.
            mText += ": ";
            break;
        }
        // The skill bonus helper appends to a String while this class builds a std::string, so the
        // tail is collected apart and then joined. It stays empty when the item has no bonus.
        String tail;
        CInvItem::appendSkillBonusDescription(mItem, tail);
        mText += tail.c_str();
        return mText;
    }

private:
    // The index is a position in the language's label list, so the numbers passed in this class
    // must match the order of the entries there.
    std::string label(std::int32_t index) const
    {
        return languageEntry("Item Description Strings", index).c_str();
    }
    void value(std::int32_t index, std::int32_t number)
    {
        mText += formatText("%s %d", label(index).c_str(), number);
    }
    void percent(std::int32_t index, std::int32_t number)
    {
        mText += formatText("%s %d%%", label(index).c_str(), number);
    }
    void range(std::int32_t index, std::int32_t min, std::int32_t max)
    {
        mText += formatText("%s %d-%d", label(index).c_str(), min, max);
    }
    std::string metalName() const
    {
        return languageEntry("Metal Names", mItem.properties[CInvItem::PropMetal]).c_str();
    }
    // Closes the name with the metal in brackets, as in "Name (Metal): ", when the item is of the
    // metal material type or the caller asks for it in any case, as ammunition does. The
    // multi-line layout then starts a new line; inline text goes straight on.
    void head(bool alwaysMetal)
    {
        if (alwaysMetal || mItem.getMaterialType() == ItemDatabaseQel::MetalMaterialType)
            mText += formatText(" (%s): ", metalName().c_str());
        else
            mText += ": ";
        if (!mInline)
            mText += mSep;
    }
    void plainHead()
    {
        mText += ": ";
        if (!mInline)
            mText += mSep;
    }
    // Each item type that can carry upgrades ends through here. Without upgrades the text gets its
    // full stop; with them, the list follows and appendUpgradeDescription writes the stop itself.
    void upgradesOrEnd()
    {
        if (!mItem.hasUpgrades())
        {
            mText += ". ";
            return;
        }
        mText += mSep;
        String list;
        CInvItem::appendUpgradeDescription(mItem, list);
        mText += list.c_str();
    }
    std::int32_t toHitBonus() const
    {
        const std::int32_t level = mItem.properties[CInvItem::PropThirdUpgrade];
        // The upgrade counts only from level 1 on, while the item's own modifier is always added.
        // An item without a to-hit technique adds 0 for the upgrade, so only the modifier remains.
        return (level > 0 ? techniqueEffect(toHitTechnique(mItem), level) : 0) + mItem.getThcMod();
    }
    std::int32_t passiveChance() const
    {
        std::int32_t chance = mItem.getPassiveChance();
        // Only weapon classes that ItemProgression marks as having a fixed passive gain the
        // masterwork amount; for the others the item's own chance is shown as it is.
        if (ItemProgression::fixedPassive(mItem.getWeaponClass()))
            chance +=
                ItemProgression::upgradeMin("Masterwork Weapon", mItem.properties[CInvItem::PropMasterwork]);
        return chance;
    }
    // Sums the item's own bonus and its hardening. The chance that comes from the metal is not in
    // here; meleeLines adds it separately.
    std::int32_t armourDamageBonus() const
    {
        return mItem.getArmourDamageChanceBonus() +
               ItemProgression::upgradeMin("Hardened Weapon", mItem.properties[CInvItem::PropHardened]);
    }
    void alchemyRange(std::int32_t index, std::int32_t& min, std::int32_t& max) const
    {
        mItem.getAlchemyEffectRange(index, min, max);
    }

    void weapon()
    {
        const std::int32_t weaponClass = mItem.getWeaponClass();
        // The class line is written only for classes 0 to 7. The class picks the name, and the
        // words for one or two hands come from script globals, not from the language's labels.
        if (weaponClass >= 0 && weaponClass <= 7)
        {
            mText += formatText(
                "%s %s (%s)", label(39).c_str(), languageEntry("Weap Class Strings", weaponClass).c_str(),
                scriptGlobalText(mItem.isTwoHanded() ? "$weap_type_2h" : "$weap_type_1h").c_str());
            mText += mSep;
        }
        // The ranges start at zero so that a zero pair can stand for "no such effect" in the tests
        // below.
        std::int32_t min0 = 0, max0 = 0, min1 = 0, max1 = 0, min2 = 0, max2 = 0;
        // The special weapons are tested before the class, because each has its own set of lines.
        // A weapon that passes several tests takes the first branch.
        if (mItem.isAcidWeapon())
        {
            alchemyRange(0, min0, max0);
            alchemyRange(1, min1, max1);
            // Adds the lower ends of effects 0 and 1 into one figure: with 3 and 4 the line shows
            // 7. The upper ends are not shown.
            value(7, min0 + min1);
            if (mItem.getDamageMin() > 0 || mItem.getDamageMax() > 0)
            {
                mText += mSep;
                range(8, mItem.getDamageMin(), mItem.getDamageMax());
            }
        }
        else if (mItem.isLiquidFireWeapon())
        {
            range(9, mItem.getDamageMin(), mItem.getDamageMax());
            alchemyRange(2, min2, max2);
            // The second range appears only if either end is set; otherwise its separator is
            // dropped with it, so no empty line is left.
            if (min2 != 0 || max2 != 0)
            {
                mText += mSep;
                range(10, min2, max2);
            }
        }
        else if (mItem.isBlackPowderWeapon())
        {
            range(9, mItem.getDamageMin(), mItem.getDamageMax());
            mText += mSep;
            const std::int32_t first = mItem.getFirstAllowedAttack();
            // A negative first attack means there is none to ask about, so the area counts as 0
            // tiles and getAreaAttackTiles is not called.
            const std::size_t tiles = first < 0 ? 0 : mItem.getAreaAttackTiles(first).size();
            mText += formatText("%d %s", std::int32_t(tiles), label(11).c_str());
            // This line shows the bonus without the share of the metal and disappears at zero or
            // below, unlike the melee line with the same label, which is always written.
            if (armourDamageBonus() > 0)
            {
                mText += mSep;
                percent(34, armourDamageBonus());
            }
        }
        else if ((weaponClass >= 0 && weaponClass <= 4) || mItem.isMeleeStyle())
            meleeLines();
        else
            rangedLines();
        upgradesOrEnd();
    }

    void meleeLines()
    {
        const std::int32_t min = mItem.getDamageMin();
        const std::int32_t max = mItem.getDamageMax();
        // Damage is shown only when both ends are nonzero; a range such as 0-4 is left out.
        const bool shown = min != 0 && max != 0;
        if (shown)
            range(9, min, max);
        const std::int32_t cost = mItem.getAttackApCost(-1, true);
        if (cost != 0)
        {
            // The dash joins damage and cost on one line, so it is needed only when damage was
            // written before it.
            if (shown)
                mText += " - ";
            value(12, cost);
        }
        mText += mSep;
        // The base chance depends on the metal and is computed by the script function
        // getArmourDamageChance. With a script result of 10 and a bonus of 5 the line shows 15%.
        const std::int32_t chance =
            Con::evaluateFormatted("getArmourDamageChance(%d, 0);", mItem.properties[CInvItem::PropMetal])
                .getInt();
        percent(34, armourDamageBonus() + chance);
        if (const std::int32_t toHit = toHitBonus(); toHit != 0)
        {
            mText += mSep;
            percent(13, toHit);
        }
        std::int32_t critical = mItem.getCriticalModifier();
        const std::int32_t weaponClass = mItem.getWeaponClass();
        const std::int32_t edge = mItem.properties[CInvItem::PropEdge];
        // The edge upgrade is technique 10 and limited to the classes for which upgradeTechnique
        // gives 10 on property 10. A change to either class test has to be made in both.
        if (((weaponClass >= 0 && weaponClass <= 4) || weaponClass == 7) && edge > 0)
            critical += techniqueEffect(10, edge);
        if (critical != 0)
        {
            mText += mSep;
            percent(36, critical);
        }
        // PropSharpened decides whether the line exists and is also its second number; the bonus
        // itself is in PropSharpenBonus. A leftover bonus is thus hidden once PropSharpened is
        // down to 0.
        if (mItem.properties[CInvItem::PropSharpened] > 0)
        {
            mText += mSep;
            mText +=
                formatText("%s %d - %s %d", label(35).c_str(), mItem.properties[CInvItem::PropSharpenBonus],
                           label(33).c_str(), mItem.properties[CInvItem::PropSharpened]);
        }
        // From here on each optional line writes its separator before its value, so a missing line
        // leaves no gap and the text never ends in a separator before upgradesOrEnd.
        if (const std::int32_t passive = passiveChance(); passive != 0)
        {
            mText += mSep;
            percent(14, passive);
        }
        if (const std::int32_t bonus = mItem.getCriticalBonus(); bonus != 0)
        {
            mText += mSep;
            percent(15, bonus);
        }
        if (const std::int32_t bonus = mItem.getDescribedBonus(); bonus != 0)
        {
            mText += mSep;
            percent(16, bonus);
        }
        // The charges decide whether the coating is shown at all; its strength and duration are
        // ignored at 0 charges.
        if (mItem.properties[CInvItem::PropCoatingCharges] > 0)
        {
            mText += mSep;
            mText += formatText("%s %d - %s %d - %s %d", label(17).c_str(),
                                mItem.properties[CInvItem::PropCoating], label(18).c_str(),
                                mItem.properties[CInvItem::PropCoatingDuration], label(33).c_str(),
                                mItem.properties[CInvItem::PropCoatingCharges]);
        }
    }

    void rangedLines()
    {
        // Class 5 has no reload cost and no magazine line; every other class that reaches this
        // method gets both.
        const bool bow = mItem.getWeaponClass() == 5;
        mText += formatText("%s %d-%d%s", label(9).c_str(), mItem.getDamageMin(), mItem.getDamageMax(), mSep);
        value(12, mItem.getAttackApCost(-1, true));
        if (!bow)
        {
            mText += mSep;
            value(19, mItem.getReloadApCost());
        }
        if (const std::int32_t toHit = toHitBonus(); toHit != 0)
        {
            mText += mSep;
            percent(13, toHit);
        }
        if (const std::int32_t passive = passiveChance(); passive != 0)
        {
            mText += mSep;
            percent(14, passive);
        }
        if (!bow)
        {
            mText += mSep;
            value(20, mItem.getMagazineCapacity());
        }
    }

    void ammo()
    {
        range(9, mItem.getDamageMin(), mItem.getDamageMax());
        const std::int32_t kind = mItem.getAmmoKind();
        // Kind 0 has no extra lines. Kinds other than 1 and 2 add none either, as the script names
        // below are built for those two only.
        if (kind != 0)
        {
            mText += mSep;
            if (kind == 1 || kind == 2)
            {
                const char* name = CConverterCommon::ammoTypeToString(kind);
                // The script global's name is put together from the ammunition name: a name X
                // reads "$critBonus_ammoX". An empty or non-numeric value gives 0.00, since atof
                // answers 0 for it.
                const float critical =
                    float(std::atof(scriptGlobalText(formatText("$critBonus_ammo%s", name).c_str()).c_str()));
                mText += label(kind == 1 ? 23 : 21);
                mText += mSep;
                mText += formatText("%s = %2.2f", label(22).c_str(), double(critical));
                const std::string function = formatText("ammo%sDamageTransform", name);
                // The transform function is optional. Asking first keeps a script set without it
                // from being called, and the multiplier line is then left out.
                if (Con::functionExists(function.c_str()))
                {
                    // Passing 1 as both damage ends makes the result the multipliers themselves: a
                    // script answer of "0.5 1.5" is shown as x0.5-x1.5.
                    const String result(
                        Con::evaluateFormatted("return %s(%d, %d);", function.c_str(), 1, 1).getText());
                    float low = 0.0f;
                    float high = 0.0f;
                    // Both numbers must parse. A script that answers with one number or with plain
                    // text gets no line, so a half-read range is never shown.
                    if (result.length() != 0 && std::sscanf(result.c_str(), "%f %f", &low, &high) == 2)
                    {
                        mText += mSep;
                        mText +=
                            formatText("%s = x%2.1f-x%2.1f", label(37).c_str(), double(low), double(high));
                    }
                }
            }
        }
        // The coating is gated by its charges as on melee weapons, but the number of charges is
        // not printed here.
        if (mItem.properties[CInvItem::PropCoatingCharges] > 0)
        {
            mText += mSep;
            mText += formatText("%s %d - %s %d", label(17).c_str(), mItem.properties[CInvItem::PropCoating],
                                label(18).c_str(), mItem.properties[CInvItem::PropCoatingDuration]);
        }
        if (mItem.properties[CInvItem::PropSharpened] > 0)
        {
            mText += mSep;
            value(35, mItem.properties[CInvItem::PropSharpenBonus]);
        }
        upgradesOrEnd();
    }

    // Reduction, hardness and the modifier of label 1 share one line in either layout, joined by "
    // - "; the separator only divides the groups. The last value has none, because upgradesOrEnd
    // supplies what follows.
    void armour()
    {
        mText += formatText("%s %d - %s %d - %s %d%s", label(0).c_str(), mItem.getDamageReduction(true),
                            label(6).c_str(), mItem.getHardness(), label(1).c_str(),
                            mItem.getArmourApModifier(), mSep);
        mText += formatText("%s %d%s", label(2).c_str(), mItem.getArmourPenalty(), mSep);
        value(3, mItem.getVsCritical());
        upgradesOrEnd();
    }

    // Uses getArmourPenalty2 under label 4, where armour uses getArmourPenalty under label 2. The
    // shield shows both, so the two are separate values and not interchangeable.
    void helmet()
    {
        mText += formatText("%s %d - %s %d%s", label(0).c_str(), mItem.getDamageReduction(true),
                            label(6).c_str(), mItem.getHardness(), mSep);
        mText += formatText("%s %d%s", label(3).c_str(), mItem.getVsCritical(), mSep);
        value(4, mItem.getArmourPenalty2());
        upgradesOrEnd();
    }

    void shield()
    {
        mText += formatText("%s %d - %s %d%s", label(0).c_str(), mItem.getDamageReduction(true),
                            label(6).c_str(), mItem.getHardness(), mSep);
        mText += formatText("%s %d - %s %d%s", label(3).c_str(), mItem.getVsCritical(), label(5).c_str(),
                            mItem.getShieldVsRanged(), mSep);
        mText += formatText("%s %d%s", label(2).c_str(), mItem.getArmourPenalty(), mSep);
        value(4, mItem.getArmourPenalty2());
        upgradesOrEnd();
    }

    void alchemy()
    {
        std::int32_t min0 = 0, max0 = 0, min1 = 0, max1 = 0, min2 = 0, max2 = 0;
        alchemyRange(0, min0, max0);
        alchemyRange(1, min1, max1);
        alchemyRange(2, min2, max2);
        // The three ranges are read before the kind is known, and each kind gives their ends its
        // own meaning: an end may be a separate number and not the limit of a range.
        switch (mItem.getAlchemyKind())
        {
        case 1:
            // When effect 2 is set, its two ends are printed as two separate values; otherwise the
            // two ends of effect 0 are printed as percentages.
            if (min2 != 0 || max2 != 0)
            {
                value(28, min2);
                mText += mSep;
                value(29, max2);
            }
            else
            {
                percent(27, min0);
                mText += mSep;
                percent(4, max0);
            }
            mText += mSep;
            // The stored number is an offset on a base of 3 for this kind: a stored 2 is shown as
            // 5. Kind 2 uses a base of 2 for the same label.
            value(30, min1 + 3);
            break;
        case 2:
            value(31, min0);
            mText += mSep;
            if (min2 != 0)
            {
                value(13, min2);
                mText += mSep;
            }
            value(30, min1 + 2);
            break;
        case 3:
            if (max1 != 0 || max1 != min1)
                value(32, max1);
            else
            {
                value(9, min0);
                mText += mSep;
                value(33, 20);
                mText += mSep;
                value(30, min2 + 3);
            }
            break;
        case 0:
            // This variant takes a whole sentence from the language and fills in the number, so
            // translators can place "<amount>" where their grammar needs it, more than once if
            // they like.
            if (mItem.properties[CInvItem::PropAlchemyModifier] == 1)
            {
                std::string text = label(38);
                const std::string amount = std::to_string(min1);
                // The search goes on behind the inserted digits, so each placeholder is replaced
                // once and the loop ends. The 8 in the replacement is the length of "<amount>".
                for (std::size_t at = text.find("<amount>"); at != std::string::npos;
                     at = text.find("<amount>", at + amount.size()))
                    text.replace(at, 8, amount);
                mText += text;
            }
            else if (min2 != 0 || max2 != 0)
            {
                // The sign is turned for display: a stored -5 is shown as 5.
                value(25, -min2);
                mText += mSep;
                mText += formatText("%d %s", max2, label(26).c_str());
            }
            else
                value(24, min0 + min1);
            break;
        default:
            // An unknown kind leaves before the closing full stop, so only the head is written.
            return;
        }
        mText += ". ";
    }

    void material()
    {
        const ItemDatabaseQel* database = ItemDatabaseQel::get();
        // Only the material whose id the database lists for metal has a metal name; any other, and
        // every material while there is no database, ends with a full stop.
        if (database && std::int32_t(mItem.id) == database->getMaterialId(ItemDatabaseQel::MetalMaterialType))
            mText += ": " + metalName();
        else
            mText += ".";
    }

    const CInvItem& mItem;
    const char* mSep;
    bool mInline;
    std::string mText;
};
} // namespace

namespace
{
/// Puts the passive effect of the item's weapon class at the controlled
/// character's level in that skill in place of every "<passive_effect>";
/// without a living controlled character the placeholder stays.
void replacePassiveEffect(const CInvItem& item, std::string& text)
{
    static constexpr const char* placeholder = "<passive_effect>";
    std::size_t at = text.find(placeholder);
    const CGC* controller = CGC::get();
    const ProgressionTables* tables = ProgressionTables::get();
    // The search comes first, so a text without the placeholder is left as it is whatever the game
    // state.
    if (at == std::string::npos || !controller || !tables)
        return;
    // The lookup may find nothing or a character of another class; the cast turns both into null,
    // which the next test catches.
    const auto* character = dynamic_cast<const CCharacter*>(
        controller->getCharacter(controller->mControlledCharId, CCharacterCommon::Alive));
    if (!character)
        return;
    const std::int32_t weaponClass = item.getWeaponClass();
    // A class outside the skills has no level to read; the table reports the class.
    const bool skillKnown = weaponClass >= 0 && weaponClass < CCharacter::SkillCount;
    // An unknown class is asked for at level 1, because getSkill must not be called with an index
    // outside the skills.
    const std::int32_t effect =
        tables->mSkills.getEffect(weaponClass, skillKnown ? character->getSkill(weaponClass) : 1);
    const std::string value = std::to_string(effect);
    // Each search starts behind the value just written, so inserted text is not scanned again and
    // every placeholder is reached.
    for (; at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, std::strlen(placeholder), value);
}
} // namespace

String CInvItem::getName() const
{
    const GameLanguage* language = GameLanguage::get();
    return language ? language->getItemName(std::int32_t(id)) : String();
}

String CInvItem::getDescriptionText() const
{
    const GameLanguage* language = GameLanguage::get();
    return language ? language->getItemDescription(std::int32_t(id)) : String();
}

String CInvItem::getAmmoDescription(bool longText) const
{
    // The ammunition kind is the index into both collections, so the long and the short list must
    // keep the same order.
    return languageEntry(longText ? "Ammo Desc" : "Ammo Desc Short", getAmmoKind());
}

String CInvItem::getAttackString(std::int32_t attack) const
{
    // -1 has its own warning, so a missing attack can be told apart in the log from an attack
    // whose name cannot be found. Both give "UNKNOWN".
    if (attack == -1)
    {
        CIO::warning("%s - undefined attack index (%d).", "CInvItem::getAttackString", attack);
        return String("UNKNOWN");
    }
    const GameLanguage* language = GameLanguage::get();
    const CGC* controller = CGC::get();
    const AttackData* data = controller ? controller->getAttackData(attack) : nullptr;
    if (language && data)
    {
        const GameLanguage::StringCollection& names =
            language->getStringCollection(String("Usage Mode Strings"));
        // The entries are indexed directly, so the name index from the attack data is checked at
        // both ends first. A missing language, missing attack data and a bad index all end in the
        // warning below.
        if (data->nameIndex >= 0 && std::size_t(data->nameIndex) < names.entries.size())
            return names.entries[std::size_t(data->nameIndex)];
    }
    CIO::warning("%s - wrong name index.", "CInvItem::getAttackString");
    return String("UNKNOWN");
}

String CInvItem::getDescription(bool inlineText, bool longText) const
{
    std::string text = DescriptionWriter(*this, inlineText).write();
    if (longText)
    {
        text += "\n\n";
        text += getDescriptionText().c_str();
    }
    // Has to come last: the placeholder may stand in the long text too, which is only joined just
    // above.
    replacePassiveEffect(*this, text);
    return String(text.c_str());
}

void CInvItem::appendUpgradeDescription(const CInvItem& item, String& text)
{
    // The heading is written before any upgrade is looked at, so upgradesOrEnd asks hasUpgrades
    // before calling.
    text += scriptGlobalText("$item_desc_upgrades").c_str();
    bool listed = false;
    // These are the properties upgradeTechnique knows. A new upgrade needs an entry here and a
    // case there, or it stays out of the text.
    for (std::int32_t property : {1, 2, 3, 10, 13})
    {
        if (item.properties[property] == 0)
            continue;
        const std::int32_t technique = upgradeTechnique(item, property);
        if (technique == -1)
            continue;
        // The comma belongs to the front of each later entry and the blank to every entry, which
        // gives " A, B" after the heading.
        text += formatText("%s %s", listed ? "," : "",
                           CConverterCommon::craftTechniqueToCraftDesc(technique).c_str())
                    .c_str();
        listed = true;
    }
    if (listed)
        text += ". ";
}

void CInvItem::appendSkillBonusDescription(const CInvItem& item, String& text)
{
    // Starts at zero so that a skill getSkillBonuses does not set counts as having no bonus. The
    // size must match the loop below.
    std::int32_t bonuses[13] = {};
    item.getSkillBonuses(bonuses);
    bool any = false;
    for (std::int32_t bonus : bonuses)
        any = any || bonus != 0;
    // Leaves the text untouched when all bonuses are zero, so no heading appears without entries.
    if (!any)
        return;
    text += scriptGlobalText("$item_desc_skill_bonuses").c_str();
    const CConverter* converter = CConverter::get();
    bool first = true;
    for (std::int32_t skill = 0; skill < 13; ++skill)
    {
        if (bonuses[skill] == 0)
            continue;
        // The plus sign is added by hand because %d prints only a minus: bonuses of 2 and -1 read
        // " A +2, B -1".
        text +=
            formatText("%s %s %s%d", first ? "" : ",", converter ? converter->skillIDToSkillName(skill) : "",
                       bonuses[skill] > 0 ? "+" : "", bonuses[skill])
                .c_str();
        first = false;
    }
    text += ". ";
}
