#include "Platform/Components/RecordLog/RecordLogFile.h"

#include "Platform/Components/RecordLog/PendingRecordRing.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyedArchiver.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

// The append word: open to appends (1 bit), appends under way (6), the log's length (33), the next
// ticket modulo the ring's slot count (11), record bytes since the last slice (13).
constexpr std::uint64_t AppendsOpen = std::uint64_t{1} << 63;
constexpr int UnderWayShift = 57;
constexpr std::uint64_t OneUnderWay = std::uint64_t{1} << UnderWayShift;
constexpr std::uint64_t MostUnderWay = 63;
constexpr int LengthShift = 24;
constexpr std::uint64_t LongestLog = (std::uint64_t{1} << 33) - 1;
constexpr int TicketShift = 13;
constexpr std::uint64_t TicketMask = 2047;
constexpr std::uint64_t SliceMask = 8191;
static_assert(TicketMask + 1 == PendingRecordRing::SlotCount);
static_assert(RecordLogFile::SliceSize <= SliceMask);

std::uint64_t wordUnderWay(std::uint64_t word) { return (word >> UnderWayShift) & MostUnderWay; }
std::uint64_t wordLength(std::uint64_t word) { return (word >> LengthShift) & LongestLog; }
std::uint64_t wordTicket(std::uint64_t word) { return (word >> TicketShift) & TicketMask; }
std::uint64_t wordSlice(std::uint64_t word) { return word & SliceMask; }
std::uint64_t makeWord(std::uint64_t underWay, std::uint64_t length, std::uint64_t ticket, std::uint64_t slice) {
    return AppendsOpen | underWay << UnderWayShift | length << LengthShift | (ticket & TicketMask) << TicketShift |
           slice;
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

// The log to one thread: the word closed, appends under way done; opened again at the end.
class RecordLogFile::Alone {
public:
    explicit Alone(const RecordLogFile& log) : log_(const_cast<RecordLogFile&>(log)), lock_(log.alone_) {
        log_.closeAppends();
    }
    ~Alone() { log_.openAppends(); }

private:
    RecordLogFile& log_;
    std::lock_guard<std::mutex> lock_;
};

void RecordLogFile::closeAppends() {
    std::uint64_t word = appendWord_.load(std::memory_order_acquire);
    while ((word & AppendsOpen) && !appendWord_.compare_exchange_weak(word, word & ~AppendsOpen))
        ;
    if (!(word & AppendsOpen)) return;
    for (unsigned spins = 0; wordUnderWay(appendWord_.load(std::memory_order_acquire)) != 0;)
        if (++spins >= 64) ::sched_yield();
    position_ = wordLength(word);
    ticket_ = wordTicket(word);
    currentSliceSize_ = wordSlice(word);
}

void RecordLogFile::openAppends() {
    if (!fileHandle_ || !ring_ || !ringBegun_ || ring_->failed() || ring_->writerGone() || position_ > LongestLog)
        return;
    appendRing_.store(ring_.get(), std::memory_order_relaxed);
    appendWord_.store(makeWord(0, position_, ticket_, currentSliceSize_), std::memory_order_release);
}

void RecordLogFile::retireRing() {
    if (!ring_) return;
    ring_->retire();
    retiredRings_.push_back(std::move(ring_));
}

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
    if (appendBesideOthers(record)) return;
    Alone alone(*this);
    appendAlone(record);
}

