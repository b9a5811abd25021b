#pragma once
// A session log of both SDK editions: compact JSON records separated by commas, and on request a
// trimmed copy that is a complete JSON array of at most about `maxLogSize` newest bytes of records.
//
// To find a record boundary near the cap without reading the log, the log remembers "slices":
// offsets at which records begin, one about every 4 KB of records, kept in a keyed archive beside
// the log ("<log path>_slices"). Records may be appended from any thread, beside the owner's
// other calls.
//
// From its first 16 KB on, records are first stored in a "pending" ring beside the log
// ("<log path>_pending"), a shared mapping of a small file whose pages are readied once, and a
// writer thread moves them into the log in large writes. An append then makes no system call, and
// a killed process still loses nothing whose append returned: the ring's pages are its file's
// page cache, and the next open copies what the log lacks from it. Records too large for the
// ring, and those of a younger log or of one whose ring cannot be made, are written directly.
// Once the ring has taken over, threads appending at once take their places in the log from one
// atomic word (the log's length, its slice count and a ticket) and put their records into the
// ring side by side; the rest (a young log, a record too large, a full ring, a copy) is done by
// one thread at a time, with the word closed. When the writer fails (a full disk), the records
// stay in the ring, later ones join them while it has room, and the log takes them all once a
// write succeeds; a log closed before then leaves the ring's file for its next open.

#include "Platform/Foundation/FileHandle.h"
#include "Platform/Foundation/Object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace recordlog {

class PendingRecordRing;

class RecordLogFile : public base::Object {
public:
    static constexpr std::uint64_t SliceSize = 4096;
    // Records may hold what testers typed: no other local user reads them.
    static constexpr unsigned PrivateFileMode = 0600;

    // initWithFilePath:andMaxSize: — creates the file when missing and continues an existing log
    // after its last whole record.
    RecordLogFile(std::string filePath, std::uint64_t maxSize);
    ~RecordLogFile() override;

    const std::string& filePath() const { return filePath_; }
    std::uint64_t maxLogSize() const { return maxLogSize_; }
    const std::vector<std::uint64_t>& slices() const { return slices_; }
    // The slices file: the log's path with "_slices" appended.
    std::string slicesPath() const { return filePath_ + "_slices"; }
    // The ring of records not yet in the log: the log's path with "_pending" appended.
    std::string pendingPath() const { return filePath_ + "_pending"; }

    // Appends one record (its compact JSON bytes); from any thread. Records of one thread keep
    // their order.
    void appendData(std::string_view record);
    // Whether appends now go through the pending ring (its writer readies it after the log's
    // first 16 KB).
    bool storesThroughRing() const { return ringBegun_; }
    // The log's length; 0 once closed.
    std::uint64_t size() const;
    // Writes "[" + the log from a record boundary + "]" to `path`, replacing what is there.
    // False when the copy could not be written whole (then nothing is at `path`), as when the log
    // cannot take the records its ring holds.
    bool trimAndSaveAtPath(const std::string& path);
    // Saves the slices and closes the file; afterwards everything does nothing.
    void close();
    // Empties the log in place, as a new log at the same path would be (no records, no slices):
    // a file made anew for every copy costs the file system more than the copy. False, with the
    // log as it was, when it cannot be emptied.
    bool startOver();
    // Closes the log, then deletes it and its slices file.
    static void remove(const std::shared_ptr<RecordLogFile>& logFile);

    void saveSlices();
    void readSlices();
    // Counts a record's bytes; answers true when the record starts a new slice.
    bool addSliceSize(std::uint64_t byteCount);
    void addSliceOnPosition(std::uint64_t offset);

private:
    class Alone;

    // The lock-free append through the ring; false when the record needs the log to itself.
    bool appendBesideOthers(std::string_view record);
    void appendAlone(std::string_view record);
    // Closes the word to appends and waits for those under way; the log's length and slice count
    // are then the members'.
    void closeAppends();
    void openAppends();
    void retireRing();

    // Cuts a record left half-written by a killed process, so that appends go on after the last
    // whole record; answers the log's length.
    std::uint64_t repairTail(std::uint64_t length);
    // Whether a record begins at the offset (just behind a separator).
    bool startsRecord(std::uint64_t offset);
    // Stores separator and record in the ring; false when they go directly into the log, or
    // nowhere while the ring keeps records the log could not take and has no room left.
    bool storeInRing(std::string_view separator, std::string_view record);
    // Waits until every record of the ring is in the log, writing them from here once more after
    // its writer failed (then the ring is given up); false while the log cannot take them (a full
    // disk), which leaves them in the ring.
    bool drainRing();
    // Ends the ring once the log holds every record it took, or when it took none: appends are
    // writes from then on.
    void abandonRing();
    void writeRecord(std::string_view separator, std::string_view record);
    // Writes the slice list to the slices file; from the ring's writer while the ring is in use.
    void writeSlices(const std::vector<std::uint64_t>& offsets);
    // Closes the file; one going away keeps neither its slices nor its length.
    void shut(bool goingAway);

    std::string filePath_;
    std::uint64_t maxLogSize_;
    std::shared_ptr<base::FileHandle> fileHandle_;
    std::shared_ptr<base::FileHandle> slicesHandle_;
    std::uint64_t slicesFileSize_ = 0;
    std::string separator_ = ",";
    std::vector<std::uint64_t> slices_;
    std::uint64_t currentSliceSize_ = 0;
    // The file's length, kept so that appends need no seek or stat.
    std::uint64_t position_ = 0;
    std::string writeBuffer_;
    std::unique_ptr<PendingRecordRing> ring_;
    // Rings given up stay until the log goes: a thread that read the word before it closed may
    // still ask one for room.
    std::vector<std::unique_ptr<PendingRecordRing>> retiredRings_;
    // While open: the ring appends go to, and the word they take their places from.
    std::atomic<PendingRecordRing*> appendRing_{nullptr};
    std::atomic<std::uint64_t> appendWord_{0};
    // The next record's ticket while the word is closed.
    std::uint64_t ticket_ = 0;
    // Held by the one thread that has the log to itself.
    mutable std::mutex alone_;
    // Held by appending threads while they record a slice.
    std::mutex slicesMutex_;
    // Whether the ring took over from the log's writes; appending threads may ask.
    std::atomic<bool> ringBegun_{false};
    bool writesOnly_ = false;
    static constexpr std::uint64_t FirstRingPosition = 16 * 1024;
};

}  // namespace recordlog
