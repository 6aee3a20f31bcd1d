// What the converters make of the files a host opens, decided once for
// every host over what the host tells of each handle (platform.hpp).
#pragma once

#include "platform.hpp"

namespace files {

// Opens `path` through the host and keeps only what may be a mailbox: a
// folder is refused, and so is a file the host cannot tell the kind of,
// since it might be one.  NO_FILE when refused.
platform::FileHandle open(const char* path, platform::OpenFor purpose, platform::FileFacts& facts);

// True when both are the same disk file, under whatever names they were
// opened, and also when the host could not tell the identity of either:
// a file is then never appended to itself on a guess.  A console, a pipe
// or a device is never the same file as a mailbox.
bool same_file(const platform::FileFacts& one, const platform::FileFacts& other);

// A character device (the console, a printer) is written out after each
// line end, so that a line never waits in a block.
inline bool line_buffered(platform::FileKind kind) { return kind == platform::FileKind::character_device; }

}  // namespace files

// The plain read-only open of the output probe: never creates a file and
// never waits; gives a handle, or -1 (NO_FILE) for a missing file, a
// folder or a refused one.  No stream: the probe only asks whether the
// file can be opened.
platform::FileHandle open_handle(const char* path);

// Closes a handle of `open_handle`; -1 for one that is not open.
int close_handle(platform::FileHandle handle);
