#!/bin/sh
# sh TODISK.SH DISK
#
# Puts TOLVANE.COM, MERISK.COM and their documents, the files beside this
# script, into the folder \TOLVANE of the FAT disk DISK, on Linux, with
# mtools (Debian: apt-get install mtools), for a DOS that has no unzip
# and no package tools: the FreeDOS boot floppy, say.  DISK is a floppy
# image or a hard disk partition's image (a FreeDOS boot floppy image
# among them), a floppy in its drive (/dev/fd0), or, as mtools names it,
# the partition of a hard disk image that starts OFFSET bytes in
# (IMAGE@@OFFSET).  A DISK that does not exist is made first: an empty
# 1.44 MB floppy image.  On DOS, PATH X:\TOLVANE;%PATH% then puts the
# programs on the PATH, X: being the drive of that disk.
set -eu
if [ $# -ne 1 ]; then
    echo "usage: sh TODISK.SH DISK    (a floppy image, a floppy such as /dev/fd0, or IMAGE@@OFFSET)" >&2
    exit 2
fi
disk=$1
here=$(dirname "$0")
for tool in mformat mmd mcopy mdir; do
    if ! command -v "$tool" > /dev/null; then
        echo "TODISK.SH needs mtools (Debian and Ubuntu: apt-get install mtools)" >&2
        exit 1
    fi
done
set --
for file in TOLVANE.COM MERISK.COM README.TXT TOLVANE.TXT MERISK.TXT SAMPLE.ELM LICENSE.TXT; do
    if [ ! -f "$here/$file" ]; then
        echo "TODISK.SH: no $file beside it, in $here: unpack all of the ZIP into one folder" >&2
        exit 1
    fi
    set -- "$@" "$here/$file"
done

# mtools would ask about a disk whose figures it doubts, or a name that is
# there already; asked nothing, it writes the DOS names as they are, and
# replaces the files of an earlier run.
export MTOOLS_SKIP_CHECK=1
image=${disk%@@*}
if [ ! -e "$image" ]; then
    mformat -i "$disk" -C -f 1440 -v TOLVANE ::
    echo "TODISK.SH: made $disk, an empty 1.44 MB floppy image"
fi
if ! mdir -i "$disk" ::/TOLVANE > /dev/null 2>&1; then
    mmd -i "$disk" ::/TOLVANE
fi
mcopy -o -i "$disk" "$@" ::/TOLVANE/
mdir -i "$disk" ::/TOLVANE
echo "TODISK.SH: the programs are in \\TOLVANE on $disk.  On DOS, with this disk as drive B:, type"
echo "    PATH B:\\TOLVANE;%PATH%"
echo "(A: for the disk DOS started from), and TOLVANE and MERISK run from any folder."
