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
} // namespace Platform
