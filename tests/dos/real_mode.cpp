#include "real_mode.hpp"

#include <array>
#include <cstdio>

namespace real_mode {

namespace {

// The bits of FLAGS.
constexpr std::uint16_t CARRY = 1 << 0, PARITY = 1 << 2, AUXILIARY = 1 << 4, ZERO = 1 << 6, SIGN = 1 << 7,
                        INTERRUPTS = 1 << 9, OVERFLOW = 1 << 11;
constexpr std::uint16_t ARITHMETIC = CARRY | PARITY | AUXILIARY | ZERO | SIGN | OVERFLOW;

// What POPF can change on each processor, and what it always sets.
struct FlagsModel {
    std::uint16_t written;
    std::uint16_t always;
};
constexpr FlagsModel model_of(Processor processor)
{
    switch (processor) {
    case Processor::i8086: return {0x0FD5, 0xF002};
    case Processor::i286: return {0x0FD5, 0x0002};
    case Processor::i386: return {0x7FD5, 0x0002};
    }
    return {};
}

// The word registers in the order of their numbers in an instruction:
// AX, CX, DX, BX, SP, BP, SI, DI.
enum Register : std::uint8_t { AX, CX, DX, BX, SP, BP, SI, DI };

class Machine {
  public:
    Machine(const std::string& image, Processor processor);
    Outcome run(std::size_t most_steps);

  private:
    enum class Step : std::uint8_t { next, exited, reached_386, unknown };
    Step step();
    Step interrupt(std::uint8_t number);

    std::uint8_t fetch() { return memory_[ip_++]; }
    std::uint16_t fetch_word()
    {
        std::uint16_t low = fetch();
        return static_cast<std::uint16_t>(low | fetch() << 8);
    }
    std::uint16_t word_at(std::uint16_t offset) const
    {
        return static_cast<std::uint16_t>(memory_[offset] | memory_[static_cast<std::uint16_t>(offset + 1)]
                                                                << 8);
    }
    void put_word(std::uint16_t offset, std::uint16_t value)
    {
        memory_[offset] = static_cast<std::uint8_t>(value);
        memory_[static_cast<std::uint16_t>(offset + 1)] = static_cast<std::uint8_t>(value >> 8);
    }
    void push(std::uint16_t value)
    {
        registers_[SP] = static_cast<std::uint16_t>(registers_[SP] - 2);
        put_word(registers_[SP], value);
    }
    std::uint16_t pop()
    {
        std::uint16_t value = word_at(registers_[SP]);
        registers_[SP] = static_cast<std::uint16_t>(registers_[SP] + 2);
        return value;
    }
    void set_flags(std::uint16_t value)
    {
        flags_ = static_cast<std::uint16_t>((value & model_.written) | model_.always);
    }
    void set_arithmetic(std::uint16_t value)
    {
        flags_ = static_cast<std::uint16_t>((flags_ & ~ARITHMETIC) | value);
    }
    void alu(std::uint8_t operation, std::uint16_t operand);
    bool condition(std::uint8_t code) const;

