#pragma once
// A session log of both SDK editions: compact JSON records separated by commas, and on request a
// trimmed copy that is a complete JSON array of at most about `maxLogSize` newest bytes of records.
//
// To find a record boundary near the cap without reading the log, the log remembers "slices":
// offsets at which records begin, one about every 4 KB of records, kept in a keyed archive beside
// the log ("<log path>_slices"). Used on the main thread only; no locks.
//
// From its first 16 KB on, records are stored through a shared mapping of the file's end, grown in
// chunks, so an append makes no system call: the pages are the file's own page cache and outlive
// a killed process as written bytes do. While the log is open the file therefore ends in zeros
// after the last record; closing cuts them, and so does reopening after a killed process, with a
// record it left torn. A younger log, and one that cannot be mapped or grown, is written.

#include "Platform/Foundation/FileHandle.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace recordlog {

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

    // Appends one record (its compact JSON bytes).
    void appendData(std::string_view record);
    // The log's length; 0 once closed.
    std::uint64_t size() const;
    // Writes "[" + the log from a record boundary + "]" to `path`, replacing what is there.
    // False when the copy could not be written whole (then nothing is at `path`).
    bool trimAndSaveAtPath(const std::string& path);
    // Saves the slices and closes the file; afterwards everything does nothing.
    void close();
    // Closes the log, then deletes it and its slices file.
    static void remove(const std::shared_ptr<RecordLogFile>& logFile);

    void saveSlices();
    void readSlices();
    // Counts a record's bytes; answers true when the record starts a new slice.
    bool addSliceSize(std::uint64_t byteCount);
    void addSliceOnPosition(std::uint64_t offset);

private:
    // Cuts a record left half-written by a killed process, so that appends go on after the last
    // whole record; answers the log's length.
    std::uint64_t repairTail(std::uint64_t length);
    // Whether a record begins at the offset (just behind a separator); moves the handle.
    bool startsRecord(std::uint64_t offset);
    // Stores separator and record through the mapping; false when it cannot be mapped.
    bool storeInWindow(std::string_view separator, std::string_view record);
    // Maps the file from the page of the log's end on, at least up to `end`, growing it as needed.
    bool moveWindow(std::uint64_t end);
    // Unmaps the window and cuts the file's unused tail; appends are writes from then on when
    // `forGood`.
    void releaseWindow(bool forGood);
    void writeRecord(std::string_view separator, std::string_view record);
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
    // The mapped part of the file [windowStart_, allocated_), or none.
    char* window_ = nullptr;
    std::uint64_t windowStart_ = 0;
    // The file's length with its unused tail: where the last chunk ends.
    std::uint64_t allocated_ = 0;
    std::uint64_t chunkSize_ = FirstChunkSize;
    bool writesOnly_ = false;
    static constexpr std::uint64_t FirstChunkSize = 16 * 1024;
    static constexpr std::uint64_t ChunkSize = 256 * 1024;
};

}  // namespace recordlog
