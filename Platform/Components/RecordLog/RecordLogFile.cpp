#include "Platform/Components/RecordLog/RecordLogFile.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace recordlog {

namespace {

bool recordLogRegularFileAt(const base::FileManager& fileManager, const std::string& path) {
    auto attributes = fileManager.attributesOfItemAtPath(path);
    return attributes && attributes->isRegularFile;
}

std::string recordLogFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string recordLogNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::uint64_t CopyBlockSize = 64 * 1024;

std::uint64_t recordLogPageSize() {
    static const std::uint64_t size = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// Walks compact JSON objects separated by commas and tells where the last whole one ends.
class RecordScanner {
public:
    // Feeds the next bytes; answers false once the bytes cannot belong to a log of records.
    bool feed(std::string_view bytes, std::uint64_t offset) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            char c = bytes[i];
            if (depth_ == 0) {
                if (expectRecord_) {
                    if (c != '{') return false;
                    depth_ = 1;
                    expectRecord_ = false;
                } else {
                    if (c != ',') return false;
                    expectRecord_ = true;
                }
                continue;
            }
            if (inString_) {
                if (escaped_)
                    escaped_ = false;
                else if (c == '\\')
                    escaped_ = true;
                else if (c == '"')
                    inString_ = false;
                continue;
            }
            if (c == '"')
                inString_ = true;
            else if (c == '{' || c == '[')
                ++depth_;
            else if (c == '}' || c == ']') {
                if (--depth_ == 0) {
                    lastRecordEnd_ = offset + i + 1;
                    wholeRecords_ = true;
                }
            }
        }
        return true;
    }

    bool sawWholeRecord() const { return wholeRecords_; }
    std::uint64_t lastRecordEnd() const { return lastRecordEnd_; }

private:
    bool expectRecord_ = true;
    bool inString_ = false;
    bool escaped_ = false;
    int depth_ = 0;
    bool wholeRecords_ = false;
    std::uint64_t lastRecordEnd_ = 0;
};

}  // namespace

// The records of a log that are not in its file yet, in a shared mapping of a small file beside
// it, and the thread that writes them into the log.
//
// Offsets are the log's: the record bytes at log offset x sit at x % Capacity of the ring. The
// header's `end` is stored after a record's bytes, so what a killed process leaves is whole
// records up to `end`; the log holds at least everything before `end - Capacity`, because a ring
// byte is reused only once the log holds it.
class PendingRecordRing {
public:
    static constexpr std::uint64_t Capacity = 256 * 1024;
    static constexpr std::uint64_t HeaderSize = 4096;
    static constexpr std::uint64_t Magic = 0x31474e4952474f4cull;  // "LOGRING1", little-endian

    struct Header {
        std::uint64_t magic;
        // Which log the ring belongs to: a log deleted and made again is another file.
        std::uint64_t logDevice;
        std::uint64_t logInode;
        std::atomic<std::uint64_t> end;
    };

    using SliceSaver = std::function<void(const std::vector<std::uint64_t>&)>;

    // `saveSlices` writes a slice list; the writer calls it for the lists handed to saveSlicesLater.
    PendingRecordRing(std::string path, int logDescriptor, SliceSaver saveSlices)
        : path_(std::move(path)), logDescriptor_(logDescriptor), saveSlices_(std::move(saveSlices)) {
        writer_ = std::thread([this] { run(); });
        auto& open = openRings();
        std::lock_guard lock(open.mutex);
        open.rings.insert(this);
    }

    ~PendingRecordRing() {
        {
            auto& open = openRings();
            std::lock_guard lock(open.mutex);  // an exit that finishes the rings is waited for
            open.rings.erase(this);
        }
        stopWriter();
        if (mapping_) ::munmap(mapping_, HeaderSize + Capacity);
        if (!keepFile_) ::unlink(path_.c_str());
    }

    // At process exit: the writer ends and the log takes what the ring holds; later records
    // are written directly.
    static void finishEveryRing() {
        auto& open = openRings();
        std::lock_guard lock(open.mutex);
        for (PendingRecordRing* ring : open.rings) {
            ring->stopWriter();
            if (ring->ready()) ring->writePending();
        }
    }