    std::array<std::uint8_t, 0x10000> memory_{};
    std::array<std::uint16_t, 8> registers_{};
    std::uint16_t ip_ = 0x100;
    std::uint16_t flags_ = 0;
    Processor processor_;
    FlagsModel model_;
    Outcome outcome_;
};

Machine::Machine(const std::string& image, Processor processor)
    : processor_(processor), model_(model_of(processor))
{
    // The prefix: INT 20h at 0, the paragraph after the program's memory
    // at 2, and at 80h an empty command tail.
    memory_[0x00] = 0xCD;
    memory_[0x01] = 0x20;
    put_word(0x02, 0x9FFF);
    memory_[0x80] = 0;
    memory_[0x81] = 0x0D;
    for (std::size_t i = 0; i < image.size() && 0x100 + i < memory_.size(); ++i)
        memory_[0x100 + i] = static_cast<std::uint8_t>(image[i]);
    // DOS's registers at the start of a .COM program; the stack holds a
    // zero word, so that a RET reaches the INT 20h at 0.
    registers_ = {0x0000, 0x00FF, 0x1000, 0x0000, 0xFFFE, 0x091C, 0x0100, 0xFFFE};
    flags_ = starting_flags(processor);
}

Outcome Machine::run(std::size_t most_steps)
{
    outcome_.end = Outcome::out_of_steps;
    for (std::size_t steps = 0; steps < most_steps; ++steps) {
        std::uint16_t at = ip_;
        Step done = step();
        if (done == Step::next) continue;
        ip_ = at;
        if (done == Step::exited) outcome_.end = Outcome::exited;
        if (done == Step::reached_386) outcome_.end = Outcome::reached_386;
        if (done == Step::unknown) outcome_.end = Outcome::unknown;
        break;
    }
    outcome_.at = ip_;
    char hex[16];
    (void)std::snprintf(hex, sizeof hex, "%02X %02X %02X %02X", memory_[ip_], memory_[(ip_ + 1) & 0xFFFF],
                        memory_[(ip_ + 2) & 0xFFFF], memory_[(ip_ + 3) & 0xFFFF]);
    outcome_.bytes_at = hex;
    outcome_.flags = flags_;
    outcome_.stack = registers_[SP];
    return outcome_;
}

// The flags of a result: carry and overflow as the operation left them
// (`carry`, `overflow`), the rest from the 16-bit result itself.
std::uint16_t result_flags(std::uint16_t result, bool carry, bool overflow, bool auxiliary)
{
    std::uint16_t flags = 0;
    if (carry) flags |= CARRY;
    if (overflow) flags |= OVERFLOW;
    if (auxiliary) flags |= AUXILIARY;
    if (result == 0) flags |= ZERO;
    if (result & 0x8000) flags |= SIGN;
    unsigned ones = 0;
    for (unsigned bit = 0; bit < 8; ++bit) ones += result >> bit & 1;
    if (ones % 2 == 0) flags |= PARITY;
    return flags;
}

// The operations of the one-byte forms on AX with a word: 05 ADD, 0D OR,
// 25 AND, 2D SUB, 35 XOR, 3D CMP (bits 3-5 of the opcode), and A9 TEST.
void Machine::alu(std::uint8_t opcode, std::uint16_t operand)
{
    std::uint16_t a = registers_[AX];
    std::uint16_t result = 0;
    bool keep = true;
    bool carry = false, overflow = false, auxiliary = false;
    switch (opcode) {
    case 0x05:
        result = static_cast<std::uint16_t>(a + operand);
        carry = result < a;
        overflow = ((a ^ result) & (operand ^ result) & 0x8000) != 0;
        auxiliary = ((a ^ operand ^ result) & 0x10) != 0;
        break;
    case 0x2D:
    case 0x3D:
        result = static_cast<std::uint16_t>(a - operand);
        carry = operand > a;
        overflow = ((a ^ operand) & (a ^ result) & 0x8000) != 0;
        auxiliary = ((a ^ operand ^ result) & 0x10) != 0;
        keep = opcode == 0x2D;
        break;
    case 0x0D: result = a | operand; break;
    case 0x25: result = a & operand; break;
    case 0x35: result = a ^ operand; break;
    case 0xA9:
        result = a & operand;
        keep = false;
        break;
    default: break;
    }
    // AND, OR, XOR and TEST leave the auxiliary flag undefined; these
    // clear it, as the 386 does.
    set_arithmetic(result_flags(result, carry, overflow, auxiliary));
    if (keep) registers_[AX] = result;
}

// The conditions of 70-7F, in their order: O, NO, B, AE, E, NE, BE, A, S,
// NS, P, NP, L, GE, LE, G.
bool Machine::condition(std::uint8_t code) const
{
    bool carry = flags_ & CARRY, zero = flags_ & ZERO, sign = flags_ & SIGN, overflow = flags_ & OVERFLOW,
         parity = flags_ & PARITY;
    bool holds = false;
    switch (code >> 1) {
    case 0: holds = overflow; break;
    case 1: holds = carry; break;
    case 2: holds = zero; break;
    case 3: holds = carry || zero; break;
    case 4: holds = sign; break;
    case 5: holds = parity; break;
    case 6: holds = sign != overflow; break;
    case 7: holds = zero || sign != overflow; break;
    default: break;
    }
    return (code & 1) ? !holds : holds;
}

Machine::Step Machine::step()
{
    std::uint8_t opcode = fetch();
    switch (opcode) {
    case 0x66:  // operand size
    case 0x67:  // address size
    case 0x64:  // FS
    case 0x65:  // GS
    case 0x0F:  // two-byte opcodes
        return Step::reached_386;
    case 0x9C: push(flags_); return Step::next;
    case 0x9D: set_flags(pop()); return Step::next;
    case 0x05:
    case 0x0D:
    case 0x25:
    case 0x2D:
    case 0x35:
    case 0x3D:
    case 0xA9: alu(opcode, fetch_word()); return Step::next;
    case 0x89:  // MOV r/m16, r16, between registers only
    case 0x8B: {
        std::uint8_t operands = fetch();
        if (operands >> 6 != 3) return Step::unknown;
        unsigned reg = operands >> 3 & 7, rm = operands & 7;
        if (opcode == 0x89)
            registers_[rm] = registers_[reg];
        else
            registers_[reg] = registers_[rm];
        return Step::next;
    }
    case 0xEB: {
        auto offset = static_cast<std::int8_t>(fetch());
        ip_ = static_cast<std::uint16_t>(ip_ + offset);
        return Step::next;
    }
    case 0xCD: return interrupt(fetch());
    default: break;
    }
    if (opcode >= 0x50 && opcode <= 0x57) {
        // PUSH SP pushes SP as it was before the push on a 286 or later,
        // and as it is after it on an 8086.
        std::uint16_t value = registers_[opcode & 7];
        if (opcode == 0x54 && processor_ == Processor::i8086) value = static_cast<std::uint16_t>(value - 2);
        push(value);
        return Step::next;
    }
    if (opcode >= 0x58 && opcode <= 0x5F) {
        std::uint16_t value = pop();
        registers_[opcode & 7] = value;
        return Step::next;
    }
    if (opcode >= 0x70 && opcode <= 0x7F) {
        auto offset = static_cast<std::int8_t>(fetch());
        if (condition(opcode & 0x0F)) ip_ = static_cast<std::uint16_t>(ip_ + offset);
        return Step::next;
    }
    if (opcode >= 0xB0 && opcode <= 0xB7) {
        // AL, CL, DL, BL, then AH, CH, DH, BH.
        std::uint8_t value = fetch();
        std::uint16_t& word = registers_[opcode & 3];
        word = (opcode & 4) ? static_cast<std::uint16_t>((word & 0x00FF) | value << 8)
                            : static_cast<std::uint16_t>((word & 0xFF00) | value);
        return Step::next;
    }
    if (opcode >= 0xB8 && opcode <= 0xBF) {
        registers_[opcode & 7] = fetch_word();
        return Step::next;
    }
    return Step::unknown;
}

// INT 21h 40h writes CX bytes at DS:DX to handle BX and gives their count;
// 4Ch ends the program with the status AL.  Nothing else is known.
Machine::Step Machine::interrupt(std::uint8_t number)
{
    if (number != 0x21) return Step::unknown;
    std::uint8_t function = registers_[AX] >> 8;
    if (function == 0x4C) {
        outcome_.status = registers_[AX] & 0xFF;
        return Step::exited;
    }
    if (function != 0x40) return Step::unknown;
    std::string& to = outcome_.written[registers_[BX]];
    for (std::uint16_t i = 0; i < registers_[CX]; ++i)
        to.push_back(static_cast<char>(memory_[static_cast<std::uint16_t>(registers_[DX] + i)]));
    registers_[AX] = registers_[CX];
    flags_ &= static_cast<std::uint16_t>(~CARRY);
    return Step::next;
}

// Bytes as text in quotes, with \r and \n, when they are all printable
// or line ends; else as hex.
std::string shown(const std::string& bytes)
{
    bool text = true;
    for (char c : bytes) text = text && ((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n');
    if (text) {
        std::string quoted = "\"";
        for (char c : bytes) quoted += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
        return quoted + "\"";
    }
    std::string hex;
    for (char c : bytes) {
        char two[4];
        (void)std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(c));
        hex += (hex.empty() ? "" : " ") + std::string(two);
    }
    return hex;
}

}  // namespace

std::uint16_t starting_flags(Processor processor) { return INTERRUPTS | model_of(processor).always; }

Outcome run_com(const std::string& image, Processor processor, std::size_t most_steps)
{
    return Machine(image, processor).run(most_steps);
}

std::string describe(const Outcome& outcome)
{
    char text[96];
    switch (outcome.end) {
    case Outcome::exited:
        (void)std::snprintf(text, sizeof text, "ended with status %d", outcome.status);
        break;
    case Outcome::reached_386:
        (void)std::snprintf(text, sizeof text, "reached a 386 instruction: %s; system flags %04X, SP %04X",
                            outcome.bytes_at.c_str(), outcome.flags & ~ARITHMETIC, outcome.stack);
        break;
    case Outcome::unknown:
        (void)std::snprintf(text, sizeof text, "met an instruction it does not know at %04X: %s", outcome.at,
                            outcome.bytes_at.c_str());
        break;
    case Outcome::out_of_steps:
        (void)std::snprintf(text, sizeof text, "still running at %04X", outcome.at);
        break;
    }
    std::string words = text;
    if (outcome.written.empty()) return words + "; wrote nothing";
    for (const auto& [handle, bytes] : outcome.written)
        words += "; wrote to handle " + std::to_string(handle) + ": " + shown(bytes);
    return words;
}

}  // namespace real_mode
