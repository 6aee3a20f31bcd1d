#include "layout.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace catalogue {

namespace fs = std::filesystem;

fs::path path_of(const fs::path& folder, const std::string& name)
{
    return folder / fs::path(std::u8string(name.begin(), name.end()));
}

void lay_out(const fs::path& folder, const std::vector<Prepared>& before)
{
    for (const auto& item : before) {
        fs::path path = path_of(folder, item.name);
        switch (item.kind) {
        case Prepared::file:
        case Prepared::read_only: {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(item.bytes.data(), static_cast<std::streamsize>(item.bytes.size()));
            if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
            out.close();
            // Whatever the umask: a run as another user reads every file,
            // and writes every one but a read-only one.
            const fs::perms reads = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
            const fs::perms writes =
                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
            fs::permissions(path, item.kind == Prepared::read_only ? reads : reads | writes);
            break;
        }
        case Prepared::folder: fs::create_directory(path); break;
        case Prepared::hard_link: fs::create_hard_link(path_of(folder, item.bytes), path); break;
        case Prepared::symbolic_link: fs::create_symlink(path_of({}, item.bytes), path); break;
        }
    }
}

std::optional<std::string> read_bytes(const fs::path& path)
{
    std::error_code not_there;
    if (!fs::is_regular_file(path, not_there)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::optional<std::string>> look(const fs::path& folder, const std::vector<std::string>& names)
{
    std::vector<std::optional<std::string>> files;
    for (const auto& name : names) {
        std::error_code not_there;
        fs::path path = path_of(folder, name);
        // A folder that should not be there counts as there.
        if (fs::is_directory(path, not_there))
            files.emplace_back("(a folder)");
        else
            files.push_back(read_bytes(path));
    }
    return files;
}

void make_writable(const fs::path& folder)
{
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file(ignored))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
}

bool has_read_only(const std::vector<Prepared>& before)
{
    for (const auto& item : before)
        if (item.kind == Prepared::read_only) return true;
    return false;
}

}  // namespace catalogue
