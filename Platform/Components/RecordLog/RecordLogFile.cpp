#include "Platform/Components/RecordLog/RecordLogFile.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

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
                if (escaped_) escaped_ = false;
                else if (c == '\\') escaped_ = true;
                else if (c == '"') inString_ = false;
                continue;
            }
            if (c == '"') inString_ = true;
            else if (c == '{' || c == '[') ++depth_;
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

RecordLogFile::RecordLogFile(std::string filePath, std::uint64_t maxSize)
    : filePath_(std::move(filePath)), maxLogSize_(maxSize) {
    slices_.reserve(512);
    auto fileManager = base::FileManager::defaultManager();
    if (!recordLogRegularFileAt(*fileManager, filePath_)) {
        // A new log is empty: nothing to flush or rename. Anything else in its place is replaced.
        int fd = ::open(filePath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
        if (fd >= 0) fileHandle_ = std::make_shared<base::FileHandle>(fd);
        else fileManager->writeAtomically(filePath_, {}, nullptr, PrivateFileMode);
    }
    if (!fileHandle_) fileHandle_ = base::FileHandle::fileHandleForUpdatingAtPath(filePath_);
    if (!fileHandle_) return;
    std::uint64_t length = fileHandle_->seekToEndOfFile();
    readSlices();
    position_ = repairTail(length);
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
        if (!head.empty() && head[0] == '\0') continue;  // the same, within the unused tail of a mapping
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
    allocated_ = end;

    slices_.erase(std::remove_if(slices_.begin(), slices_.end(), [end](std::uint64_t p) { return p >= end; }),
                  slices_.end());
    if (slices_.size() != initialSliceCount || end < length) saveSlices();
    return end;
}

bool RecordLogFile::startsRecord(std::uint64_t offset) {
    if (offset == 0) return true;
    fileHandle_->seekToFileOffset(offset - 1);
    return fileHandle_->readDataOfLength(2) == ",{";
}

void RecordLogFile::appendData(std::string_view record) {
    base::assertMainThread("RecordLogFile::appendData");
    if (!fileHandle_) return;
    std::string_view separator = position_ != 0 ? std::string_view(separator_) : std::string_view();
    if (addSliceSize(record.size())) addSliceOnPosition(position_ + separator.size());
    if (separator.size() + record.size() == 0) return;
    // A young log is written: most are cut and sent before they outgrow a first chunk, and
    // mapping one would cost more than the writes it saves.
    if (!writesOnly_ && (window_ || position_ >= FirstChunkSize) && storeInWindow(separator, record)) return;
    writeRecord(separator, record);
}

bool RecordLogFile::storeInWindow(std::string_view separator, std::string_view record) {
    const std::uint64_t end = position_ + separator.size() + record.size();
    if ((!window_ || end > allocated_) && !moveWindow(end)) return false;
    char* at = window_ + (position_ - windowStart_);
    // Everything but the first byte, then the first byte: until that is stored the record begins
    // with the unused tail's zero, where reopening cuts the log, so a kill never leaves half a
    // record that reads as a whole one.
    std::string_view rest = separator.empty() ? record.substr(1) : record;
    char* restAt = at + 1;
    if (!separator.empty()) {
        std::memcpy(restAt, separator.data() + 1, separator.size() - 1);
        restAt += separator.size() - 1;
    }
    std::memcpy(restAt, rest.data(), rest.size());
    std::atomic_signal_fence(std::memory_order_seq_cst);
    *static_cast<volatile char*>(at) = separator.empty() ? record.front() : separator.front();
    position_ = end;
    return true;
}

bool RecordLogFile::moveWindow(std::uint64_t end) {
    if (window_) {
        ::munmap(window_, allocated_ - windowStart_);
        window_ = nullptr;
    }
    const std::uint64_t start = position_ - position_ % recordLogPageSize();
    std::uint64_t length = std::max(chunkSize_, end - start);
    length += (recordLogPageSize() - length % recordLogPageSize()) % recordLogPageSize();
    const int fd = fileHandle_->fileDescriptor();
    // Blocks are reserved before they are mapped: a store into a hole of a full disk would kill
    // the process instead of failing.
    if (start + length > allocated_ &&
        ::fallocate(fd, 0, static_cast<off_t>(allocated_), static_cast<off_t>(start + length - allocated_)) != 0) {
        releaseWindow(true);
        return false;
    }
    allocated_ = std::max(allocated_, start + length);
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(start));
    if (mapped == MAP_FAILED) {
        releaseWindow(true);
        return false;
    }
#ifdef MADV_POPULATE_WRITE
    // Readies every page for writing in one call: a first store into each would fault instead.
    ::madvise(mapped, length, MADV_POPULATE_WRITE);
#endif
    window_ = static_cast<char*>(mapped);
    windowStart_ = start;
    chunkSize_ = std::min(ChunkSize, chunkSize_ * 2);
    return true;
}

