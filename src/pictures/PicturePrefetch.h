// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pictures read and decoded ahead of need on helper threads: the INFO page while start-up builds
// the windows, the neighbours of the shown HIRES picture while the reader looks at it. A picture
// read ahead is handed out only while its file is still the one that was read (its stamp
// unchanged, and where the stamp could miss a rewrite, its content too), so taking it gives
// exactly what loading the file at that moment would give; anything else (a failure, a
// changed file, a picture not read ahead) is left to the caller's own load, which then reports
// any failure with its usual message at its usual time.
#include "pictures/PictureLoader.h"

#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qw {

class PicturePrefetch {
public:
    // A file is known to be unchanged by its stamp where the stamp tells every change
    // (FileStamp::tellsEveryChange), by its content as well elsewhere. Tests can have the
    // stamps taken as a FAT file system keeps them: no change time, the modification time in
    // whole even seconds.
    enum class Stamps { AsTheFileSystemKeepsThem, AsOnFat };

    // At most `capacity` pictures are held or being decoded at any time, pictures still being
    // decoded for nobody included: that bounds the memory the spares take. `threads` helper
    // threads decode, started at the first Start.
    explicit PicturePrefetch(size_t capacity, size_t threads = 2,
                             Stamps stamps = Stamps::AsTheFileSystemKeepsThem);
    // Waits for the decodes under way.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Asks for `path` to be read for `use`, holding what `keep` names (LoadPictureFile), unless
    // it is asked for already. It waits in line, oldest first, while the capacity is taken.
    void Start(const std::string& path, PictureUse use = PictureUse::Picture,
               PartsToKeep keep = nullptr);
    // Forgets every picture whose path is not in `keep`: held ones are freed at once, waiting
    // ones are not read, and one being decoded is freed when its decode ends.
    void KeepOnly(std::span<const std::string> keep);
    void Clear() { KeepOnly({}); }
    // Whether `path` for `use` is held or being decoded, so that Take will hand it out unless
    // its file changed or its decode failed.
    bool Underway(const std::string& path, PictureUse use = PictureUse::Picture,
                  PartsToKeep keep = nullptr) const;

    // A place of the capacity kept free for a load the caller makes itself, so that its picture
    // and the spares together stay within the bound; no decode begins in it until the Room is
    // let go.
    class Room {
    public:
        explicit Room(PicturePrefetch* owner) : m_owner(owner) {}
        Room(Room&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) {}
        Room& operator=(Room&&) = delete;
        ~Room();

    private:
        PicturePrefetch* m_owner;
    };
    // Frees a place: held pictures go first, the last asked for first; failing that, the last
    // decode under way is forgotten and waited for.
    [[nodiscard]] Room MakeRoom();

    // The picture of `path` read for `use`, when it was asked for, decoded without fault and
    // its file is unchanged since; it is taken, so a second call finds nothing. Waits for a
    // decode of `path` under way; one still waiting in line is dropped instead.
    std::optional<LoadedPicture> Take(const std::string& path, PictureUse use = PictureUse::Picture,
                                      PartsToKeep keep = nullptr);

    // For tests and benchmarks: the paths asked for and not forgotten, in the order asked; the
    // places taken (held or being decoded, forgotten ones included); and a wait until no
    // decode is under way or waiting.
    std::vector<std::string> Wanted() const;
    bool Holds(const std::string& path) const;
    size_t PlacesTaken() const;
    void WaitUntilSettled();

private:
    struct Job;
    void Work();
    size_t PlacesTakenLocked() const;

    const size_t m_capacity;
    const Stamps m_stamps;
    size_t m_reserved = 0; // places kept by Rooms
    const size_t m_threadCount;
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeWorker;
    std::condition_variable m_jobDone;
    std::list<std::shared_ptr<Job>> m_jobs; // oldest first
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

} // namespace qw