bool RecordLogFile::appendBesideOthers(std::string_view record) {
    std::uint64_t word = appendWord_.load(std::memory_order_acquire);
    PendingRecordRing* ring = nullptr;
    bool slice = false;
    for (;;) {
        if (!(word & AppendsOpen) || wordUnderWay(word) == MostUnderWay) return false;
        ring = appendRing_.load(std::memory_order_relaxed);
        const std::uint64_t offset = wordLength(word);
        const std::uint64_t count = (offset != 0 ? separator_.size() : 0) + record.size();
        if (count == 0 || count > PendingRecordRing::LargestPut || offset + count > LongestLog || ring->writerGone())
            return false;
        // A full ring is written out from here, beside the others' appends, rather than waited for;
        // a full slot table waits for the records being put.
        const bool room = ring->hasRoomFor(offset, count);
        if (!room || !ring->hasSlotFor(wordTicket(word))) {
            if (!room && !ring->helpWriteOut()) return false;
            if (room) ::sched_yield();
            word = appendWord_.load(std::memory_order_acquire);
            continue;
        }
        std::uint64_t sliceSize = wordSlice(word) + record.size();
        slice = sliceSize > SliceSize;
        if (slice) sliceSize = 0;
        if (appendWord_.compare_exchange_weak(
                word, makeWord(wordUnderWay(word) + 1, offset + count, wordTicket(word) + 1, sliceSize),
                std::memory_order_acquire, std::memory_order_acquire))
            break;
    }
    const std::uint64_t offset = wordLength(word);
    const std::string_view separator = offset != 0 ? std::string_view(separator_) : std::string_view();
    ring->put(offset, wordTicket(word), separator, record);
    if (slice) {
        std::lock_guard lock(slicesMutex_);
        addSliceOnPosition(offset + separator.size());
    }
    appendWord_.fetch_sub(OneUnderWay, std::memory_order_release);
    return true;
}

void RecordLogFile::appendAlone(std::string_view record) {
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
        ring_->begin(position_, ticket_);
        ringBegun_ = true;
    }
    // Also after its writer failed: the record then waits in the ring with the ones before it. A
    // full ring is written out here rather than waited for.
    const std::uint64_t count = separator.size() + record.size();
    if (!ring_->writerGone() && count <= PendingRecordRing::LargestPut &&
        (ring_->hasRoomFor(position_, count) || (ring_->drain() && ring_->hasRoomFor(position_, count)))) {
        ring_->put(position_, ticket_++, separator, record);
        position_ += count;
        return true;
    }
    // Too large for the ring, or no room left in it: the log takes what the ring holds first. A
    // ring that keeps its records (the log cannot take them) keeps the record out too.
    if (!drainRing()) return false;
    // The ring is given up: written directly from now on.
    if (!ring_) return false;
    fileHandle_->seekToFileOffset(position_);
    writeRecord(separator, record);
    ring_->begin(position_, ticket_);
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
    retireRing();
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
    // Threads appending at once may come in another order than their records'.
    auto at = slices_.end();
    while (at != slices_.begin() && *(at - 1) > offset) --at;
    slices_.insert(at, offset);
    std::uint64_t keep = maxLogSize_ / SliceSize;
    if (slices_.size() > 2 * keep) slices_.erase(slices_.begin(), slices_.begin() + static_cast<std::ptrdiff_t>(keep));
    saveSlices();
}

std::uint64_t RecordLogFile::size() const {
    const std::uint64_t word = appendWord_.load(std::memory_order_acquire);
    if (word & AppendsOpen) return wordLength(word);
    Alone alone(*this);
    return fileHandle_ ? position_ : 0;
}

bool RecordLogFile::trimAndSaveAtPath(const std::string& path) {
    Alone alone(*this);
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

void RecordLogFile::close() {
    Alone alone(*this);
    shut(false);
}

bool RecordLogFile::startOver() {
    Alone alone(*this);
    if (!fileHandle_ || !drainRing()) return false;
    // The ring stays, its pages readied, for the records of the emptied log; it is emptied
    // first: beside an emptied log it would hand the next open records that are gone.
    if (ring_ && ringBegun_)
        ring_->begin(0, ticket_);
    else {
        retireRing();
        ringBegun_ = false;
    }
    if (!fileHandle_->truncateFileAtOffset(0)) {
        if (ringBegun_) ring_->begin(position_, ticket_);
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
        retireRing();
        saveSlices();
    } else {
        // The log is deleted next: what its ring holds goes with it.
        retireRing();
    }
    slices_.clear();
    fileHandle_->closeFile();
    fileHandle_.reset();
    slicesHandle_.reset();
}

void RecordLogFile::remove(const std::shared_ptr<RecordLogFile>& logFile) {
    if (!logFile) return;
    {
        Alone alone(*logFile);
        logFile->shut(true);
    }
    for (const auto& path : {logFile->filePath(), logFile->slicesPath(), logFile->pendingPath()}) {
        // Files but for what someone else put there.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) base::FileManager::defaultManager()->removeItemAtPath(path);
    }
}

}  // namespace recordlog
