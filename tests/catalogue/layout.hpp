// Laying out a run's files in its folder on the build machine, and reading
// them back after the run: the part of a runner that every host shares.
// Names are UTF-8.
#pragma once

#include "runner.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace catalogue {

std::filesystem::path path_of(const std::filesystem::path& folder, const std::string& name);

void lay_out(const std::filesystem::path& folder, const std::vector<Prepared>& before);

// The bytes of each named file in `folder`; nothing for one that is
// missing or cannot be read.
std::vector<std::optional<std::string>> look(const std::filesystem::path& folder,
                                             const std::vector<std::string>& names);

// The file's bytes; nothing when it is missing or cannot be read.
std::optional<std::string> read_bytes(const std::filesystem::path& path);

// Gives every read-only file below `folder` its write permission back, so
// that the folder can be removed on every host.
void make_writable(const std::filesystem::path& folder);

// Whether any of `before` must be refused to the program.
bool has_read_only(const std::vector<Prepared>& before);

}  // namespace catalogue
