#include "pictures/PicturePrefetch.h"

#include <future>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace qw {
namespace {

// What tells the file read ahead from one that was replaced or rewritten since.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

struct Loaded {
    FileStamp stamp;
    LoadedPicture picture;
};

struct Prefetch {
    std::string path;
    PictureUse use;
    std::future<std::optional<Loaded>> result;
};

std::mutex g_mutex;
// A future of std::async waits for its thread when dropped, so none outlives the program.
std::optional<Prefetch> g_prefetch;

std::optional<Loaded> LoadAhead(const std::string& path, PictureUse use) {
    std::optional<FileStamp> before = StampOf(path);
    if (!before)
        return std::nullopt;
    try {
        LoadedPicture picture = ReadPictureFile(path, use);
        if (StampOf(path) != before)
            return std::nullopt;
        return Loaded{*before, std::move(picture)};
    } catch (...) {
        // The caller's own load reports the failure, with its message, at its time.
        return std::nullopt;
    }
}

} // namespace

void PrefetchPictureFile(const std::string& path, PictureUse use) {
    Prefetch next{path, use, std::async(std::launch::async, LoadAhead, path, use)};
    std::optional<Prefetch> previous;
    std::lock_guard lock(g_mutex);
    previous = std::exchange(g_prefetch, std::move(next));
}

std::optional<LoadedPicture> TakePrefetchedPicture(const std::string& path, PictureUse use) {
    std::optional<Prefetch> mine;
    {
        std::lock_guard lock(g_mutex);
        if (!g_prefetch || g_prefetch->path != path || g_prefetch->use != use)
            return std::nullopt;
        mine = std::exchange(g_prefetch, std::nullopt);
    }
    std::optional<Loaded> loaded = mine->result.get();
    if (!loaded || StampOf(path) != loaded->stamp)
        return std::nullopt;
    return std::move(loaded->picture);
}

} // namespace qw
