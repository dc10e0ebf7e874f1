// The user's own folders: where documents and application data belong.
#pragma once

#include "core/strings/stringTable.h"

namespace Platform
{
/// The user's documents folder ("$HOME/Documents"), or the home folder itself
/// when there is no such folder; the empty text when no home is known.
/// Interned case-sensitively, since Linux names differ by case.
InternedString getUserHomeDirectory();

/// The user's application-data folder ($XDG_DATA_HOME, else
/// "$HOME/.local/share"), created when missing, with backslashes turned into
/// slashes. The empty text when it is unknown or cannot be created.
InternedString getUserDataDirectory();

/// The user's Documents folder as the desktop's user-folder settings name it
/// (XDG_DOCUMENTS_DIR in "$XDG_CONFIG_HOME/user-dirs.dirs", else
/// "$HOME/.config/user-dirs.dirs") when that folder exists, else the home
/// folder; the empty text when no home is known. Interned case-sensitively.
InternedString getUserDocumentsDirectory();

/// True when path (a folder) can be read and written by this process; a
/// missing folder is first created with every missing parent, private to the
/// user. A folder that exists without access is refused, not changed.
bool makeWritableDirectory(const char* path);
} // namespace Platform
