// How the game's datablocks load the model a script or a server names.
#pragma once

#include "core/resource.h"
#include "core/strings/stringTable.h"

class BitStream;
class TSShape;

/// The shape at name; a client loads only a file inside the mounted roots,
/// whatever name the server sent. Empty when it cannot be loaded.
Resource<TSShape> loadDatablockShape(InternedString name, bool server);

/// A datablock text as the stream carries it (at most 255 characters),
/// interned without case.
InternedString readDatablockText(BitStream* stream);

bool datablockTextEmpty(InternedString text);
