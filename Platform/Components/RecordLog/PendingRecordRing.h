#pragma once
// The records of a log that are not in its file yet, in a shared mapping of a small file beside
// it, and the thread that writes them into the log.
//
// Offsets are the log's: the record bytes at log offset x sit at x % Capacity of the ring. Records
// are put from any thread at places handed out in order (a ticket each); a record's slot in the
// header's table says where it lies once its bytes are whole, and the header's `end` passes over
// every record before which all are whole. So what a killed process leaves is whole records up to
// `end`, then those whole ones its slots name; the log holds at least everything before
// `end - Capacity`, because a ring byte is reused only once the log holds it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace recordlog {

class PendingRecordRing {
public:
    static constexpr std::uint64_t Capacity = 256 * 1024;
    // The header's page, then the slot table's.
    static constexpr std::uint64_t HeaderSize = 4096 + 2048 * 8;
    static constexpr std::uint64_t SlotTableOffset = 4096;
    static constexpr std::uint64_t SlotCount = 2048;
    static constexpr std::uint64_t Magic = 0x32474e4952474f4cull;  // "LOGRING2", little-endian
    // The layout before the slot table: the header's page, then the ring; `end` a plain offset.
    static constexpr std::uint64_t PreviousMagic = 0x31474e4952474f4cull;  // "LOGRING1"
    static constexpr std::uint64_t PreviousHeaderSize = 4096;
    // The largest record (with its separator) the ring takes.
    static constexpr std::uint64_t LargestPut = Capacity / 4;

    struct Header {
        std::uint64_t magic;
        // Which log the ring belongs to: a log deleted and made again is another file.
        std::uint64_t logDevice;
        std::uint64_t logInode;
        // The offset up to which every record is whole, with the ticket of the next (bits 40-50).
        std::atomic<std::uint64_t> end;
    };

    using SliceSaver = std::function<void(const std::vector<std::uint64_t>&)>;

    // `saveSlices` writes a slice list; the writer calls it for the lists handed to saveSlicesLater.
    PendingRecordRing(std::string path, int logDescriptor, SliceSaver saveSlices);
    ~PendingRecordRing();

    // At process exit: the writer ends and the log takes what the ring holds; later records
    // are written directly.
    static void finishEveryRing();

    // Whether the ring's pages are readied; from then on records may be stored.
    bool ready() const { return state_.load(std::memory_order_acquire) == State::Ready; }
    bool failed() const { return state_.load(std::memory_order_acquire) == State::Failed; }
    // The log's length as far as the writer took it.
    std::uint64_t written() const { return written_.load(std::memory_order_acquire); }

    // Starts the ring at the log's length, after ready(); again after a direct write, or at 0
    // for the log emptied in place once the ring is drained. `ticket` is the next record's.
    void begin(std::uint64_t logEnd, std::uint64_t ticket);

    // The offset up to which every record put is whole, and the ticket of the record there.
    std::uint64_t end() const;
    std::uint64_t ticketAtEnd() const;
    // Whether a record with this ticket may be handed out: the slot table holds the records
    // between `end` and the newest.
    bool hasSlotFor(std::uint64_t ticket) const { return (ticket - ticketAtEnd()) % SlotCount < SlotCount - 1; }

    // Whether a record of `count` bytes at log offset `offset` fits beside what the log lacks.
    bool hasRoomFor(std::uint64_t offset, std::uint64_t count) const {
        return count <= LargestPut && offset + count - written() <= Capacity;
    }
    // Whether the writer waits for the next record or slice list, having written every one before.
    bool writerIdle() const { return writerWaits_.load(std::memory_order_acquire) == Idle; }
    // Whether the writer has ended (at exit): records then go directly into the log.
    bool writerGone() const { return writerGone_.load(std::memory_order_acquire); }

    // Puts separator and record, the `ticket`th record since begin(), at `offset`, which the caller
    // was handed with the ticket and checked hasRoomFor(); from any thread.
    void put(std::uint64_t offset, std::uint64_t ticket, std::string_view separator, std::string_view record);

    // Has the writer save the list after the records stored so far; a newer list replaces one
    // not saved yet.
    void saveSlicesLater(const std::vector<std::uint64_t>& offsets);

    // Returns once the log holds every stored record and the newest slice list is saved; false
    // when a write failed.
    bool drain() { return writePending(); }
    // For a thread that finds the ring full: writes what the ring holds unless another thread is
    // at it; false when the writer failed.
    bool helpWriteOut();

