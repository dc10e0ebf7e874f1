// GuiDirectoryFileListCtrl: a list box of the file names directly in one
// folder below the main script folder, narrowed by tab-separated name
// patterns. The list is read afresh at each wake and reload only.
//
// Contract: main thread only. A folder that cannot be read, or a path that
// would leave the main script folder, empties the list without a message.
#pragma once

#include "gui/controls/guiListBoxCtrl.h"

class GuiDirectoryFileListCtrl : public GuiListBoxCtrl
{
    using Parent = GuiListBoxCtrl;

public:
    static ConcreteClassRep<GuiDirectoryFileListCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    GuiDirectoryFileListCtrl();

    bool onWake() override;
    void onMouseDown(const GuiInputEvent& event) override;

    void setFilter(const char* filter);
    /// One trailing slash is dropped; false (nothing changed) for a null path.
    bool setPath(const char* path, const char* filter);
    void reload();
    /// The first selected name in item order; "" when none.
    String getSelectedFile() const;
    /// Every selected name in item order, joined by blanks.
    String getSelectedFiles() const;

    const char* getFilePath() const { return mFilePath.c_str(); }
    const char* getFileFilter() const { return mFileFilter.c_str(); }

private:
    static bool setFilePathField(void* object, const char* index, const char* data);
    static bool setFileFilterField(void* object, const char* index, const char* data);

    InternedString mFilePath;
    InternedString mFileFilter;
};