    // Whether the ring's pages are readied; from then on records may be stored.
    bool ready() const { return state_.load(std::memory_order_acquire) == State::Ready; }
    bool failed() const { return state_.load(std::memory_order_acquire) == State::Failed; }
    // The log's length as far as the writer took it.
    std::uint64_t written() const { return written_.load(std::memory_order_acquire); }

    // Starts the ring at the log's length, after ready(); again after a direct write, or at 0
    // for the log emptied in place once the ring is drained.
    void begin(std::uint64_t logEnd) {
        // Not while a write-out is under way: it would set the log's length back to its own end.
        std::lock_guard writing(writeMutex_);
        std::lock_guard lock(mutex_);
        end_ = logEnd;
        written_.store(logEnd, std::memory_order_release);
        header()->end.store(logEnd, std::memory_order_release);
        begun_ = true;
    }

    // Stores the pieces as one record; false when it cannot take them (too large, or the writer
    // failed while the ring was full).
    bool store(std::string_view first, std::string_view second) {
        if (writerGone_) return false;
        const std::uint64_t count = first.size() + second.size();
        // A large record is one write anyway: written directly it costs no more, and leaves the
        // ring to the many small ones.
        if (count > Capacity / 4) return false;
        // A full ring is written out here rather than waited for.
        if (end_ + count - written_.load(std::memory_order_acquire) > Capacity && !writePending()) return false;
        copyIn(end_, first);
        copyIn(end_ + first.size(), second);
        end_ += count;
        header()->end.store(end_, std::memory_order_seq_cst);
        // A writer gone idle is woken once; a busy one comes back by itself unless the ring fills.
        const bool filling = end_ - written_.load(std::memory_order_acquire) > Capacity / 2;
        if (idle_.load(std::memory_order_seq_cst) || (filling && !hurry_.load(std::memory_order_relaxed))) {
            std::lock_guard lock(mutex_);
            if (filling) hurry_ = true;
            wake_.notify_all();
        }
        return true;
    }

    // Has the writer save the list after the records stored so far; a newer list replaces one
    // not saved yet.
    void saveSlicesLater(const std::vector<std::uint64_t>& offsets) {
        std::lock_guard lock(mutex_);
        slicesToSave_ = offsets;
        slicesWaiting_ = true;
        ++slicesAsked_;
        // A busy writer saves it when it comes back; only an idle one needs waking (a wake is
        // a system call, and a list comes every few records).
        if (idle_.load(std::memory_order_seq_cst)) wake_.notify_all();
    }

    // Returns once the log holds every stored record and the newest slice list is saved; false
    // when a write failed.
    bool drain() { return writePending(); }

    // After the writer failed (a full disk): writes what the log lacks once more, from the
    // caller's thread; true once the log holds every stored record. Until then the ring still
    // takes records while it has room, and its file keeps them.
    bool salvage() {
        std::lock_guard writing(writeMutex_);
        const std::uint64_t from = written();
        const std::uint64_t to = header()->end.load(std::memory_order_acquire);
        if (to != from && !writeOut(from, to)) return false;
        written_.store(to, std::memory_order_release);
        return true;
    }

    // Leaves the ring's file when the ring goes: it holds records the log lacks, which the next
    // open copies in.
    void keepFileForNextOpen() { keepFile_ = true; }

    // Copies what the log lacks of the records a ring at `path` holds, and answers the log's new
    // length. A ring of another log, or one that does not reach back to the log's end, adds nothing.
    static std::uint64_t replay(const std::string& path, int logDescriptor, std::uint64_t logLength) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return logLength;
        std::uint64_t length = logLength;
        Header header{};
        struct stat log {};
        if (::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
            ::fstat(logDescriptor, &log) == 0 && header.magic == Magic &&
            header.logDevice == static_cast<std::uint64_t>(log.st_dev) &&
            header.logInode == static_cast<std::uint64_t>(log.st_ino)) {
            const std::uint64_t end = header.end.load();
            if (end > logLength && end - logLength <= Capacity) {
                std::string bytes(end - logLength, '\0');
                bool read = true;
                for (std::uint64_t done = 0; read && done < bytes.size();) {
                    const std::uint64_t at = (logLength + done) % Capacity;
                    const std::uint64_t piece = std::min<std::uint64_t>(bytes.size() - done, Capacity - at);
                    read = ::pread(fd, bytes.data() + done, piece, static_cast<off_t>(HeaderSize + at)) ==
                           static_cast<ssize_t>(piece);
                    done += piece;
                }
                if (read && ::pwrite(logDescriptor, bytes.data(), bytes.size(), static_cast<off_t>(logLength)) ==
                                static_cast<ssize_t>(bytes.size()))
                    length = end;
            }
        }
        ::close(fd);
        return length;
    }

