#include "process_runner.hpp"

#include "layout.hpp"
#include "programs.hpp"
#include "support.hpp"

namespace catalogue {

Host ProcessRunner::host() const
{
#ifdef _WIN32
    return WINDOWS;
#else
    return POSIX;
#endif
}

bool ProcessRunner::refuses_read_only() const { return test::read_only_is_refused(); }

std::vector<Observed> ProcessRunner::run(const std::vector<Invocation>& batch)
{
    std::vector<Observed> seen;
    for (const auto& invocation : batch) {
        // Root is never refused an open, so a file that must be refused
        // is offered to another user, in a folder that user reaches.
        const bool refused = has_read_only(invocation.before);
        test::ScratchDir dir(refused ? test::Reach::other_user : test::Reach::this_user);
        std::filesystem::path folder = path_of({}, dir.path());
        lay_out(folder, invocation.before);
        test::RunOptions options;
        options.working_dir = dir.path();
#ifndef _WIN32
        options.unprivileged = refused;
#endif
        const test::Program& program =
            invocation.program == Program::tolvane ? test::tolvane() : test::merisk();
        test::RunResult result = test::run(program.path, invocation.args, options);
        Observed got;
        got.status = result.status;
        got.output = result.output;
        got.error = result.error;
        got.files = look(folder, invocation.look_at);
        make_writable(folder);
        seen.push_back(std::move(got));
    }
    return seen;
}

}  // namespace catalogue
