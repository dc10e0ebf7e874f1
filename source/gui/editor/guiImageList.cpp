// The image list and its script methods, each also an engine export.
#include "gui/editor/guiImageList.h"

#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiControlProfile.h"

namespace
{
constexpr const char* kImageListDoc =
    "@brief GUI control which displays a list of images.\n\nUsed to be a part of an old editor system for "
    "previous Quenor systems. Doesn't appear to be used anymore, will most likely be deprecated.\n\n@ingroup "
    "GuiCore\n@internal";
} // namespace

ConcreteClassRep<GuiImageList> GuiImageList::sClassRep("GuiImageList", "TypeGuiImageList", &SimObject::sClassRep,
                                                       "");
std::int32_t TypeGuiImageListRef = -1;
SimObjectRefConsoleBaseType<GuiImageList> gTypeGuiImageListRef(&TypeGuiImageListRef, "TypeGuiImageListRef");

const EngineTypeInfo* GuiImageList::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiImageList, _Private::_ConcreteClassBase<GuiImageList>>>
        sType("GuiImageList", &EngineExportScope::root(), kImageListDoc, SimObject::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiImageList);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiImageList);

// mEntries holds raw owning pointers, so the entries have to be deleted here; the vector alone
// would free just the pointers.
GuiImageList::~GuiImageList()
{
    clear();
}

// The texture is loaded before an id is taken, so a failed load leaves mLastId and the list as
// they were. Paths are not checked for duplicates: inserting the same file twice gives two entries
// with ids such as 1 and 2.
std::int32_t GuiImageList::Insert(const char* path)
{
    if (!path || !*path)
        return -1;
    auto* entry = new ImageEntry;
    entry->path = StringTable::get().insert(path);
    (void)entry->texture.setFromFile(String(path), &GFXDefaultGUIProfile, String("GuiImageList"));
    if (!entry->texture)
    {
        delete entry;
        return -1;
    }
    entry->id = ++mLastId;
    mEntries.push_back(entry);
    return entry->id;
}

// Ids and positions part ways after a removal: with ids 1, 2, 3, removing 1 leaves id 3 at
// position 1. Code that wants to index mEntries by an id has to come through here.
std::int32_t GuiImageList::indexOfId(std::int32_t id) const
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i]->id == id)
            return static_cast<std::int32_t>(i);
    return -1;
}

const char* GuiImageList::getImage(std::int32_t id) const
{
    const std::int32_t at = indexOfId(id);
    return at < 0 ? "" : mEntries[at]->path.c_str();
}

// Returns an id, not a position, in spite of the name. With the same path inserted twice the older
// entry wins; a null path matches nothing.
std::int32_t GuiImageList::getIndex(const char* path) const
{
    for (const ImageEntry* entry : mEntries)
        if (path && strcasecmp(entry->path.c_str(), path) == 0)
            return entry->id;
    return -1;
}

// position must be below mEntries.size(); no check is made. The texture reference is released and
// the entry deleted before the erase, which shifts later entries down by one.
void GuiImageList::removeEntry(std::size_t position)
{
    ImageEntry* entry = mEntries[position];
    entry->texture.free();
    delete entry;
    mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(position));
}

bool GuiImageList::remove(std::int32_t id)
{
    const std::int32_t at = indexOfId(id);
    if (at < 0)
        return false;
    removeEntry(static_cast<std::size_t>(at));
    return true;
}

// Resetting mLastId makes the next Insert hand out 1 again, so an id kept from before a clear may
// name a different image afterwards. The result is true for an empty list as well.
bool GuiImageList::clear()
{
    while (!mEntries.empty())
        removeEntry(0);
    mLastId = 0;
    return true;
}

// ---- Script methods and exports --------------------------------------------------------------

namespace
{
// Gives null when object is not a GuiImageList; the script methods below test for that and answer
// with 0, false or an empty string.
GuiImageList* imageListSelf(SimObject* object)
{
    return dynamic_cast<GuiImageList*>(object);
}

// These headers give the signature twice, as a template type and as text; both have to be kept in
// step with the ConsoleMethod that uses them.
const ConsoleExportHeader<std::int32_t(const char*)> kImageListInsert{"S32", "(const char* imagePath)", ""};
const ConsoleExportHeader<const char*(std::int32_t)> kImageListGetImage{"const char*", "(int index)", ""};
const ConsoleExportHeader<std::int32_t(const char*)> kImageListGetIndex{"S32", "(const char* imagePath)", ""};
const ConsoleExportHeader<bool(std::int32_t)> kImageListRemove{"bool", "(S32 index)", ""};
const ConsoleExportHeader<std::int32_t()> kImageListCount{"S32", "()", ""};
const ConsoleExportHeader<bool()> kImageListClear{"bool", "()", ""};
} // namespace

ConsoleMethod(GuiImageList, insert, std::int32_t, 3, 3,
              "@brief Insert an image into imagelist- returns the image index or -1 for failure.\n\n"
              "@param imagePath Path to the image file.\n@return The id of the image, or -1.",
              Exported, &kImageListInsert)
{
    GuiImageList* self = imageListSelf(object);
    // 0 means the object was no image list, while -1 means the insert failed. Ids start at 1, so
    // neither can be taken for an image.
    return self ? self->Insert(argv[2].getText()) : 0;
}

ConsoleMethod(GuiImageList, getImage, const char*, 3, 3,
              "@brief Get a path to the texture at the specified index.\n\n@param index Id of the image.\n"
              "@return The image's path, or \"\".",
              Exported, &kImageListGetImage)
{
    GuiImageList* self = imageListSelf(object);
    // The script gets a scratch copy of the path, not a pointer to the entry's own string.
    return self ? Con::copyToScratchText(self->getImage(static_cast<std::int32_t>(argv[2].getInt()))) : "";
}

ConsoleMethod(GuiImageList, getIndex, std::int32_t, 3, 3,
              "@brief Retrieves the imageindex of a specified texture in the list.\n\n@param imagePath Path of "
              "the image.\n@return The id of the first image of that path, or -1.",
              Exported, &kImageListGetIndex)
{
    GuiImageList* self = imageListSelf(object);
    return self ? self->getIndex(argv[2].getText()) : 0;
}

ConsoleMethod(GuiImageList, remove, bool, 3, 3,
              "@brief Removes an image from the list by index.\n\n@param index Id of the image.\n"
              "@return True when an image had that id.",
              Exported, &kImageListRemove)
{
    GuiImageList* self = imageListSelf(object);
    return self && self->remove(static_cast<std::int32_t>(argv[2].getInt()));
}

ConsoleMethod(GuiImageList, count, std::int32_t, 0, 0,
              "@brief Gets the number of images in the list.\n\n@return The number of images.", Exported,
              &kImageListCount)
{
    GuiImageList* self = imageListSelf(object);
    return self ? self->count() : 0;
}

ConsoleMethod(GuiImageList, clear, bool, 0, 0, "@brief Clears the imagelist\n\n@return True.", Exported,
              &kImageListClear)
{
    GuiImageList* self = imageListSelf(object);
    return self && self->clear();
}