private:
    enum class State { Preparing, Ready, Failed };

    struct OpenRings {
        std::mutex mutex;
        std::set<PendingRecordRing*> rings;
    };
    static OpenRings& openRings() {
        static auto* open = new OpenRings;
        static auto* finishAtExit = new base::ExitStep(base::ExitStage::Storage, finishEveryRing);
        (void)finishAtExit;
        return *open;
    }

    void stopWriter() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (writer_.joinable()) writer_.join();
        writerGone_ = true;
    }

    Header* header() const { return reinterpret_cast<Header*>(mapping_); }

    void copyIn(std::uint64_t offset, std::string_view bytes) {
        // An empty piece (the first record's separator) may have no buffer at all, which memcpy
        // must not be given even for no bytes.
        if (bytes.empty()) return;
        const std::uint64_t at = offset % Capacity;
        const std::uint64_t piece = std::min<std::uint64_t>(bytes.size(), Capacity - at);
        std::memcpy(mapping_ + HeaderSize + at, bytes.data(), piece);
        std::memcpy(mapping_ + HeaderSize, bytes.data() + piece, bytes.size() - piece);
    }

    // Makes the ring's file and readies every page of its mapping: a first store into a page
    // costs far more than a record, so the caller's thread never makes one.
    bool prepare() {
        struct stat log {};
        if (::fstat(logDescriptor_, &log) != 0) return false;
        ::unlink(path_.c_str());
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, RecordLogFile::PrivateFileMode);
        if (fd < 0) return false;
        // Blocks are reserved before they are mapped: a store into a hole of a full disk would
        // kill the process instead of failing.
        void* mapped = ::fallocate(fd, 0, 0, static_cast<off_t>(HeaderSize + Capacity)) == 0
                           ? ::mmap(nullptr, HeaderSize + Capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                           : MAP_FAILED;
        ::close(fd);
        if (mapped == MAP_FAILED) {
            ::unlink(path_.c_str());
            return false;
        }
        mapping_ = static_cast<char*>(mapped);
        for (std::uint64_t page = 0; page < HeaderSize + Capacity; page += recordLogPageSize())
            *static_cast<volatile char*>(mapping_ + page) = 0;
        header()->logDevice = static_cast<std::uint64_t>(log.st_dev);
        header()->logInode = static_cast<std::uint64_t>(log.st_ino);
        header()->end.store(0);
        std::atomic_thread_fence(std::memory_order_release);
        header()->magic = Magic;
        return true;
    }

    // Writes [from, to) of the log from the ring; on a short write the log is cut back to `from`.
    bool writeOut(std::uint64_t from, std::uint64_t to) {
        iovec pieces[2];
        int count = 0;
        for (std::uint64_t offset = from; offset < to;) {
            const std::uint64_t at = offset % Capacity;
            const std::uint64_t piece = std::min<std::uint64_t>(to - offset, Capacity - at);
            pieces[count++] = {mapping_ + HeaderSize + at, piece};
            offset += piece;
        }
        for (std::uint64_t offset = from; offset < to;) {
            const ssize_t n = ::pwritev(logDescriptor_, pieces, count, static_cast<off_t>(offset));
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                // Half a record must not stay in the log; a log that cannot be cut back is cut
                // by its next open.
                (void)!::ftruncate(logDescriptor_, static_cast<off_t>(from));
                return false;
            }
            offset += static_cast<std::uint64_t>(n);
            // A partial write: go on with the rest of the pieces.
            for (std::uint64_t left = static_cast<std::uint64_t>(n); left > 0 && count > 0;) {
                if (left >= pieces[0].iov_len) {
                    left -= pieces[0].iov_len;
                    pieces[0] = pieces[1];
                    --count;
                } else {
                    pieces[0].iov_base = static_cast<char*>(pieces[0].iov_base) + left;
                    pieces[0].iov_len -= left;
                    left = 0;
                }
            }
        }
        return true;
    }

    void run() {
        const bool prepared = prepare();
        std::unique_lock lock(mutex_);
        if (!prepared) {
            state_.store(State::Failed, std::memory_order_release);
            return;
        }
        state_.store(State::Ready, std::memory_order_release);
        for (;;) {
            // Going away: what is left is either drained already or belongs to a deleted log.
            if (stopping_ || failed()) return;
            const std::uint64_t end = begun_ ? header()->end.load(std::memory_order_acquire) : written();
            if (end == written() && !slicesWaiting_) {
                idle_.store(true, std::memory_order_seq_cst);
                wake_.wait(lock, [&] {
                    return stopping_ || slicesWaiting_ ||
                           (begun_ && header()->end.load(std::memory_order_seq_cst) != written_.load());
                });
                idle_.store(false, std::memory_order_relaxed);
                continue;
            }
            lock.unlock();
            const bool wrote = writePending();
            lock.lock();
            if (!wrote) return;
            // Records gather for a moment, so that the log grows in large writes, unless the ring
            // fills, someone waits for the log, or the ring is going away.
            wake_.wait_for(lock, std::chrono::milliseconds(1), [&] { return stopping_ || hurry_; });
        }
    }

    // Writes what the ring holds beyond the log's end, then the slice list waiting to be saved;
    // false when a write failed. The writer calls it, and so does the caller's thread that cannot
    // wait for a writer the system has not scheduled yet (a full ring, a drain).
    bool writePending() {
        std::lock_guard writing(writeMutex_);
        const std::uint64_t from = written();
        std::vector<std::uint64_t> slices;
        bool saveSlices = false;
        std::uint64_t slicesTaken = 0;
        std::uint64_t to = from;
        {
            std::lock_guard lock(mutex_);
            if (failed()) return false;
            if (begun_) to = header()->end.load(std::memory_order_acquire);
            hurry_ = false;
            saveSlices = slicesWaiting_;
            slicesTaken = slicesAsked_;
            if (saveSlices) slices = slicesToSave_;
        }
        const bool wrote = to == from || writeOut(from, to);
        if (wrote) {
            written_.store(to, std::memory_order_release);
            if (saveSlices) saveSlices_(slices);
        }
        std::lock_guard lock(mutex_);
        if (!wrote) state_.store(State::Failed, std::memory_order_release);
        // A newer list may have come meanwhile; then it is still waiting.
        else if (saveSlices && slicesTaken == slicesAsked_)
            slicesWaiting_ = false;
        return wrote;
    }

    const std::string path_;
    const int logDescriptor_;
    char* mapping_ = nullptr;
    std::thread writer_;
    // Set on the caller's thread once the writer has ended (at exit): stores then go directly.
    bool writerGone_ = false;
    bool keepFile_ = false;
    std::atomic<State> state_{State::Preparing};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<bool> idle_{false};
    // The caller's end of the records (the caller's thread only).
    std::uint64_t end_ = 0;

    const SliceSaver saveSlices_;
    // Held while the ring is written out, by whichever thread writes.
    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;  // the writer waits here
    bool begun_ = false;
    bool stopping_ = false;
    std::vector<std::uint64_t> slicesToSave_;
    bool slicesWaiting_ = false;
    std::uint64_t slicesAsked_ = 0;
    std::atomic<bool> hurry_{false};
};

