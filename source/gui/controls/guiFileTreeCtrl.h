// GuiFileTreeCtrl: a tree view of one folder below the main script folder.
// Folders are branches listed lazily on their first expansion, files are
// leaves kept by a pattern list. Every item's value is its path relative to
// the main script folder, root items included, so listings and folder tests
// read the same paths.
//
// Contract: main thread only. Nothing outside the main script folder is
// read: a root path or a path with a ".." component lists nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "gui/controls/guiTreeViewCtrl.h"

class GuiFileTreeCtrl : public GuiTreeViewCtrl
{
    using Parent = GuiTreeViewCtrl;

public:
    static ConcreteClassRep<GuiFileTreeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    GuiFileTreeCtrl();

    bool onWake() override;

    /// Clears the tree and reads the root folder afresh; the selected path stays.
    void rebuildFileTree();
    /// Creates the items along a folder path and selects every item whose
    /// value is path; false always (getSelectedPath tells what was selected).
    bool setSelectedPath(const char* path);
    const String& getSelectedPath() const { return mSelectedPath; }
    void setFileFilter(const char* filter);

protected:
    bool onVirtualParentExpand(Item* item) override;
    void afterItemSelected(Item* item) override;

private:
    void addPathToTree(const char* path);
    /// parent null: the root level.
    void insertPathUnder(Item* parent, const char* path);
    bool isFolderUnderMain(const char* value) const;
    bool matchesFileFilter(const char* value) const;
    bool hasSubfolders(const char* value) const;
    /// The folder of a value on disk; empty for one that would climb out.
    String diskPath(const char* value) const;
    void parseFileFilter();
    static bool setFileFilterField(void* object, const char* index, const char* data);

    String mSelectedPath;
    String mFileFilter;
    String mRootPath;
    std::vector<String> mPatterns;
};
