// The bytes that mean something to the mailbox forms and to the DOS text
// mode, named once for the filters and the streams alike.
#pragma once

constexpr char8_t CONTROL_A = 0x01;  // delimiter runs are made of it
constexpr char8_t LF = 0x0A;         // the Elm line end; text mode stores it as CR LF
constexpr char8_t CR = 0x0D;         // text mode drops it when reading
constexpr char8_t CTRL_Z = 0x1A;     // the DOS end of a text file