RecordLogFile::RecordLogFile(std::string filePath, std::uint64_t maxSize)
    : filePath_(std::move(filePath)), maxLogSize_(maxSize) {
    slices_.reserve(512);
    // A new log is empty: nothing to flush, rename or repair, and no ring or slices of its own.
    const int fd = ::open(filePath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, PrivateFileMode);
    if (fd >= 0) {
        fileHandle_ = std::make_shared<base::FileHandle>(fd);
        return;
    }
    // Another file in its place is replaced; a folder there leaves the log unopened.
    auto fileManager = base::FileManager::defaultManager();
    if (!recordLogRegularFileAt(*fileManager, filePath_))
        fileManager->writeAtomically(filePath_, {}, nullptr, PrivateFileMode);
    fileHandle_ = base::FileHandle::fileHandleForUpdatingAtPath(filePath_);
    if (!fileHandle_) return;
    std::uint64_t length = fileHandle_->seekToEndOfFile();
    if (fileManager->fileExistsAtPath(pendingPath())) {
        length = PendingRecordRing::replay(pendingPath(), fileHandle_->fileDescriptor(), length);
        ::unlink(pendingPath().c_str());
    }
    readSlices();
    position_ = repairTail(length);
    fileHandle_->seekToFileOffset(position_);
}

