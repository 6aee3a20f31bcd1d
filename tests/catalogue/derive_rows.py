#!/usr/bin/env python3
"""derive_rows.py > tests/catalogue/chunk_conversions.hpp

How the long rows of the conversion table were worked out: a model of the
two conversions and of the DOS file modes, written from the rules of the
mailbox forms alone, byte by byte and as plainly as it goes, and the rows
laid out at the places of the 32-byte chunks and 64 KiB blocks that the
programs' scans take the input in.  It was run once and its output checked
in; the tests read the rows as the literal text they are and never run
this.  Before it writes anything it checks itself against every row of
conversions.hpp, which were worked out by hand.

The rows are written in the table's notation (tests/hex_bytes.hpp): hex
bytes, "01*300" for a byte repeated, "0D0A*3" for a word of bytes
repeated.  In the layouts below, besides that notation:
  tN    N bytes of text, letters that run on through the row
        (a..z, A..Z, a.. again), so that every text byte differs from its
        neighbours and a byte moved by one place shows;
  ~K    text up to input offset K, so that the next byte stands there.
"""

import os
import re
import sys

CONTROL_A, LF, CR, CTRL_Z = 0x01, 0x0A, 0x0D, 0x1A
FINAL_RUN_LENGTH = 4
LETTERS = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"


# The DOS file modes.

def text_read(stored):
    """Text reading: every CR goes, wherever it stands; the first 0x1A ends
    the data, and neither it nor anything after it is delivered."""
    out = bytearray()
    for byte in stored:
        if byte == CTRL_Z:
            break
        if byte != CR:
            out.append(byte)
    return bytes(out)


def text_write(handed):
    """Text writing: each LF is stored as CR LF, every other byte as it is."""
    out = bytearray()
    for byte in handed:
        if byte == LF:
            out.append(CR)
        out.append(byte)
    return bytes(out)


# The two conversions, as state machines over single bytes.

def tolvane(stored, output_existed):
    """Elm to Waffle: the input read in binary mode, the output written in
    text mode.  A run is written when a byte other than 0x01 ends it, but
    the first one that ends when the output existed, which goes; the LFs
    after a run go up to the next other byte; a run pending at the end
    goes; a final run of four closes the output."""
    handed = bytearray()
    state, pending = "copying", 0
    for byte in stored:
        if byte == CONTROL_A:
            pending += 1
            state = "run"
            continue
        if state == "run":
            if output_existed:
                output_existed = False
            else:
                handed += bytes([CONTROL_A]) * pending
            pending = 0
            state = "skipping"
        if state == "skipping" and byte == LF:
            continue
        handed.append(byte)
        state = "copying"
    handed += bytes([CONTROL_A]) * FINAL_RUN_LENGTH
    return text_write(bytes(handed))


def merisk(stored):
    """Waffle to Elm: the input read in text mode, the output written in
    binary mode.  A run is written, then one LF, when a byte other than
    0x01 ends it, and that byte follows; a run pending at the end goes."""
    out = bytearray()
    pending = 0
    for byte in text_read(stored):
        if byte == CONTROL_A:
            pending += 1
            continue
        if pending:
            out += bytes([CONTROL_A]) * pending + bytes([LF])
            pending = 0
        out.append(byte)
    return bytes(out)


# The notation.

def parse(notation):
    """The bytes of a row, as tests/hex_bytes.hpp reads them."""
    out = bytearray()
    for word in notation.split():
        unit, _, times = word.partition("*")
        out += bytes.fromhex(unit) * (int(times) if times else 1)
    return bytes(out)


