// Mounting the game's files at start-up: the folder that holds the
// executable under the root "game", then on top of it every game archive
// (a zip file named "*.qel") found below that folder.
//
// An archive shows as a directory named after its file (game:/sub/data.qel
// serves its members under game:/sub/data/), and, as the zip volume resolves
// names outside that directory in the archive's root too, its top-level
// members take precedence over equally named files of the game folder: the
// latest mount answers. Archives below the game folder are trusted like the
// folder itself.
#pragma once

#include "core/util/str.h"

namespace Platform
{
/// Mounts every "*.qel" archive below the mounted root at that root, in the
/// order the pattern search lists them. True when none was found or every
/// one was mounted; a failed archive does not stop the others.
bool mountGameArchives(const String& root);

/// The folder under "game", then its archives. False when the folder cannot
/// be mounted (no archive is searched then) or an archive mount failed.
bool mountGameFolder(const String& folder);
/// mountGameFolder of the executable's folder.
bool mountGameFolder();
} // namespace Platform