RecordLogFile::~RecordLogFile() { close(); }

std::uint64_t RecordLogFile::repairTail(std::uint64_t length) {
    const size_t initialSliceCount = slices_.size();
    if (length == 0) {
        if (!slices_.empty()) {
            slices_.clear();
            saveSlices();
        }
        return 0;
    }
    // Start at the newest slice that still marks a record; without one, at the beginning.
    std::uint64_t start = 0;
    for (auto it = slices_.rbegin(); it != slices_.rend(); ++it) {
        if (*it >= length) continue;  // recorded just before a record that never got written
        if (*it == 0) break;
        fileHandle_->seekToFileOffset(*it - 1);
        std::string head = fileHandle_->readDataOfLength(2);
        if (!head.empty() && head[0] == '\0') continue;  // the same, within the zeros an older log ends in
        if (head == ",{") {
            start = *it;
        } else {
            // The offsets do not describe this log: trimming from them could cut a record in half.
            slices_.clear();
        }
        break;
    }

    RecordScanner scanner;
    fileHandle_->seekToFileOffset(start);
    std::uint64_t offset = start;
    for (;;) {
        std::string block = fileHandle_->readDataOfLength(SliceSize);
        if (block.empty()) break;
        if (!scanner.feed(block, offset)) break;
        offset += block.size();
    }
    std::uint64_t end = scanner.sawWholeRecord() ? scanner.lastRecordEnd() : (start > 0 ? start - 1 : 0);
    if (end < length) fileHandle_->truncateFileAtOffset(end);
    fileHandle_->seekToFileOffset(end);

    slices_.erase(std::remove_if(slices_.begin(), slices_.end(), [end](std::uint64_t p) { return p >= end; }),
                  slices_.end());
    if (slices_.size() != initialSliceCount || end < length) saveSlices();
    return end;
}

bool RecordLogFile::startsRecord(std::uint64_t offset) {
    if (offset == 0) return true;
    char head[2];
    return ::pread(fileHandle_->fileDescriptor(), head, 2, static_cast<off_t>(offset - 1)) == 2 && head[0] == ',' &&
           head[1] == '{';
}

void RecordLogFile::appendData(std::string_view record) {
    base::assertMainThread("RecordLogFile::appendData");
    if (!fileHandle_) return;
    std::string_view separator = position_ != 0 ? std::string_view(separator_) : std::string_view();
    if (addSliceSize(record.size())) addSliceOnPosition(position_ + separator.size());
    if (separator.size() + record.size() == 0) return;
    if (storeInRing(separator, record)) return;
    // The ring holds records its writer could not write (a full disk) and has no room left: a
    // record written now would stand in the log before them, so it is lost, as a write that fails
    // for want of room would lose it.
    if (ring_ && ringBegun_) return;
    writeRecord(separator, record);
}

bool RecordLogFile::storeInRing(std::string_view separator, std::string_view record) {
    if (writesOnly_) return false;
    // A young log is written: most are cut and sent before they grow, and readying a ring would
    // cost more than the writes it saves.
    if (!ring_) {
        if (position_ < FirstRingPosition) return false;
        ring_ = std::make_unique<PendingRecordRing>(
            pendingPath(), fileHandle_->fileDescriptor(),
            [this](const std::vector<std::uint64_t>& offsets) { writeSlices(offsets); });
        ringBegun_ = false;
    }
    if (!ringBegun_) {
        // Written until the ring's writer has readied its pages; a ring that could not be readied
        // took no record and goes.
        if (ring_->failed()) abandonRing();
        if (!ring_ || !ring_->ready()) return false;
        ring_->begin(position_);
        ringBegun_ = true;
    }
    // Also after its writer failed: the record then waits in the ring with the ones before it.
    if (ring_->store(separator, record)) {
        position_ += separator.size() + record.size();
        return true;
    }
    // Too large for the ring, or no room left in it: the log takes what the ring holds first. A
    // ring that keeps its records (the log cannot take them) keeps the record out too.
    if (!drainRing()) return false;
    // The ring is given up: written directly from now on.
    if (!ring_) return false;
    fileHandle_->seekToFileOffset(position_);
    writeRecord(separator, record);
    ring_->begin(position_);
    return true;
}

