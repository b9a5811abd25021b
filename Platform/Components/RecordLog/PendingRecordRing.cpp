#include "Platform/Components/RecordLog/PendingRecordRing.h"

#include "Platform/Components/RecordLog/RecordLogFile.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Foundation/Thread.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace recordlog {

namespace {

std::uint64_t recordLogPageSize() {
    static const std::uint64_t size = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// A slot of the table: the record's offset and length while it is put, and whether it is whole.
constexpr std::uint64_t SlotTaken = std::uint64_t{1} << 62;
constexpr std::uint64_t SlotWhole = std::uint64_t{1} << 63;
constexpr int SlotOffsetShift = 17;
constexpr std::uint64_t SlotCountMask = (std::uint64_t{1} << SlotOffsetShift) - 1;
constexpr std::uint64_t SlotOffsetMask = (std::uint64_t{1} << 40) - 1;
static_assert(PendingRecordRing::LargestPut <= SlotCountMask);

// The header's end: the offset up to which every record is whole, and the ticket of the record
// that begins there (modulo the slot count).
constexpr std::uint64_t EndOffsetMask = (std::uint64_t{1} << 40) - 1;
constexpr int EndTicketShift = 40;
std::uint64_t makeEnd(std::uint64_t offset, std::uint64_t ticket) {
    return offset | (ticket % PendingRecordRing::SlotCount) << EndTicketShift;
}

std::uint64_t slotOffset(std::uint64_t slot) { return (slot >> SlotOffsetShift) & SlotOffsetMask; }
std::uint64_t slotLength(std::uint64_t slot) { return slot & SlotCountMask; }

// Waits a moment for another thread that holds what this one needs.
void recordLogPause(unsigned& spins) {
    if (++spins >= 64) {
        ::sched_yield();
        return;
    }
#if defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

// Waits while `word` holds `expected`, at most `nanoseconds` (below a second) unless that is 0.
void recordLogFutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, long nanoseconds) {
    timespec timeout{0, nanoseconds};
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
                    nanoseconds != 0 ? &timeout : nullptr, nullptr, 0);
}

void recordLogFutexWake(std::atomic<std::uint32_t>& word) {
    (void)::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

PendingRecordRing::PendingRecordRing(std::string path, int logDescriptor, SliceSaver saveSlices)
    : path_(std::move(path)), logDescriptor_(logDescriptor), saveSlices_(std::move(saveSlices)) {
    writer_ = std::thread([this] {
        base::useCLocaleOnCurrentThread();
        base::useAlternateSignalStackOnCurrentThread();
        run();
    });
    auto& open = openRings();
    std::lock_guard lock(open.mutex);
    open.rings.insert(this);
}

PendingRecordRing::~PendingRecordRing() {
    retire();
    if (mapping_) ::munmap(mapping_, HeaderSize + Capacity);
}

void PendingRecordRing::retire() {
    if (retired_) return;
    retired_ = true;
    {
        auto& open = openRings();
        std::lock_guard lock(open.mutex);  // an exit that finishes the rings is waited for
        open.rings.erase(this);
    }
    stopWriter();
    if (!keepFile_) ::unlink(path_.c_str());
}

void PendingRecordRing::finishEveryRing() {
    auto& open = openRings();
    std::lock_guard lock(open.mutex);
    for (PendingRecordRing* ring : open.rings) {
        ring->stopWriter();
        if (ring->ready()) ring->writePending();
    }
}

std::uint64_t PendingRecordRing::end() const { return header()->end.load(std::memory_order_acquire) & EndOffsetMask; }

std::uint64_t PendingRecordRing::endAfterAsking() const {
    return header()->end.load(std::memory_order_seq_cst) & EndOffsetMask;
}

std::uint64_t PendingRecordRing::ticketAtEnd() const {
    return header()->end.load(std::memory_order_acquire) >> EndTicketShift;
}

void PendingRecordRing::begin(std::uint64_t logEnd, std::uint64_t ticket) {
    // Not while a write-out is under way: it would set the log's length back to its own end.
    std::lock_guard writing(writeMutex_);
    std::lock_guard lock(mutex_);
    written_.store(logEnd, std::memory_order_release);
    header()->end.store(makeEnd(logEnd, ticket), std::memory_order_release);
    begun_ = true;
}

void PendingRecordRing::put(std::uint64_t offset, std::uint64_t ticket, std::string_view separator,
                            std::string_view record) {
    const std::uint64_t count = separator.size() + record.size();
    const std::uint64_t taken = SlotTaken | (offset << SlotOffsetShift) | count;
    std::atomic<std::uint64_t>& mine = slot(ticket);
    // Free once the record a table's length before this one is past `end`.
    for (unsigned spins = 0; mine.load(std::memory_order_acquire) != 0;) recordLogPause(spins);
    mine.store(taken, std::memory_order_relaxed);
    copyIn(offset, separator);
    copyIn(offset + separator.size(), record);
    mine.store(taken | SlotWhole, std::memory_order_seq_cst);
    commit(offset, count, ticket);
    // After `end` moved: a writer that asked to be woken before sees this one's wake, one asking
    // after it sees the record.
    wakeWriter();
}

void PendingRecordRing::wakeWriter() {
    const std::uint32_t waits = writerWaits_.load(std::memory_order_seq_cst);
    if (waits == Busy) return;
    // A gathering writer comes back by itself; it is hurried at a quarter: a batch thread on a
    // busy machine may take long to get a processor, and a ring that fills meanwhile is written
    // out by a logging thread.
    if (waits == Gathering && end() - written() <= Capacity / 4) return;
    if (writerWaits_.exchange(Busy, std::memory_order_seq_cst) != Busy) recordLogFutexWake(writerWaits_);
}

void PendingRecordRing::commit(std::uint64_t offset, std::uint64_t count, std::uint64_t ticket) {
    std::atomic<std::uint64_t>& end = header()->end;
    for (;;) {
        // The thread that moved `end` to the record's offset looks at its slot after this one
        // marked it whole, or this one sees `end` there: one of the two moves it on.
        std::uint64_t expected = makeEnd(offset, ticket);
        if (!end.compare_exchange_strong(expected, makeEnd(offset + count, ticket + 1), std::memory_order_seq_cst))
            return;
        slot(ticket).store(0, std::memory_order_release);
        offset += count;
        ++ticket;
        const std::uint64_t next = slot(ticket).load(std::memory_order_seq_cst);
        if (!(next & SlotWhole) || slotOffset(next) != offset) return;
        count = slotLength(next);
    }
}

void PendingRecordRing::saveSlicesLater(const std::vector<std::uint64_t>& offsets) {
    {
        std::lock_guard lock(mutex_);
        slicesToSave_ = offsets;
        slicesWaiting_ = true;
        ++slicesAsked_;
    }
    // A busy or gathering writer saves it when it comes back; only an idle one needs waking (a
    // wake is a system call, and a list comes every few records).
    if (writerWaits_.load(std::memory_order_seq_cst) == Idle &&
        writerWaits_.exchange(Busy, std::memory_order_seq_cst) != Busy)
        recordLogFutexWake(writerWaits_);
}

bool PendingRecordRing::salvage() {
    std::lock_guard writing(writeMutex_);
    const std::uint64_t from = written();
    const std::uint64_t to = end();
    if (to != from && !writeOut(from, to)) return false;
    written_.store(to, std::memory_order_release);
    return true;
}

std::uint64_t PendingRecordRing::replay(const std::string& path, int logDescriptor, std::uint64_t logLength) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return logLength;
    std::uint64_t length = logLength;
    Header header{};
    struct stat log {};
    if (::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
        ::fstat(logDescriptor, &log) == 0 && (header.magic == Magic || header.magic == PreviousMagic) &&
        header.logDevice == static_cast<std::uint64_t>(log.st_dev) &&
        header.logInode == static_cast<std::uint64_t>(log.st_ino)) {
        // A ring left by the build before holds whole records up to its plain `end`, and no slots.
        const bool previous = header.magic == PreviousMagic;
        const std::uint64_t ringAt = previous ? PreviousHeaderSize : HeaderSize;
        const std::uint64_t end = previous ? header.end.load() : header.end.load() & EndOffsetMask;
        // The records whole beyond `end`, behind one that was still being put.
        std::vector<std::uint64_t> slots(SlotCount);
        std::vector<std::uint64_t> beyond;
        if (!previous && ::pread(fd, slots.data(), SlotCount * sizeof(std::uint64_t), SlotTableOffset) ==
                             static_cast<ssize_t>(SlotCount * sizeof(std::uint64_t))) {
            for (std::uint64_t slot : slots)
                if ((slot & SlotWhole) && slotOffset(slot) >= end && slotLength(slot) > 0) beyond.push_back(slot);
            std::sort(beyond.begin(), beyond.end(),
                      [](std::uint64_t a, std::uint64_t b) { return slotOffset(a) < slotOffset(b); });
        }
        auto readRing = [&](std::uint64_t from, std::uint64_t to, std::string& into) {
            const size_t at = into.size();
            into.resize(at + (to - from));
            for (std::uint64_t done = 0; done < to - from;) {
                const std::uint64_t in = (from + done) % Capacity;
                const std::uint64_t piece = std::min<std::uint64_t>(to - from - done, Capacity - in);
                if (::pread(fd, into.data() + at + done, piece, static_cast<off_t>(ringAt + in)) !=
                    static_cast<ssize_t>(piece))
                    return false;
                done += piece;
            }
            return true;
        };
        std::string bytes;
        bool read = end >= logLength && end - logLength <= Capacity && readRing(logLength, end, bytes);
        std::uint64_t taken = end;
        for (std::uint64_t slot : read ? beyond : std::vector<std::uint64_t>{}) {
            const std::uint64_t from = slotOffset(slot);
            const std::uint64_t to = from + slotLength(slot);
            // Bytes the ring may have reused, or a record overlapping one taken, are no record.
            if (from < taken || to - logLength > Capacity) continue;
            const size_t at = bytes.size();
            if (!readRing(from, to, bytes)) break;
            // A record taken in place of the log's first keeps no separator in front of it.
            if (at == 0 && logLength == 0 && bytes[0] == ',') bytes.erase(0, 1);
            taken = to;
        }
        if (read && !bytes.empty() &&
            ::pwrite(logDescriptor, bytes.data(), bytes.size(), static_cast<off_t>(logLength)) ==
                static_cast<ssize_t>(bytes.size()))
            length = logLength + bytes.size();
    }
    ::close(fd);
    return length;
}

PendingRecordRing::OpenRings& PendingRecordRing::openRings() {
    static auto* open = new OpenRings;
    static auto* finishAtExit = new base::ExitStep(base::ExitStage::Storage, finishEveryRing);
    (void)finishAtExit;
    return *open;
}

void PendingRecordRing::stopWriter() {
    stopping_.store(true, std::memory_order_seq_cst);
    if (writerWaits_.exchange(Busy, std::memory_order_seq_cst) != Busy) recordLogFutexWake(writerWaits_);
    if (writer_.joinable()) writer_.join();
    writerGone_.store(true, std::memory_order_release);
}

void PendingRecordRing::copyIn(std::uint64_t offset, std::string_view bytes) {
    // An empty piece (the first record's separator) may have no buffer at all, which memcpy
    // must not be given even for no bytes.
    if (bytes.empty()) return;
    const std::uint64_t at = offset % Capacity;
    const std::uint64_t piece = std::min<std::uint64_t>(bytes.size(), Capacity - at);
    std::memcpy(mapping_ + HeaderSize + at, bytes.data(), piece);
    if (piece < bytes.size()) std::memcpy(mapping_ + HeaderSize, bytes.data() + piece, bytes.size() - piece);
}

bool PendingRecordRing::prepare() {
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

bool PendingRecordRing::writeOut(std::uint64_t from, std::uint64_t to) {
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

void PendingRecordRing::run() {
    // Batch work: woken by the thread that logs, the writer waits for a free processor or that
    // thread's turn to end, instead of taking its processor at once.
    sched_param batch{};
    (void)::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &batch);
    if (!prepare()) {
        state_.store(State::Failed, std::memory_order_release);
        return;
    }
    state_.store(State::Ready, std::memory_order_release);
    for (;;) {
        // Going away: what is left is either drained already or belongs to a deleted log.
        if (stopping_.load(std::memory_order_acquire) || failed()) return;
        if (!hasWork()) {
            waitForWake(Idle, 0);
            continue;
        }
        if (!writePending()) return;
        // Records gather for a moment, so that the log grows in large writes, unless the ring
        // fills or the ring is going away.
        waitForWake(Gathering, 1000 * 1000);
    }
}

bool PendingRecordRing::hasWork() {
    std::lock_guard lock(mutex_);
    return slicesWaiting_ || (begun_ && endAfterAsking() != written());
}

void PendingRecordRing::waitForWake(std::uint32_t how, long timeout) {
    writerWaits_.store(how, std::memory_order_seq_cst);
    // Looked at once more after asking: what came before is seen here, what comes after wakes it.
    const bool woken = stopping_.load(std::memory_order_seq_cst) ||
                       (how == Idle ? hasWork() : endAfterAsking() - written() > Capacity / 4);
    if (!woken) recordLogFutexWait(writerWaits_, how, timeout);
    writerWaits_.store(Busy, std::memory_order_relaxed);
}

bool PendingRecordRing::helpWriteOut() {
    std::unique_lock writing(writeMutex_, std::try_to_lock);
    if (!writing.owns_lock()) {
        // Another thread writes the ring out; a moment later there is room.
        ::sched_yield();
        return !failed();
    }
    return writeHeld();
}

bool PendingRecordRing::writePending() {
    std::lock_guard writing(writeMutex_);
    return writeHeld();
}

bool PendingRecordRing::writeHeld() {
    const std::uint64_t from = written();
    std::vector<std::uint64_t> slices;
    bool saveSlices = false;
    std::uint64_t slicesTaken = 0;
    std::uint64_t to = from;
    {
        std::lock_guard lock(mutex_);
        if (failed()) return false;
        if (begun_) to = end();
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

}  // namespace recordlog
