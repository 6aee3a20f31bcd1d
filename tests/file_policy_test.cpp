// The file policy that every host shares, over what a host tells of its
// files: which two files are the same one.  Each host's identity is bytes
// of its own (device and inode, volume and file index, the DOS canonical
// name); here they are written out as the DOS names they would be.

#include "file_policy.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace {

platform::FileFacts facts_of(platform::FileKind kind, std::string_view identity)
{
    platform::FileFacts facts;
    facts.kind = kind;
    facts.identity.length = static_cast<std::uint8_t>(std::min(identity.size(), platform::IDENTITY_SIZE));
    std::copy_n(identity.begin(), facts.identity.length, facts.identity.bytes);
    return facts;
}

TEST(FilePolicy, SameFileByIdentity)
{
    using platform::FileKind;
    struct Side {
        FileKind kind;
        const char* identity;
    };
    struct Row {
        const char* what;
        Side one;
        Side other;
        bool same;
    };
    const Row rows[] = {
        {"one name", {FileKind::disk, "C:\\IN"}, {FileKind::disk, "C:\\IN"}, true},
        {"another name", {FileKind::disk, "C:\\IN"}, {FileKind::disk, "C:\\OUT"}, false},
        {"another drive, the first byte", {FileKind::disk, "C:\\IN"}, {FileKind::disk, "D:\\IN"}, false},
        {"the last byte", {FileKind::disk, "C:\\IN1"}, {FileKind::disk, "C:\\IN2"}, false},
        {"a name that begins another", {FileKind::disk, "C:\\IN"}, {FileKind::disk, "C:\\INBOX"}, false},
        // A file whose identity the host could not tell might be the other.
        {"the first not told", {FileKind::disk, ""}, {FileKind::disk, "C:\\IN"}, true},
        {"the second not told", {FileKind::disk, "C:\\IN"}, {FileKind::disk, ""}, true},
        // A device is never a mailbox file, whatever it is called.
        {"a device", {FileKind::character_device, "NUL"}, {FileKind::disk, "NUL"}, false},
        {"a pipe", {FileKind::disk, "C:\\IN"}, {FileKind::other, "C:\\IN"}, false},
    };
    for (const Row& row : rows) {
        platform::FileFacts one = facts_of(row.one.kind, row.one.identity);
        platform::FileFacts other = facts_of(row.other.kind, row.other.identity);
        EXPECT_EQ(files::same_file(one, other), row.same) << row.what;
        EXPECT_EQ(files::same_file(other, one), row.same) << row.what << ", the other way";
    }
}

}  // namespace