bool RecordLogFile::drainRing() {
    if (!ring_ || !ringBegun_) return true;
    if (ring_->drain()) return true;
    // The writer failed (a full disk): once more from here. While that fails too, the records
    // stay in the ring, for a later try or for the next open, which copies them from its file.
    if (!ring_->salvage()) return false;
    abandonRing();
    return true;
}

void RecordLogFile::abandonRing() {
    // The log holds everything the ring took (or it took nothing): its length is the log's.
    ring_.reset();
    ringBegun_ = false;
    writesOnly_ = true;
    fileHandle_->seekToFileOffset(position_);
    // A list the ring's writer had not saved yet is saved here.
    saveSlices();
}

void RecordLogFile::writeRecord(std::string_view separator, std::string_view record) {
    std::uint64_t before = position_;
    // One write for separator and record, so a killed process leaves at most one torn record.
    writeBuffer_.clear();
    writeBuffer_ += separator;
    writeBuffer_ += record;
    if (fileHandle_->writeData(writeBuffer_)) {
        position_ += writeBuffer_.size();
        return;
    }
    // A short write (a full disk) would leave half a record in the log: take it back out.
    fileHandle_->truncateFileAtOffset(before);
    position_ = fileHandle_->seekToEndOfFile();
    if (!slices_.empty() && slices_.back() >= position_) {
        slices_.pop_back();
        saveSlices();
    }
}

bool RecordLogFile::addSliceSize(std::uint64_t byteCount) {
    currentSliceSize_ += byteCount;
    if (currentSliceSize_ <= SliceSize) return false;
    currentSliceSize_ = 0;
    return true;
}

void RecordLogFile::addSliceOnPosition(std::uint64_t offset) {
    slices_.push_back(offset);
    std::uint64_t keep = maxLogSize_ / SliceSize;
    if (slices_.size() > 2 * keep) slices_.erase(slices_.begin(), slices_.begin() + static_cast<std::ptrdiff_t>(keep));
    saveSlices();
}

std::uint64_t RecordLogFile::size() const { return fileHandle_ ? position_ : 0; }

bool RecordLogFile::trimAndSaveAtPath(const std::string& path) {
    if (!fileHandle_) return false;
    // The copy is read from the file: it must hold every record first.
    if (!drainRing()) {
        ::unlink(path.c_str());  // an older copy there would read as this one
        return false;
    }
    std::uint64_t length = position_;
    std::uint64_t start = 0;
    if (length > maxLogSize_) {
        for (std::uint64_t offset : slices_) {
            if (length - offset > maxLogSize_) continue;  // unsigned: an offset beyond the end never qualifies
            if (startsRecord(offset)) {
                start = offset;
                break;
            }
        }
    }

    // Written aside under a hidden name and renamed into place, so that neither a reader of the
    // folder nor a killed process ever sees half a copy. Not flushed to disk: the rename keeps a
    // killed process from leaving half a copy, and the log it is cut from was never flushed either.
    const std::string aside = recordLogFolderOf(path) + "/." + recordLogNameOf(path) + ".partial";
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, PrivateFileMode);
    if (fd < 0) return false;
    std::string bytes;
    bytes.reserve(length - start + 2);
    bytes += '[';
    bytes.resize(length - start + 1);
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < length - start;) {
        const ssize_t n =
            ::pread(fileHandle_->fileDescriptor(), bytes.data() + 1 + done,
                    std::min<std::uint64_t>(length - start - done, CopyBlockSize), static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::uint64_t>(n);
    }
    bytes += ']';
    {
        base::FileHandle copy(fd);
        ok = ok && copy.writeData(bytes);
        copy.closeFile();
    }
    if (ok && ::rename(aside.c_str(), path.c_str()) != 0) {
        // Something that is no file stands in the copy's place: it goes.
        auto fileManager = base::FileManager::defaultManager();
        ok = fileManager->removeItemAtPath(path) && ::rename(aside.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(aside.c_str());
        ::unlink(path.c_str());  // an older copy there would read as this one
    }
    return ok;
}

void RecordLogFile::saveSlices() {
    // While the ring takes the records, its writer saves the list too, after them; a writer that
    // failed saves nothing more.
    if (ring_ && ringBegun_ && !ring_->failed())
        ring_->saveSlicesLater(slices_);
    else
        writeSlices(slices_);
}

void RecordLogFile::writeSlices(const std::vector<std::uint64_t>& list) {
    base::Value offsets = base::Value::array();
    for (std::uint64_t offset : list) offsets.push_back(offset);
    auto archive = base::KeyedArchiver::archivedDataWithRootValue(offsets);
    if (!archive) return;
    // Rewritten in place about every 4 KB of log: renaming a new file over it each time would
    // cost a file-system flush per slice. A list cut by a killed process reads as none, and the
    // next copy then starts at the log's first record, which is still whole JSON.
    if (!slicesHandle_) {
        // Made by an open of its own: the list is never flushed to disk, and a flushed new file
        // for every emptied log would stall the ring's writer and with it the records.
        const int fd = ::open(slicesPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, PrivateFileMode);
        struct stat opened {};
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
            slicesHandle_ = std::make_shared<base::FileHandle>(fd);
        } else {
            if (fd >= 0) ::close(fd);
            // Something that is no file stands in its place: it is replaced.
            auto fileManager = base::FileManager::defaultManager();
            if (!recordLogRegularFileAt(*fileManager, slicesPath()) &&
                !fileManager->writeAtomically(slicesPath(), {}, nullptr, PrivateFileMode))
                return;
            slicesHandle_ = base::FileHandle::fileHandleForUpdatingAtPath(slicesPath());
            if (!slicesHandle_) return;
        }
        slicesFileSize_ = slicesHandle_->seekToEndOfFile();
    }
    slicesHandle_->seekToFileOffset(0);
    slicesHandle_->writeData(*archive);
    // The list only shrinks when it is pruned; only then is there an old tail to cut.
    if (archive->size() < slicesFileSize_) slicesHandle_->truncateFileAtOffset(archive->size());
    slicesFileSize_ = archive->size();
}

