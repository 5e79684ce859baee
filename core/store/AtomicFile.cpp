#include "core/store/AtomicFile.h"

#include "core/common/CorvaneError.h"
#include "core/common/Uuid.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace corvane::core {

namespace {

constexpr std::size_t readChunkBytes = 64 * 1024;

std::string lastError() {
    return std::generic_category().message(errno);
}

FileRead unreadable(std::string why) {
    return FileRead{FileRead::Status::unreadable, {}, std::move(why)};
}

} // namespace

FileRead readWholeFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        return FileRead{FileRead::Status::missing, {}, {}};
    }
    if (ec) {
        return unreadable(ec.message());
    }
    // A folder, a pipe or a device in place of the file is not a file we can read (and a pipe would block).
    if (status.type() != fs::file_type::regular) {
        return unreadable("not a regular file");
    }
    // C streams rather than iostreams: a stream copy turns an input error into a short (or empty) read,
    // and a file cut short that way would be taken for one with nothing in it and then written over.
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) {
        return unreadable(errno != 0 ? lastError() : "cannot be opened");
    }
    std::string content;
    std::array<char, readChunkBytes> chunk{};
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in.get());
        content.append(chunk.data(), got);
        if (got < chunk.size()) {
            break;
        }
    }
    if (std::ferror(in.get()) != 0) {
        return unreadable(errno != 0 ? lastError() : "read error");
    }
    return FileRead{FileRead::Status::read, std::move(content), {}};
}

void writeFileAtomically(const fs::path& file, std::string_view bytes) {
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            throw CorvaneError("cannot create folder " + folder.string() + ": " + ec.message());
        }
    }
    if (const FileRead existing = readWholeFile(file); existing.status == FileRead::Status::unreadable) {
        throw CorvaneError("refusing to replace unreadable " + file.string() + ": " + existing.error);
    }
    replaceOwnFileAtomically(file, bytes);
}

void replaceOwnFileAtomically(const fs::path& file, std::string_view bytes) {
    const fs::path folder = file.parent_path();
    std::error_code ec;
    const fs::path temp =
        folder / ("." + file.filename().string() + "." + Uuid::random().toString() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw CorvaneError("cannot create " + temp.string() + ": " + lastError());
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            const std::string why = lastError();
            fs::remove(temp, ec);
            throw CorvaneError("cannot write " + temp.string() + ": " + why);
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw CorvaneError("cannot replace " + file.string() + ": " + ec.message());
    }
}

} // namespace corvane::core
