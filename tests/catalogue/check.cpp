/*
 * Builds the expected result of every table row, filters the rows by host, and compares them with
 * what a runner observed. The conversion tables give only input and appended bytes, so they are
 * first expanded into full cases with prepared files, console text and status; the frame rows
 * arrive as cases already. A caller takes its list from `cases_for` and hands it to
 * `run_and_compare`, which runs it as one batch and pairs results with cases by index.
 */
#include "check.hpp"

#include "chunk_conversions.hpp"
#include "conversions.hpp"
#include "layout.hpp"

#include <cstdio>
#include <span>

namespace catalogue {

// Returns a reference into `text`, so the caller's Text must outlive the result.
const std::string& on_console(const Text& text, Host host) { return host == POSIX ? text.lf : text.crlf; }

const Text& banner_of(Program program)
{
    return program == Program::tolvane ? TOLVANE_BANNER : MERISK_BANNER;
}

namespace {

// A null `earlier` prepares no OUT at all, while "" prepares an OUT of zero bytes. The expected
// file is the old bytes followed by the appended ones: with "58 0A 01 0A" in OUT and "41 42"
// appended, it is 58 0A 01 0A 41 42.
Case conversion(const cases::Case& row, Program program, const char* earlier, const char* kind,
                unsigned hosts)
{
    const Text& banner = banner_of(program);
    std::vector<Prepared> before = {{Prepared::file, "IN", test::bytes(row.input)}};
    std::string had = earlier ? test::bytes(earlier) : "";
    if (earlier) before.push_back({Prepared::file, "OUT", had});
    return Case{{std::string(row.name) + " (" + kind + ")", program, {"IN", "OUT"}, before, {"OUT"}},
                hosts,
                0,
                banner + success("IN", "OUT"),
                {},
                {{"OUT", had + test::bytes(row.appended)}}};
}

// Each row of the three tables into a new output and into the outputs
// that existed, as cases that hold on `hosts`.
void add_conversions(std::vector<Case>& all, std::span<const cases::Case> tolvane_new,
                     std::span<const cases::Case> tolvane_existing, std::span<const cases::Case> merisk,
                     unsigned hosts)
{
    for (const auto& row : tolvane_new)
        all.push_back(conversion(row, Program::tolvane, nullptr, "new output", hosts));
    // An existing output makes tolvane drop the first run that ends, even when that output is
    // empty, so both variants share this table. The merisk rows need no second table.
    for (const auto& row : tolvane_existing) {
        all.push_back(conversion(row, Program::tolvane, cases::EARLIER_WAFFLE, "existing output", hosts));
        all.push_back(conversion(row, Program::tolvane, "", "existing empty output", hosts));
    }
    for (const auto& row : merisk) {
        all.push_back(conversion(row, Program::merisk, nullptr, "new output", hosts));
        all.push_back(conversion(row, Program::merisk, cases::EARLIER_ELM, "existing output", hosts));
    }
}

}  // namespace

std::vector<Case> conversion_cases()
{
    std::vector<Case> all;
    add_conversions(all, cases::TOLVANE_NEW, cases::TOLVANE_EXISTING, cases::MERISK, EVERY_HOST);
    // The long rows at the places of the chunks and the 64 KiB blocks of
    // the POSIX and Windows programs' scans.
    const unsigned scans = POSIX | WINDOWS;
    add_conversions(all, cases::TOLVANE_NEW_CHUNKS, cases::TOLVANE_EXISTING_CHUNKS, cases::MERISK_CHUNKS,
                    scans);
    add_conversions(all, cases::TOLVANE_NEW_BLOCK_ENDS, cases::TOLVANE_EXISTING_BLOCK_ENDS,
                    cases::MERISK_BLOCK_ENDS, scans);
    return all;
}

std::vector<Case> cases_for(Host host, bool refuses_read_only)
{
    std::vector<Case> all;
    // `hosts` is a bit mask: a row for POSIX | WINDOWS gives zero against DOS and is left out.
    // Rows can be moved from, since the temporary vector lasts just as long as the loop.
    for (auto& row : conversion_cases())
        if (row.hosts & host) all.push_back(std::move(row));
    for (auto& row : frame_cases())
        if ((row.hosts & host) && (refuses_read_only || !has_read_only(row.run.before)))
            all.push_back(std::move(row));
    return all;
}

std::string show(const std::string& bytes)
{
    std::string out;
    // Two digits, a space and the terminating null fill the four chars exactly.
    char piece[4];
    for (std::size_t i = 0; i < bytes.size() && i < 64; ++i) {
        (void)std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(bytes[i]));
        out += piece;
    }
    // The count is the whole length, not the rest: 70 bytes show 64 pairs, then "... (70 bytes)".
    if (bytes.size() > 64) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

namespace {

std::string show(const std::optional<std::string>& file)
{
    // The qualified name is needed: a plain `show` here would find this function first, convert
    // the string back to an optional and recurse without end.
    return file ? catalogue::show(*file) : "(missing)";
}

}  // namespace

std::vector<std::string> differences(const Case& expected, const Observed& got, Host host)
{
    std::vector<std::string> found;
    // A run with trouble reports that alone; its status and texts are not compared.
    if (!got.trouble.empty()) return {got.trouble};
    if (got.status != expected.status)
        found.push_back("status " + std::to_string(got.status) + ", not " + std::to_string(expected.status));
    const std::string& output = on_console(expected.output, host);
    const std::string& error = on_console(expected.error, host);
    if (got.output != output)
        found.push_back("standard output " + show(got.output) + ", not " + show(output));
    if (got.error != error) found.push_back("standard error " + show(got.error) + ", not " + show(error));
    for (const auto& file : expected.after) {
        // Stays empty when the name was not looked at or has no result, which then counts as a
        // missing file. An empty optional differs from a file of zero bytes.
        std::optional<std::string> seen;
        for (std::size_t i = 0; i < expected.run.look_at.size() && i < got.files.size(); ++i)
            if (expected.run.look_at[i] == file.name) seen = got.files[i];
        if (seen != file.bytes)
            found.push_back(file.name + " holds " + show(seen) + ", not " + show(file.bytes));
    }
    return found;
}

std::vector<std::string> run_and_compare(Runner& runner, const std::vector<Case>& cases)
{
    std::vector<Invocation> batch;
    batch.reserve(cases.size());
    for (const auto& row : cases) batch.push_back(row.run);
    std::vector<Observed> seen = runner.run(batch);
    std::vector<std::string> report;
    // With unequal counts the index no longer tells which result belongs to which case, so nothing
    // is compared.
    if (seen.size() != cases.size()) {
        report.push_back("the runner gave " + std::to_string(seen.size()) + " results for " +
                         std::to_string(cases.size()) + " runs");
        return report;
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (const auto& difference : differences(cases[i], seen[i], runner.host()))
            report.push_back(std::string(name_of(cases[i].run.program)) + ": " + cases[i].run.label + ": " +
                             difference);
    return report;
}

}  // namespace catalogue
