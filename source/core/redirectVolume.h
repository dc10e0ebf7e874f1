// The redirect volume: a root whose paths are forwarded into a folder of
// another mounted root (data:/a.txt -> game:/common/a.txt), with a notifier
// that forwards change registrations the same way. The mount system makes
// one for mountRedirect.
#pragma once

#include "core/fileSystemChangeNotifier.h"
#include "core/volume.h"

namespace Quenor
{
namespace FS
{
class MountSystem;
}

class FileSystemRedirect : public FS::FileSystem
{
public:
    /// target's root and directory part name the folder (give a folder as
    /// "game:/common/"); mountSystem serves the merged paths and must
    /// outlive the redirect.
    FileSystemRedirect(FS::MountSystem* mountSystem, const Path& target);

    String getTypeName() const override { return String("Redirect"); }
    /// Each operation merges the path and forwards it to the volume serving
    /// the merged path: null, false or an empty path when there is none, or
    /// when the redirect leads back into itself.
    FS::FileNodeRef resolve(const Path& path) override;
    FS::FileNodeRef create(const Path& path, std::uint32_t kind) override;
    bool remove(const Path& path) override;
    /// Only when both merged paths are served by one volume.
    bool rename(const Path& from, const Path& to) override;
    /// As rename.
    bool replace(const Path& temporary, const Path& target) override;
    Path mapTo(const Path& path) override;
    Path mapFrom(const Path& path) override;

    /// target with path's directory part appended (relative segments
    /// collapsed) and path's file name and extension.
    Path merge(const Path& path) const;
    /// The volume serving a merged path; null when none, or while this
    /// redirect is already forwarding (a redirect cycle).
    FS::FileSystemRef getTargetFileSystem(const Path& merged);

private:
    friend class ForwardScope;

    /// A two-path operation (rename, replace) forwarded when one volume
    /// serves both merged paths.
    bool forwardPair(const Path& from, const Path& to,
                     bool (FS::FileSystem::*operation)(const Path&, const Path&));

    Path mTarget;
    FS::MountSystem* mMountSystem;
    /// Set while a call is forwarded, so that a redirect reaching itself
    /// again (directly or through other redirects) fails instead of
    /// recursing without end.
    bool mForwarding = false;
};

class FileSystemRedirectChangeNotifier : public FS::FileSystemChangeNotifier
{
public:
    explicit FileSystemRedirectChangeNotifier(FileSystemRedirect* redirect);

    /// Registers the merged path with the notifier of its volume; false
    /// when that volume has none.
    bool addNotification(const Path& path, ChangeDelegate callback) override;
    bool removeNotification(const Path& path, ChangeDelegate callback) override;

protected:
    void internalProcessOnce() override {}
    bool internalAddNotification(const Path&) override { return false; }
    bool internalRemoveNotification(const Path&) override { return false; }

private:
    FS::FileSystemChangeNotifier* getTargetNotifier(const Path& merged);

    FileSystemRedirect* mRedirect;
};
} // namespace Quenor