void RecordLogFile::releaseWindow(bool forGood) {
    if (window_) ::munmap(window_, allocated_ - windowStart_);
    window_ = nullptr;
    if (allocated_ > position_) fileHandle_->truncateFileAtOffset(position_);
    allocated_ = position_;
    fileHandle_->seekToFileOffset(position_);
    if (forGood) writesOnly_ = true;
}

void RecordLogFile::writeRecord(std::string_view separator, std::string_view record) {
    std::uint64_t before = position_;
    // One write for separator and record, so a killed process leaves at most one torn record.
    writeBuffer_.clear();
    writeBuffer_ += separator;
    writeBuffer_ += record;
    if (fileHandle_->writeData(writeBuffer_)) {
        position_ += writeBuffer_.size();
        allocated_ = position_;
        return;
    }
    // A short write (a full disk) would leave half a record in the log: take it back out.
    fileHandle_->truncateFileAtOffset(before);
    position_ = fileHandle_->seekToEndOfFile();
    allocated_ = position_;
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

    auto fileManager = base::FileManager::defaultManager();
    // Written aside under a hidden name and renamed into place, so that neither a reader of the
    // folder nor a killed process ever sees half a copy.
    std::string aside = recordLogFolderOf(path) + "/." + recordLogNameOf(path) + ".partial";
    if (fileManager->fileExistsAtPath(path)) fileManager->removeItemAtPath(path);
    if (fileManager->fileExistsAtPath(aside)) fileManager->removeItemAtPath(aside);
    bool saved = false;
    // Not flushed to disk: the rename keeps a killed process from leaving half a copy, and the log
    // it is cut from was never flushed either.
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (fd >= 0) {
        base::FileHandle copy(fd);
        // Up to the last record only: beyond it lies the unused tail of the mapping.
        std::string bytes;
        bytes.reserve(length - start + 2);
        bytes += '[';
        fileHandle_->seekToFileOffset(start);
        while (bytes.size() - 1 < length - start) {
            std::string block = fileHandle_->readDataOfLength(
                std::min<std::uint64_t>(length - start - (bytes.size() - 1), CopyBlockSize));
            if (block.empty()) break;
            bytes += block;
        }
        bytes += ']';
        bool ok = bytes.size() == length - start + 2 && copy.writeData(bytes);
        copy.closeFile();
        saved = ok && fileManager->moveItemAtPath(aside, path);
        if (!saved) fileManager->removeItemAtPath(aside);
    }
    fileHandle_->seekToFileOffset(position_);
    return saved;
}

void RecordLogFile::saveSlices() {
    base::Value offsets = base::Value::array();
    for (std::uint64_t offset : slices_) offsets.push_back(offset);
    auto archive = base::KeyedArchiver::archivedDataWithRootValue(offsets);
    if (!archive) return;
    // Rewritten in place about every 4 KB of log: renaming a new file over it each time would
    // cost a file-system flush per slice. A list cut by a killed process reads as none, and the
    // next copy then starts at the log's first record, which is still whole JSON.
    if (!slicesHandle_) {
        auto fileManager = base::FileManager::defaultManager();
        if (!recordLogRegularFileAt(*fileManager, slicesPath()) &&
            !fileManager->writeAtomically(slicesPath(), {}, nullptr, PrivateFileMode))
            return;
        slicesHandle_ = base::FileHandle::fileHandleForUpdatingAtPath(slicesPath());
        if (!slicesHandle_) return;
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

void RecordLogFile::shut(bool goingAway) {
    if (!fileHandle_) return;
    if (!goingAway) {
        releaseWindow(false);
        saveSlices();
    } else if (window_) {
        ::munmap(window_, allocated_ - windowStart_);
        window_ = nullptr;
    }
    slices_.clear();
    fileHandle_->closeFile();
    fileHandle_.reset();
    slicesHandle_.reset();
}

void RecordLogFile::remove(const std::shared_ptr<RecordLogFile>& logFile) {
    if (!logFile) return;
    logFile->shut(true);
    auto fileManager = base::FileManager::defaultManager();
    fileManager->removeItemAtPath(logFile->filePath());
    fileManager->removeItemAtPath(logFile->slicesPath());
}

}  // namespace recordlog
