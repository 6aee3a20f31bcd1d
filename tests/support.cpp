#include "support.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace test {

std::string show(std::string_view data)
{
    std::string out;
    char piece[4];
    for (unsigned char c : data) {
        (void)std::snprintf(piece, sizeof piece, "%02X ", c);
        out += piece;
    }
    return out;
}

std::filesystem::path native(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::optional<std::string> try_read_file(const std::string& path)
{
    std::ifstream in(native(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool try_write_file(const std::string& path, std::string_view data)
{
    std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

std::string read_file(const std::string& path)
{
    std::optional<std::string> data = try_read_file(path);
    if (!data) throw std::runtime_error("cannot read " + path);
    return *data;
}

void write_file(const std::string& path, std::string_view data)
{
    if (!try_write_file(path, data)) throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::symlink_status(native(path), ignored).type() !=
           std::filesystem::file_type::not_found;
}

void remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(native(path), ignored);
}

void make_sparse(const std::string& path, const std::string& head, std::uint64_t zeros,
                 const std::string& tail)
{
    write_file(path, head);
    std::filesystem::resize_file(native(path), head.size() + zeros);
    std::fstream file(native(path), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(head.size() + zeros));
    file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!file.flush()) throw std::runtime_error("cannot make the sparse file " + path);
}

std::string read_at(const std::string& path, std::uint64_t offset, std::size_t count)
{
    std::ifstream in(native(path), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string got(count, '\0');
    in.read(got.data(), static_cast<std::streamsize>(count));
    got.resize(static_cast<std::size_t>(in.gcount()));
    return got;
}

std::uint64_t size_of(const std::string& path) { return std::filesystem::file_size(native(path)); }

ScratchDir::ScratchDir()
{
    static std::mt19937_64 names{std::random_device{}()};
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = base / ("mailbox-test-" + std::to_string(names()));
        if (std::filesystem::create_directory(folder)) {
            // Open to every user, so that a program run as another user
            // can work in it.
            std::filesystem::permissions(folder, std::filesystem::perms::all);
            auto name = folder.u8string();
            path_.assign(name.begin(), name.end());
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(native(path_), ignored);
}

}  // namespace test
