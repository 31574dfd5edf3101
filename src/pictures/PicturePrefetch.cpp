// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/PicturePrefetch.h"

#include "pictures/GdiText.h"

#include "system/FileReading.h"
#include "system/FileStamp.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace qw {
namespace {

// What the file holds, as CRC-32 and Adler-32 of its bytes: a rewrite that keeps the size and
// the times (on a file system with coarse times, or within one tick of the clock) shows here.
// Read in pieces at memory speed; nullopt when the file cannot be read to its end.
std::optional<uint64_t> ContentSum(const std::string& path) {
    const int fd = files::OpenForReading(path);
    if (fd < 0)
        return std::nullopt;
    constexpr size_t kPiece = 1 << 20;
    const std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
    uint32_t crc = 0;
    uint32_t adler = 1;
    for (;;) {
        const int64_t got = files::ReadSome(fd, piece.get(), kPiece);
        if (got <= 0) {
            files::Close(fd);
            if (got < 0)
                return std::nullopt;
            return uint64_t(crc) << 32 | adler;
        }
        crc = libdeflate_crc32(crc, piece.get(), size_t(got));
        adler = libdeflate_adler32(adler, piece.get(), size_t(got));
    }
}

std::optional<FileStamp> StampFor(const std::string& path, PicturePrefetch::Stamps stamps) {
    std::optional<FileStamp> stamp = StampOf(path);
    if (stamp && stamps == PicturePrefetch::Stamps::AsOnFat) {
        stamp->changedNs = 0;
        stamp->modifiedNs -= stamp->modifiedNs % 2'000'000'000;
        stamp->tellsEveryChange = false;
    }
    return stamp;
}

struct Loaded {
    FileStamp stamp;
    std::optional<uint64_t> content; // where the stamp alone could miss a rewrite
    LoadedPicture picture;
};

std::optional<Loaded> LoadAhead(const std::string& path, PictureUse use, PartsToKeep keep,
                                PicturePrefetch::Stamps stamps) {
    std::optional<FileStamp> before = StampFor(path, stamps);
    if (!before)
        return std::nullopt;
    std::optional<uint64_t> content;
    const bool checkContent = !before->tellsEveryChange;
    if (checkContent && !(content = ContentSum(path)))
        return std::nullopt;
    try {
        LoadedPicture picture = LoadPictureFile(path, use, keep);
        // Read before and after the decode and the same both times: what was decoded is it.
        if (StampFor(path, stamps) != before || (checkContent && ContentSum(path) != content))
            return std::nullopt;
        return Loaded{*before, content, std::move(picture)};
    } catch (...) {
        // The caller's own load reports the failure, with its message, at its time.
        return std::nullopt;
    }
}

} // namespace

struct PicturePrefetch::Job {
    enum class State { Waiting, Decoding, Done };
    std::string path;
    PictureUse use;
    PartsToKeep keep;
    State state = State::Waiting;
    bool forgotten = false; // still decoding, for nobody
    std::optional<Loaded> result;
};

PicturePrefetch::PicturePrefetch(size_t capacity, size_t threads, Stamps stamps)
    : m_capacity(capacity), m_stamps(stamps), m_threadCount(std::max<size_t>(threads, 1)) {
    // The program's read-ahead lives until exit and decodes metafiles with text.
    ReleaseFontsAtExit();
}

PicturePrefetch::~PicturePrefetch() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker cannot test the flag, miss the notify and then sleep for
        // ever. Jobs still waiting are not begun.
        m_stopping = true;
    }
    m_wakeWorker.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

// The caller must hold m_mutex. Forgotten decodes count too, as their pixels still take memory.
size_t PicturePrefetch::PlacesTakenLocked() const {
    // A failed decode holds no pixels and takes no place.
    return size_t(std::count_if(m_jobs.begin(), m_jobs.end(), [](const auto& job) {
        return job->state == Job::State::Decoding ||
               (job->state == Job::State::Done && job->result);
    }));
}

void PicturePrefetch::Start(const std::string& path, PictureUse use, PartsToKeep keep) {
    {
        std::lock_guard lock(m_mutex);
        for (const auto& job : m_jobs) {
            if (job->path == path && job->use == use && job->keep == keep) {
                job->forgotten = false; // wanted again while its decode is still under way
                return;
            }
        }
        auto job = std::make_shared<Job>();
        job->path = path;
        job->use = use;
        job->keep = keep;
        m_jobs.push_back(std::move(job));
        if (m_threads.empty())
            for (size_t i = 0; i < m_threadCount; ++i)
                m_threads.emplace_back([this] { Work(); });
    }
    m_wakeWorker.notify_one();
}

void PicturePrefetch::KeepOnly(std::span<const std::string> keep) {
    std::vector<std::shared_ptr<Job>> dropped; // freed after the lock is let go
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            const auto& job = *it;
            if (std::find(keep.begin(), keep.end(), job->path) != keep.end()) {
                ++it;
                continue;
            }
            if (job->state == Job::State::Decoding) {
                job->forgotten = true;
                ++it;
                continue;
            }
            // Copied before the erase, because `job` refers to the pointer inside the list node.
            dropped.push_back(job);
            it = m_jobs.erase(it);
        }
    }
    m_wakeWorker.notify_all();
}

