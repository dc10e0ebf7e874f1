// Value tables of the sizing modes, in value order.
#include "gui/core/guiTypes.h"

#include "console/dynamicTypes.h"

namespace
{
constexpr EnumTable::Value kHorizSizingValues[] = {
    {horizResizeRight, "right", nullptr},       {horizResizeWidth, "width", nullptr},
    {horizResizeLeft, "left", nullptr},         {horizResizeCenter, "center", nullptr},
    {horizResizeRelative, "relative", nullptr}, {horizResizeWindowRelative, "windowRelative", nullptr},
};
constexpr EnumTable::Value kVertSizingValues[] = {
    {vertResizeBottom, "bottom", nullptr},     {vertResizeHeight, "height", nullptr},
    {vertResizeTop, "top", nullptr},           {vertResizeCenter, "center", nullptr},
    {vertResizeRelative, "relative", nullptr}, {vertResizeWindowRelative, "windowRelative", nullptr},
};
constexpr EnumTable kHorizSizingTable{6, kHorizSizingValues};
constexpr EnumTable kVertSizingTable{6, kVertSizingValues};
} // namespace

const EngineTypeInfo& engineEnumType(GuiHorizontalSizing)
{
    static EngineSimpleTypeInfo<GuiHorizontalSizing> sType("GuiHorizontalSizing", &EngineExportScope::root(),
                                                           "Horizontal sizing behavior of a GuiControl.",
                                                           EngineTypeKindEnum, &kHorizSizingTable);
    return sType;
}

const EngineTypeInfo& engineEnumType(GuiVerticalSizing)
{
    static EngineSimpleTypeInfo<GuiVerticalSizing> sType("GuiVerticalSizing", &EngineExportScope::root(),
                                                         "Vertical sizing behavior of a GuiControl.",
                                                         EngineTypeKindEnum, &kVertSizingTable);
    return sType;
}

std::int32_t TypeGuiHorizontalSizing = -1;
std::int32_t TypeGuiVerticalSizing = -1;

namespace
{
EnumConsoleBaseType gTypeGuiHorizontalSizing(&TypeGuiHorizontalSizing, "TypeGuiHorizontalSizing",
                                             "GuiHorizontalSizing", &engineEnumType(GuiHorizontalSizing{}));
EnumConsoleBaseType gTypeGuiVerticalSizing(&TypeGuiVerticalSizing, "TypeGuiVerticalSizing",
                                           "GuiVerticalSizing", &engineEnumType(GuiVerticalSizing{}));
} // namespace
