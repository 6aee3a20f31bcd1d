/* A .COM program: one flat image loaded at offset 100h of its segment,
   with code, data, the zeroed bytes, the heap and the stack in the same
   64 KiB.  The link fails when static constructors appear (nothing would
   run them), when the image grows past 24 KiB, or when it leaves too
   little room for the two blocks of a conversion and the stack. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS
{
    . = 0x100;
    .text : { *(.text.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
    __heap_start = ALIGN(16);
    .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}
ASSERT(SIZEOF(.init_array) == 0, "static constructors: nothing runs them in a .COM program")
ASSERT(__image_end - 0x100 <= 24576, "the program is larger than 24 KiB")
ASSERT(__heap_start + 2 * (8192 + 16 + 128) + 6144 <= 0xFFF0, "no room for two blocks and the stack")
