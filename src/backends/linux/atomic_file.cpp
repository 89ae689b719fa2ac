/*
 * Replaces a file's contents through a sibling file that is renamed over it, and cleans up around
 * that. WriteFileAtomically builds the sibling's name from kTemporarySuffix, and
 * RemoveWriteLeftovers finds strays by the same prefix, so the two must keep sharing it. AsideName
 * only picks a name; it moves nothing.
 */
#include "backends/linux/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace backends::linux {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporarySuffix = ".tmp-";

std::string Reason(int error)
{
    return std::strerror(error);
}

bool WriteAll(int fd, const std::string& text)
{
    // write may take only part of the bytes, so each round goes on from `done`. A result of zero
    // counts as failure, or the loop could spin without progress.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += size_t(wrote);
    }
    return true;
}

}  // namespace

std::string AsideName(const std::string& path)
{
    fs::path aside = path + ".corrupt";
    std::error_code ignored;
    for (int n = 1; fs::exists(aside, ignored); ++n) {
        aside = path + ".corrupt." + std::to_string(n);
    }
    return aside.string();
}

void RemoveWriteLeftovers(const std::string& file)
{
    const fs::path path(file);
    std::error_code error;
    const std::string prefix = path.filename().string() + kTemporarySuffix;
    // A bare file name has no parent path; the current folder stands in for it.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            fs::remove(entry.path(), error);
        }
    }
}

// Temporary file, sync, rename over the old one, sync of the folder: the rename is the one
// moment the file changes, and it is atomic. mkstemp makes the file for its owner only.
engine::Result<void> WriteFileAtomically(const std::string& file, const std::string& bytes)
{
    const fs::path path(file);
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return engine::Error{error.message(), folder.string()};
    }
    // In the target's own folder, because rename cannot cross file systems. mkstemp replaces the
    // six X in place.
    std::string temporary = path.string() + kTemporarySuffix + "XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return engine::Error{Reason(errno), folder.string()};
    }
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return engine::Error{Reason(code), temporary};
    };
    if (!WriteAll(fd, bytes)) {
        // A write that returned zero sets no errno, so EIO stands in for 0.
        return fail(errno ? errno : EIO);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        // Saved first, since unlink may change errno. `fail` is not used here because it would
        // close the descriptor a second time.
        const int code = errno;
        ::unlink(temporary.c_str());
        return engine::Error{Reason(code), temporary};
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return engine::Error{Reason(code), path.string()};
    }
    // The new file is already in place, so a folder that cannot be opened does not turn the result
    // into an error.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace backends::linux