    // After the writer failed (a full disk): writes what the log lacks once more, from the
    // caller's thread; true once the log holds every stored record. Until then the ring still
    // takes records while it has room, and its file keeps them.
    bool salvage();

    // Ends the writer and lets the ring's file go, as the ring going would; the object and its
    // mapping stay for threads that may still ask it for room.
    void retire();

    // Leaves the ring's file when the ring goes: it holds records the log lacks, which the next
    // open copies in.
    void keepFileForNextOpen() { keepFile_ = true; }

    // Copies what the log lacks of the records a ring at `path` holds, and answers the log's new
    // length; a ring in the previous layout too. A ring of another log, or one that does not reach
    // back to the log's end, adds nothing.
    static std::uint64_t replay(const std::string& path, int logDescriptor, std::uint64_t logLength);

private:
    enum class State { Preparing, Ready, Failed };

    struct OpenRings {
        std::mutex mutex;
        std::set<PendingRecordRing*> rings;
    };
    static OpenRings& openRings();

    void stopWriter();

    Header* header() const { return reinterpret_cast<Header*>(mapping_); }
    std::atomic<std::uint64_t>& slot(std::uint64_t ticket) const {
        // Consecutive tickets in different cache lines: threads putting side by side do not take
        // each other's line.
        constexpr std::uint64_t perLine = 64 / sizeof(std::uint64_t);
        const std::uint64_t index = ticket % SlotCount;
        return reinterpret_cast<std::atomic<std::uint64_t>*>(
            mapping_ + SlotTableOffset)[index % (SlotCount / perLine) * perLine + index / (SlotCount / perLine)];
    }
    // Moves `end` over the record at `offset` and every whole one behind it, unless `end` has not
    // reached it yet (then the thread that moves `end` there takes it along).
    void commit(std::uint64_t offset, std::uint64_t count, std::uint64_t ticket);

    void copyIn(std::uint64_t offset, std::string_view bytes);

    // Makes the ring's file and readies every page of its mapping: a first store into a page
    // costs far more than a record, so the caller's thread never makes one.
    bool prepare();

    // Writes [from, to) of the log from the ring; on a short write the log is cut back to `from`.
    bool writeOut(std::uint64_t from, std::uint64_t to);

    void run();
    // Whether the writer has records or a slice list to write.
    bool hasWork();
    // The writer waits, as `how` (Idle or Gathering), until a putter or stopWriter wakes it, or
    // for `timeout` nanoseconds when that is not 0.
    void waitForWake(std::uint32_t how, long timeout);
    // Wakes the writer if it waits for what the ring now holds.
    void wakeWriter();
    // `end` as the writer reads it after setting how it waits: ordered with the putters' look at
    // that word after they move `end`.
    std::uint64_t endAfterAsking() const;

    // Writes what the ring holds beyond the log's end, then the slice list waiting to be saved;
    // false when a write failed. The writer calls it, and so does the caller's thread that cannot
    // wait for a writer the system has not scheduled yet (a full ring, a drain).
    bool writePending();
    // The same, with writeMutex_ held.
    bool writeHeld();

    const std::string path_;
    const int logDescriptor_;
    char* mapping_ = nullptr;
    std::thread writer_;
    // Set once the writer has ended (at exit): records then go directly.
    std::atomic<bool> writerGone_{false};
    bool keepFile_ = false;
    bool retired_ = false;
    std::atomic<State> state_{State::Preparing};
    std::atomic<std::uint64_t> written_{0};

    const SliceSaver saveSlices_;
    // Held while the ring is written out, by whichever thread writes.
    std::mutex writeMutex_;
    std::mutex mutex_;
    bool begun_ = false;
    std::atomic<bool> stopping_{false};
    std::vector<std::uint64_t> slicesToSave_;
    bool slicesWaiting_ = false;
    std::uint64_t slicesAsked_ = 0;
    // How the writer waits, and the word it waits on: not (Busy), for any record or slice list
    // (Idle), or for the ring to fill a quarter (Gathering). A putter that wakes it sets it Busy,
    // so a writer not scheduled yet is woken once.
    static constexpr std::uint32_t Busy = 0, Idle = 1, Gathering = 2;
    alignas(64) std::atomic<std::uint32_t> writerWaits_{Busy};
};

}  // namespace recordlog
