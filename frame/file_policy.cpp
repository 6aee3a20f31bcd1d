/*
 * Opens a path through the host first, then judges it by the facts the host filled in; the probe's
 * open shares that judgement and drops the facts.
 */
#include "file_policy.hpp"

namespace files {

platform::FileHandle open(const char* path, platform::OpenFor purpose, platform::FileFacts& facts)
{
    facts = {};
    platform::FileHandle handle = platform::open_file(path, purpose, facts);
    if (handle == platform::NO_FILE) return platform::NO_FILE;
    if (facts.kind == platform::FileKind::folder || facts.kind == platform::FileKind::unknown) {
        // The caller gets only NO_FILE, so nothing else could close this handle.
        platform::close_file(handle);
        return platform::NO_FILE;
    }
    return handle;
}

bool same_file(const platform::FileFacts& one, const platform::FileFacts& other)
{
    if (one.kind != platform::FileKind::disk || other.kind != platform::FileKind::disk) return false;
    const platform::FileIdentity& a = one.identity;
    const platform::FileIdentity& b = other.identity;
    // Must come before the length comparison: lengths 0 and 8 count as the same file here, not as
    // different.
    if (a.length == 0 || b.length == 0) return true;
    if (a.length != b.length) return false;
    for (std::size_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

}  // namespace files

platform::FileHandle open_handle(const char* path)
{
    platform::FileFacts facts;
    return files::open(path, platform::OpenFor::probing, facts);
}

int close_handle(platform::FileHandle handle)
{
    // NO_FILE is answered here and never reaches the host.
    return handle == platform::NO_FILE ? -1 : platform::close_file(handle);
}
