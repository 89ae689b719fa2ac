#pragma once

#include "platform/engine/result.h"

#include <string>

namespace backends::linux {

// Replaces `path` with `bytes` atomically: a temporary file beside it (readable and writable by
// its owner only) is written, synced and renamed over it, and the folder is synced, so a crash or
// a kill at any moment leaves the old file or the new one, whole. Makes the folder when missing.
engine::Result<void> WriteFileAtomically(const std::string& path, const std::string& bytes);

// Removes the temporary files a killed write left beside `path`.
void RemoveWriteLeftovers(const std::string& path);

// A free name beside `path` for a file moved aside: FILE.corrupt, FILE.corrupt.1, ...
std::string AsideName(const std::string& path);

}  // namespace backends::linux
