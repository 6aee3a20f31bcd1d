/*
 * Runs each invocation by calling run_frame directly, one after another. Every pass of the loop
 * has a fresh scratch folder for the run's files and a second one for the console captures, so the
 * captures cannot clash with a file the run names. Results are read back before both go out of
 * scope.
 */
#include "in_process.hpp"

#include "layout.hpp"
#include "merisk_profile.hpp"
#include "support.hpp"
#include "tolvane_profile.hpp"

namespace catalogue {

std::vector<Observed> InProcessRunner::run(const std::vector<Invocation>& batch)
{
    std::vector<Observed> seen;
    for (const auto& invocation : batch) {
        test::ScratchDir dir;
        test::ScratchDir console;
        std::filesystem::path folder = path_of({}, dir.path());
        lay_out(folder, invocation.before);

        std::vector<std::string> words = {name_of(invocation.program)};
        words.insert(words.end(), invocation.args.begin(), invocation.args.end());
        std::vector<const char*> argv;
        argv.reserve(words.size() + 1);
        for (const auto& word : words) argv.push_back(word.c_str());
        // The null pointer ends the vector but is not in the count passed on. The pointers lead
        // into words, which must stay unchanged until run_frame returns.
        argv.push_back(nullptr);

        const ConverterProfile& profile =
            invocation.program == Program::tolvane ? TOLVANE_PROFILE : MERISK_PROFILE;
        in_process::enter(folder, path_of({}, console / "output"), path_of({}, console / "error"));
        Observed got;
        {
            test::Deadline deadline(std::string(name_of(invocation.program)) + ": " + invocation.label);
            got.status = run_frame(profile, static_cast<int>(words.size()), argv.data());
        }
        // The redirection ends before the capture files are read.
        in_process::leave();
        got.output = read_bytes(path_of({}, console / "output")).value_or("");
        got.error = read_bytes(path_of({}, console / "error")).value_or("");
        got.files = look(folder, invocation.look_at);
        make_writable(folder);
        seen.push_back(std::move(got));
    }
    return seen;
}

}  // namespace catalogue