bool PicturePrefetch::Underway(const std::string& path, PictureUse use, PartsToKeep keep) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_jobs.begin(), m_jobs.end(), [&](const auto& job) {
        return job->path == path && job->use == use && job->keep == keep && !job->forgotten &&
               job->state != Job::State::Waiting;
    });
}

PicturePrefetch::Room PicturePrefetch::MakeRoom() {
    std::vector<std::shared_ptr<Job>> dropped; // freed after the lock is let go
    std::unique_lock lock(m_mutex);
    ++m_reserved;
    auto held = [&] {
        return std::find_if(m_jobs.rbegin(), m_jobs.rend(), [](const auto& job) {
            return job->state == Job::State::Done && job->result;
        });
    };
    // With capacity 3, two held and one decoding, 3 + 1 > 3, so one held picture is dropped and 2
    // + 1 fits.
    while (PlacesTakenLocked() + m_reserved > m_capacity) {
        if (auto it = held(); it != m_jobs.rend()) {
            dropped.push_back(*it);
            // base() of a reverse iterator points one element past it, so the iterator is advanced
            // first to erase the job itself.
            m_jobs.erase(std::next(it).base());
            continue;
        }
        // Only decodes under way are left: unless one is already ending for nobody, forget the
        // last asked for; then wait for one to end.
        if (std::none_of(m_jobs.begin(), m_jobs.end(), [](const auto& job) {
                return job->state == Job::State::Decoding && job->forgotten;
            })) {
            for (auto it = m_jobs.rbegin(); it != m_jobs.rend(); ++it)
                if ((*it)->state == Job::State::Decoding) {
                    (*it)->forgotten = true;
                    break;
                }
        }
        // A decode that ends wanted frees no place but becomes a held picture, which the next turn
        // of the loop can drop.
        m_jobDone.wait(lock, [&] {
            return PlacesTakenLocked() + m_reserved <= m_capacity || held() != m_jobs.rend();
        });
    }
    lock.unlock();
    dropped.clear();
    return Room(this);
}

PicturePrefetch::Room::~Room() {
    // A moved-from Room has no owner and gives nothing back, so each place is returned once.
    if (!m_owner)
        return;
    {
        std::lock_guard lock(m_owner->m_mutex);
        --m_owner->m_reserved;
    }
    m_owner->m_wakeWorker.notify_all();
}

std::optional<LoadedPicture> PicturePrefetch::Take(const std::string& path, PictureUse use,
                                                   PartsToKeep keep) {
    std::shared_ptr<Job> mine;
    {
        std::unique_lock lock(m_mutex);
        auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const auto& job) {
            return job->path == path && job->use == use && job->keep == keep && !job->forgotten;
        });
        if (it == m_jobs.end())
            return std::nullopt;
        mine = *it;
        if (mine->state == Job::State::Waiting) {
            // Not begun: the caller's own load is as quick.
            m_jobs.erase(it);
            return std::nullopt;
        }
        m_jobDone.wait(lock, [&] { return mine->state == Job::State::Done; });
        m_jobs.remove(mine);
    }
    m_wakeWorker.notify_one(); // a place is free
    if (!mine->result || StampFor(path, m_stamps) != mine->result->stamp ||
        (mine->result->content && ContentSum(path) != mine->result->content))
        return std::nullopt;
    return std::move(mine->result->picture);
}

void PicturePrefetch::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        std::shared_ptr<Job> job;
        m_wakeWorker.wait(lock, [&] {
            if (m_stopping)
                return true;
            if (PlacesTakenLocked() + m_reserved >= m_capacity)
                return false;
            for (const auto& j : m_jobs)
                if (j->state == Job::State::Waiting) {
                    job = j;
                    return true;
                }
            return false;
        });
        if (m_stopping)
            return;
        job->state = Job::State::Decoding;
        lock.unlock();
        std::optional<Loaded> result = LoadAhead(job->path, job->use, job->keep, m_stamps);
        lock.lock();
        job->state = Job::State::Done;
        if (job->forgotten) {
            m_jobs.remove(job);
            lock.unlock();
            result.reset(); // the pixels are freed outside the lock
            m_wakeWorker.notify_all();
            lock.lock();
        } else {
            job->result = std::move(result);
        }
        m_jobDone.notify_all();
    }
}

std::vector<std::string> PicturePrefetch::Wanted() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& job : m_jobs)
        if (!job->forgotten)
            paths.push_back(job->path);
    return paths;
}

// Matches the path alone, whichever use it was read for.
bool PicturePrefetch::Holds(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_jobs.begin(), m_jobs.end(), [&](const auto& job) {
        return job->path == path && !job->forgotten && job->state == Job::State::Done &&
               job->result;
    });
}

size_t PicturePrefetch::PlacesTaken() const {
    std::lock_guard lock(m_mutex);
    return PlacesTakenLocked();
}

void PicturePrefetch::WaitUntilSettled() {
    std::unique_lock lock(m_mutex);
    // Settled: nothing decoding, and nothing waiting that a free place would let begin.
    m_jobDone.wait(lock, [&] {
        bool decoding = false, waiting = false;
        for (const auto& job : m_jobs) {
            decoding = decoding || job->state == Job::State::Decoding;
            waiting = waiting || job->state == Job::State::Waiting;
        }
        // A job waiting behind a full capacity counts as settled, or this would block until
        // someone took a picture.
        return !decoding && (!waiting || PlacesTakenLocked() + m_reserved >= m_capacity);
    });
}

} // namespace qw
