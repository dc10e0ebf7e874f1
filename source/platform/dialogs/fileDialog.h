// FileDialog and its three presets: script objects that ask the user for a
// file, several files or a folder through the native file dialog.
//
// Contract: Execute blocks until the dialog closes and is false when it was
// cancelled, failed or could not be shown (always false without a display);
// then no field changes. On success the result lands in fileName, or in the
// dynamic fields files[n] and fileCount when several files may be chosen.
// The working folder after Execute is the one before it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/sim/simObject.h"

namespace DialogStyle
{
enum : std::uint8_t
{
    Open = 0x01,
    Save = 0x02,
    OverwritePrompt = 0x04,
    MustExist = 0x08,
    MultipleFiles = 0x10,
    ChangePath = 0x20,
    ChooseFolder = 0x40,
};
} // namespace DialogStyle

struct FileDialogData
{
    std::uint8_t mStyle = 0;
    InternedString mFilters;
    InternedString mFileName;
    InternedString mDefaultPath;
    InternedString mDefaultFile;
    InternedString mTitle;
};

class FileDialog : public SimObject
{
public:
    static ConcreteClassRep<FileDialog> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    FileDialog();

    virtual bool Execute();
    /// The extension a saved name without one takes: the text after the
    /// first '.' of the filters, up to a ';', a '|', white space or the end
    /// (at most 259 characters); empty without a '.'.
    static std::string defaultExtensionOf(const char* filters);

    FileDialogData& getData() { return mData; }
    /// Sets or clears style bits (the bound boolean fields).
    void setStyleBit(std::uint8_t bit, bool on);

protected:
    FileDialogData mData;
    /// What the boolean fields' type sees at their offset: they are read and
    /// written through the style bits.
    bool mBoolFieldStandIn = false;

    friend struct FileDialogFields;
};

class OpenFileDialog : public FileDialog
{
public:
    static ConcreteClassRep<OpenFileDialog> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
};

class SaveFileDialog : public FileDialog
{
public:
    static ConcreteClassRep<SaveFileDialog> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    SaveFileDialog();
};

class OpenFolderDialog : public OpenFileDialog
{
public:
    static ConcreteClassRep<OpenFolderDialog> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    OpenFolderDialog();

    InternedString getFileMustExist() const { return mFileMustExist; }

private:
    InternedString mFileMustExist;
};
