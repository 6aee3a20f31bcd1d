// Where the vector scan stores: straight into the output's block while it
// has room for a whole chunk's steps, else into the scan's staging, which
// the next chunk hands to the stream (`put_bytes`) across the write-out.
//
// The steps over a chunk never look at the room: the scan makes room
// before each chunk, once `out` has passed `safe`.  The invariant is then
//     out <= safe, and CHUNK_ROOM bytes from `safe` (up to `end()`) can
//     be stored,
// where CHUNK_ROOM is the most the steps over one chunk may store,
// derived by the scan from its worst case.  So the block is written out
// only when it is full, and the staging holds one chunk's steps.
#pragma once

#include "stream_internal.hpp"

#include <cstddef>

template <std::size_t CHUNK_ROOM>
struct OutputRoom {
    static constexpr std::size_t STAGING_SIZE = CHUNK_ROOM;

    char8_t* out;   // where the next byte goes
    char8_t* safe;  // the last place from which a chunk's steps fit
    bool staged;    // `out` is in the staging

    char8_t* end() const { return safe + CHUNK_ROOM; }

    // The room from the output's write position: the block when it holds a
    // chunk's steps, else the staging.
    static OutputRoom from_block(MailboxStream& output, char8_t* staging)
    {
        BlockRoom block = take_block_room(output);
        if (block.end - block.at >= static_cast<std::ptrdiff_t>(CHUNK_ROOM))
            return {block.at, block.end - CHUNK_ROOM, false};
        return {staging, staging, true};
    }

    // Gives the output what is stored: its place in the block, or what is
    // staged, through `put_bytes`.
    static void hand_over(MailboxStream& output, const OutputRoom& room, const char8_t* staging)
    {
        if (room.staged)
            put_bytes(output, staging, static_cast<std::size_t>(room.out - staging));
        else
            give_back_block_room(output, room.out);
    }

    // Hands over what is stored and takes the room afresh.  Out of line and
    // away from the scan itself, so that the scan's state stays in
    // registers; the room comes by value for the same reason, as a
    // reference would give the scan's own an address.
    // cppcheck-suppress passedByValue
    [[gnu::noinline]] static OutputRoom rearranged(MailboxStream& output, OutputRoom room, char8_t* staging)
    {
        hand_over(output, room, staging);
        return from_block(output, staging);
    }
};