void RecordLogFile::readSlices() {
    auto offsets = base::KeyedUnarchiver::unarchiveValueWithFile(slicesPath());
    if (!offsets || !offsets->is_array()) return;
    std::vector<std::uint64_t> list;
    list.reserve(std::max<size_t>(512, offsets->size()));
    for (const auto& offset : *offsets) {
        if (!offset.is_number_unsigned()) return;
        // Offsets only grow; a list that does not is no list of this log.
        if (!list.empty() && offset.get<std::uint64_t>() <= list.back()) return;
        list.push_back(offset.get<std::uint64_t>());
    }
    slices_ = std::move(list);
}

void RecordLogFile::close() { shut(false); }

bool RecordLogFile::startOver() {
    if (!fileHandle_ || !drainRing()) return false;
    // The ring stays, its pages readied, for the records of the emptied log; it is emptied
    // first: beside an emptied log it would hand the next open records that are gone.
    if (ring_ && ringBegun_)
        ring_->begin(0);
    else {
        ring_.reset();
        ringBegun_ = false;
    }
    if (!fileHandle_->truncateFileAtOffset(0)) {
        if (ringBegun_) ring_->begin(position_);
        return false;
    }
    fileHandle_->seekToFileOffset(0);
    position_ = 0;
    currentSliceSize_ = 0;
    writesOnly_ = false;
    slices_.clear();
    slicesHandle_.reset();
    slicesFileSize_ = 0;
    ::unlink(slicesPath().c_str());
    return true;
}

void RecordLogFile::shut(bool goingAway) {
    if (!fileHandle_) return;
    if (!goingAway) {
        // What the log cannot take (a full disk) stays in the ring's file for the next open.
        if (!drainRing()) ring_->keepFileForNextOpen();
        ring_.reset();
        saveSlices();
    } else {
        // The log is deleted next: what its ring holds goes with it.
        ring_.reset();
    }
    slices_.clear();
    fileHandle_->closeFile();
    fileHandle_.reset();
    slicesHandle_.reset();
}

void RecordLogFile::remove(const std::shared_ptr<RecordLogFile>& logFile) {
    if (!logFile) return;
    logFile->shut(true);
    for (const auto& path : {logFile->filePath(), logFile->slicesPath(), logFile->pendingPath()}) {
        // Files but for what someone else put there.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) base::FileManager::defaultManager()->removeItemAtPath(path);
    }
}

}  // namespace recordlog