def periodic(unit):
    return any(len(unit) % n == 0 and unit == unit[:n] * (len(unit) // n) for n in range(1, len(unit)))


def notation(data):
    """The row's notation for `data`: a byte four times or more as "XX*N",
    a word of two to four bytes three times or more as "XXYY*N", the rest
    byte by byte."""
    words, at = [], 0
    while at < len(data):
        best = (1, 1)  # unit length, times
        for length in range(1, 5):
            unit = data[at:at + length]
            if len(unit) < length or (length > 1 and periodic(unit)):
                continue
            times = 1
            while data[at + times * length:at + (times + 1) * length] == unit:
                times += 1
            enough = 4 if length == 1 else 3
            if times >= enough and length * times > best[0] * best[1]:
                best = (length, times)
        length, times = best
        unit = data[at:at + length].hex().upper()
        words.append(unit if times == 1 else f"{unit}*{times}")
        at += length * times
    return " ".join(words)


def lay_out(layout):
    """The input bytes of a layout (see the notation above)."""
    out = bytearray()
    letter = 0

    def text(count):
        nonlocal letter
        for _ in range(count):
            out.append(LETTERS[letter % len(LETTERS)])
            letter += 1

    for word in layout.split():
        if word.startswith("t"):
            text(int(word[1:]))
        elif word.startswith("~"):
            to = int(word[1:])
            if to < len(out):
                raise ValueError(f"{layout!r}: already past {to}")
            text(to - len(out))
        else:
            out += parse(word)
    return bytes(out)


# The rows.  Chunks start at every 32nd byte of the input's window, which
# is the whole input up to 64 KiB; the scan takes whole chunks in one go
# only while 66 bytes or more of the window are left, so each row runs on
# for more than that past its last place of interest.

TAIL = "t10 78*60"

TOLVANE_NEW = [
    ("Places in a chunk", [
        ("control-A at chunk places",
         "01 01 ~30 01 01 01 01 ~63 01 01 ~95 01 t1 01 ~128 01 " + TAIL),
        ("LFs at chunk places",
         "0A 0A ~30 0A 0A 0A 0A ~63 0A 0A ~95 0A t1 0A ~128 0A " + TAIL),
        ("CRs and 1A at chunk places: ordinary bytes",
         "0D 1A ~30 0D 1A 0D 0A ~63 1A 0D ~95 0D 0A 1A 0D 0A ~128 1A " + TAIL),
        ("delimiter lines at chunk places",
         "01*4 0A t20 ~27 01*4 0A t10 ~59 01*4 0A ~96 01 0A t30 ~160 " + TAIL),
        ("run ending a chunk, its LF the next one's first",
         "t10 ~28 01*4 0A t20 ~60 01*3 0A 0A 0A t5 ~127 01 0A " + TAIL),
        ("run from one chunk into the next",
         "~29 01*6 41 ~61 01*5 0A 42 ~94 01 01 01 01 0A 0A " + TAIL),
        ("LFs after a run on across a chunk end",
         "~26 01 0A*10 t20 ~62 01 0A*33 t5 ~130 01 01 0A*70 " + TAIL),
        ("CR LF split by a chunk end",
         "~31 0D 0A ~63 0D 0A ~95 01*4 0D 0A t5 ~127 0D 0A " + TAIL),
        ("CR ends the LFs after a run at a chunk end",
         "~28 01 0A 0A 0A 0D 0A 0A ~60 01 0A 0A 0A 0D 0A " + TAIL),
        ("1A in a chunk after runs",
         "~40 01 t3 01 01 0A t2 1A 01 0A 1A 0A t10 ~80 01 1A " + TAIL),
        ("several runs in one chunk",
         "~32 01 t2 01 01 0A t3 01 01 01 0A 0A t1 01 0A t4 01 t1 01 0A 0A 0A t2 01 " + TAIL),
        ("a chunk of delimiter lines only",
         "~32 010A*16 t30 ~96 01*32 t30 ~160 " + TAIL),
        ("a chunk of runs only, held into the next",
         "~32 01*32 0A t31 ~96 01*32 01*32 t1 ~192 01*32 0A*32 t10 " + TAIL),
        ("a held run, then a chunk of short lines or of one-byte runs",
         "~32 01*32 410A*16 t10 ~128 01*32 0A 0A 4101*15 t40 " + TAIL),
    ]),
    ("Runs longer and shorter than a chunk", [
        ("runs of 31, 32 and 33 at chunk places",
         "t1 01*31 0A t20 ~64 01*32 0A 0A t10 ~127 01*33 t10 ~200 " + TAIL),
        ("runs of 63, 64 and 65 at chunk places",
         "~31 01*63 0A t10 ~160 01*64 t10 ~257 01*65 0A t5 " + TAIL),
        ("runs of 31 and 33 ending at chunk ends",
         "~1 01*31 t31 ~95 01*33 0A t30 ~200 " + TAIL),
    ]),
    ("LFs into text output", [
        ("LFs only", "0A*200"),
        ("LFs among text", "t1 0A t1 0A 0A t2 " + "0A*3 t1 " * 40 + TAIL),
        ("LFs after runs, chunk after chunk", "t3 " + "01 0A*37 t2 " * 6 + TAIL),
    ]),
    ("The most that a chunk stores", [
        ("held runs, each followed by a chunk of text and LFs",
         "~32 " + "01*32 41 0A*31 " * 40 + TAIL),
    ]),
    ("A long line, then the bytes that matter", [
        ("LF after four chunks of text", "~150 0A t10 ~191 0A 0A t20 ~255 0A 0D 0A " + TAIL),
        ("control-A after four chunks of text", "~160 01 0A 0A t10 ~223 01*3 t30 " + TAIL),
    ]),
]

TOLVANE_NEW_BLOCK_ENDS = [
    ("LFs into text output, past a block", [
        ("LFs only, past an output block", "0A*40000"),
        ("LFs right after a run, all go, past a block", "01 0A*70000 41"),
    ]),
    ("Block ends", [
        ("CR at a block's last byte, LF at the next block's first",
         "t20 41*65480 ~65535 0D 0A 01 0A 42 " + TAIL),
        ("CR LF at a block's end", "t20 41*65480 ~65534 0D 0A 01 0A 43 " + TAIL),
        ("1A at a block's last byte and the next block's first",
         "t20 41*65480 ~65535 1A 1A 01 1A " + TAIL),
        ("LF at a block's last byte after a run", "t20 41*65480 ~65530 01*5 0A 0A 44 " + TAIL),
        ("run of 40 just before a block end", "t20 41*65440 ~65496 01*40 0A 0A 45 " + TAIL),
        ("run of 100 up to a block end", "t20 41*65400 ~65436 01*100 46 " + TAIL),
        ("run of 33 across a block end", "t20 41*65480 ~65520 01*33 0A 47 " + TAIL),
    ]),
]

TOLVANE_EXISTING = [
    ("Places in a chunk", [
        ("first run at a chunk end, later ones in chunks",
         "t10 ~30 01*4 0A 0A t20 ~63 01 0A t20 ~95 01*3 t30 ~160 " + TAIL),
        ("first run across a whole chunk",
         "~20 01*50 0A t20 ~127 01*4 0A t40 " + TAIL),
        ("first run in a chunk of runs",
         "~32 010A*16 t30 ~96 01 t1 01 01 0A t20 " + TAIL),
    ]),
]

TOLVANE_EXISTING_BLOCK_ENDS = [
    ("Block ends", [
        ("first run at a block end", "t20 41*65480 ~65530 01*10 0A 0A t20 01 01 0A t10 " + TAIL),
    ]),
]

MERISK = [
    ("Places in a chunk", [
        ("control-A at chunk places",
         "01 01 ~30 01 t1 01 t1 ~63 01 t1 ~95 01 t1 01 ~128 01 " + TAIL),
        ("CRs at chunk places",
         "0D t1 ~30 0D 0D 0D 0D ~63 0D 0D ~95 0D t1 0D ~128 0D " + TAIL),
        ("CR LF split by a chunk end",
         "t5 ~31 0D 0A ~63 0D 0A ~95 01*4 0D 0A t5 ~127 0D 0A " + TAIL),
        ("CRs in a run across a chunk end",
         "~29 01 01 0D 01 0D 0D 01 t3 ~62 01 0D 01 t4 ~95 0D 01 0D 0D 01 0D t2 " + TAIL),
        ("CRs between a run and its text at a chunk end",
         "~30 01 0D 0D t5 ~62 01 01 0D 0A t10 ~127 01 0D " + TAIL),
        ("run from one chunk into the next",
         "~29 01*6 41 ~61 01*5 0A 42 ~94 01 01 01 01 0D 0A " + TAIL),
        ("LFs after a run across a chunk end",
         "~28 01 0A*10 t20 ~62 01 0D0A*20 t5 " + TAIL),
        ("several runs in one chunk",
         "~32 01 t2 01 01 0D 0A t3 01 01 01 0D 0A t1 01 t4 01 t1 01 0A t2 01 " + TAIL),
        ("a chunk of runs only, held into the next",
         "~32 01*32 t32 ~96 01*32 01*32 t1 ~192 01*32 0D*32 t10 " + TAIL),
        ("a chunk of CRs only", "~32 0D*32 t20 ~96 01 0D*31 t20 ~160 " + TAIL),
        ("a chunk of runs and CRs only", "~32 010D*16 t20 ~96 0D01*16 t20 ~160 " + TAIL),
        ("a held run, then a chunk of one-byte runs",
         "~32 01*32 4101*16 t10 ~128 01*32 0D0A*2 0D 4101*13 t40 " + TAIL),
    ]),
    ("1A in a chunk", [
        ("1A in a chunk after runs", "~40 01 t3 01 01 t2 1A 01 42 0D 0A " + TAIL),
        ("1A right after a run", "~40 01 t3 01 01 1A 42 0D 0A " + TAIL),
        ("1A at the end of a chunk of runs", "~32 01*31 1A 01 42 " + TAIL),
        ("1A at a chunk's last byte", "~63 1A 01 41 " + TAIL),
        ("1A at a chunk's first byte after a held run", "~32 01*32 1A 41 " + TAIL),
        ("1A at a chunk's first byte after a CR", "~63 0D 1A 0A 41 " + TAIL),
        ("1A at a chunk's second byte", "~33 01 0D 01 t20 ~65 1A 41 " + TAIL),
    ]),
    ("Runs longer and shorter than a chunk", [
        ("runs of 31, 32 and 33 at chunk places",
         "t1 01*31 t20 ~64 01*32 0D 0A t10 ~127 01*33 t10 ~200 " + TAIL),
        ("runs of 63, 64 and 65 at chunk places",
         "~31 01*63 t10 ~160 01*64 0D t10 ~257 01*65 0D 0A t5 " + TAIL),
        ("runs of 31 and 33 ending at chunk ends",
         "~1 01*31 t31 ~95 01*33 0D t30 ~200 " + TAIL),
    ]),
    ("A long line, then the bytes that matter", [
        ("CR after four chunks of text", "~150 0D t10 ~191 0D 0A t20 ~255 0D 0D " + TAIL),
        ("1A after four chunks of text", "~150 1A t20 01 41 0D 0A " + TAIL),
        ("control-A after four chunks of text", "~160 01 0D 0A t10 ~223 01*3 t30 " + TAIL),
    ]),
    ("The most that a chunk stores", [
        ("one-byte runs only", "t1 " + "01 42 " * 150 + TAIL),
        ("held runs, each followed by a chunk of one-byte runs",
         "~32 " + "01*32 4101*15 41 42 " * 40 + TAIL),
    ]),
]

MERISK_BLOCK_ENDS = [
    ("Block ends", [
        ("CR at a block's last byte", "t20 41*65480 ~65535 0D 01 0A 42 " + TAIL),
        ("CR at the next block's first byte", "t20 41*65480 ~65536 0D 01 42 " + TAIL),
        ("CR LF at a block's end", "t20 41*65480 ~65534 0D 0A 01 43 " + TAIL),
        ("1A at a block's last byte", "t20 41*65480 ~65535 1A 01 44 " + TAIL),
        ("1A at the next block's first byte", "t20 41*65480 ~65531 01*5 1A 45 " + TAIL),
        ("1A at a block's last byte but one", "t20 41*65480 ~65532 01 0D 1A 0A 46 " + TAIL),
        ("run of 40 just before a block end", "t20 41*65440 ~65496 01*40 0D 0A 47 " + TAIL),
        ("run of 100 up to a block end", "t20 41*65400 ~65436 01*100 48 " + TAIL),
        ("run with CRs across a block end", "t20 41*65480 ~65530 01 0D 01*4 0D 0D 01 0D 49 " + TAIL),
    ]),
]


# The check against the rows worked out by hand.

def hand_rows(header):
    """The rows of each table of conversions.hpp, as (name, input, appended)."""
    tables, name = {}, None
    for line in open(header, encoding="utf-8"):
        opened = re.match(r"inline constexpr Case (\w+)\[\] = \{", line)
        if opened:
            name = opened.group(1)
            tables[name] = []
        elif name and (row := re.match(r'\s*\{"([^"]*)", "([^"]*)", "([^"]*)"\},', line)):
            tables[name].append(row.groups())
        elif line.startswith("};"):
            name = None
    return tables


def check_against(header):
    models = {
        "TOLVANE_NEW": lambda data: tolvane(data, False),
        "TOLVANE_EXISTING": lambda data: tolvane(data, True),
        "MERISK": merisk,
    }
    tables = hand_rows(header)
    if sorted(tables) != sorted(models):
        sys.exit(f"conversions.hpp has the tables {sorted(tables)}")
    for table, rows in tables.items():
        for name, given, wanted in rows:
            if models[table](parse(given)) != parse(wanted):
                sys.exit(f"the model differs from conversions.hpp in {table}: {name}")
        if not rows:
            sys.exit(f"no rows read from {table}")


# The header.

def literal(text, indent):
    """A C++ string literal of `text`, cut at spaces into lines that fit."""
    width = 110 - indent - 4
    pieces, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width:
            pieces.append(line + " ")
            line = word
        else:
            line = f"{line} {word}" if line else word
    pieces.append(line)
    return ("\n" + " " * indent).join(f'"{piece}"' for piece in pieces)


def table(name, comment, groups, convert):
    lines = [comment, f"inline constexpr Case {name}[] = {{"]
    for group, rows in groups:
        lines.append(f"    // {group}.")
        for label, layout in rows:
            try:
                data = lay_out(layout)
            except ValueError as error:
                sys.exit(f"{label}: {error}")
            if len(data) < 100:
                sys.exit(f"{label}: {len(data)} bytes, fewer than the scans need")
            given, wanted = notation(data), notation(convert(data))
            assert parse(given) == data and parse(wanted) == convert(data)
            one_line = f'    {{"{label}", "{given}", "{wanted}"}},'
            if len(one_line) <= 110:
                lines.append(one_line)
            elif len(f'    {{"{label}", "{given}",') <= 110:
                lines.append(f'    {{"{label}", "{given}",\n     {literal(wanted, 5)}}},')
            else:
                lines.append(f'    {{"{label}",\n     {literal(given, 5)},\n     {literal(wanted, 5)}}},')
    lines.append("};")
    return "\n".join(lines)


HEADER = """\
// The conversion table's long rows, of 100 bytes and more: the bytes that
// matter to the filters and the text modes at the places of the 32-byte
// chunks that the scans take the input in, and at the ends of the 64 KiB
// blocks that the programs read and write in.  The scans move whole
// chunks at a time only while 66 bytes or more of the block read are
// left, so each row runs on past its last place of interest.  A place is
// an offset of the input: 31 and 32 stand on either side of a chunk's
// end, 65535 and 65536 of a block's.  The text runs on in letters that
// differ from their neighbours, so that a byte moved by one place shows.
//
// The POSIX and Windows programs run them, in this process, as programs
// and with every block size: theirs are the scans that take chunks, and
// the blocks of 64 KiB.  The DOS programs take neither, and a FreeDOS
// session spends about a third of a second on each run: these rows would
// double its time.
//
// derive_rows.py in this folder worked these rows out once, with a model
// of its own of the two conversions and the DOS modes; they are checked
// in as they are, and no test runs it.
#pragma once

#include "conversions.hpp"

namespace cases {

"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    check_against(os.path.join(here, "conversions.hpp"))
    new, existing = (lambda data: tolvane(data, False)), (lambda data: tolvane(data, True))
    parts = [
        table("TOLVANE_NEW_CHUNKS", "// tolvane into a new output.", TOLVANE_NEW, new),
        table("TOLVANE_EXISTING_CHUNKS", "// tolvane into an output that existed, empty or not.",
              TOLVANE_EXISTING, existing),
        table("MERISK_CHUNKS", "// merisk, the same into a new and into an existing output.", MERISK,
              merisk),
        table("TOLVANE_NEW_BLOCK_ENDS", "// The rows at the ends of a 64 KiB block: tolvane into a new output.",
              TOLVANE_NEW_BLOCK_ENDS, new),
        table("TOLVANE_EXISTING_BLOCK_ENDS", "// tolvane into an output that existed.",
              TOLVANE_EXISTING_BLOCK_ENDS, existing),
        table("MERISK_BLOCK_ENDS", "// merisk.", MERISK_BLOCK_ENDS, merisk),
    ]
    sys.stdout.write(HEADER + "\n\n".join(parts) + "\n\n}  // namespace cases\n")


if __name__ == "__main__":
    main()
