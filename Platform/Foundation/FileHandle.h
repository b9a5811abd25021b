#pragma once
// An open file: read, write or update at an offset. The file closes when the handle is released
// or with closeFile(); every call on a closed handle does nothing and answers false, 0 or empty.
// One handle is used by one thread at a time.

#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace base {

class FileHandle : public Object {
public:
    // Each answers nullptr when the file does not exist or cannot be opened; none of them creates
    // or truncates the file. A new handle is at offset 0.
    static std::shared_ptr<FileHandle> fileHandleForReadingAtPath(const std::string& path);
    static std::shared_ptr<FileHandle> fileHandleForWritingAtPath(const std::string& path);
    static std::shared_ptr<FileHandle> fileHandleForUpdatingAtPath(const std::string& path);

    explicit FileHandle(int fileDescriptor);  // takes ownership
    ~FileHandle() override;

    bool isOpen() const { return fd_ >= 0; }
    int fileDescriptor() const { return fd_; }

    std::uint64_t offsetInFile() const;
    bool seekToFileOffset(std::uint64_t offset);
    // Answers the new offset, the file's length.
    std::uint64_t seekToEndOfFile();

    // Up to `length` bytes from the offset; fewer only at the end of the file, empty there.
    std::string readDataOfLength(std::size_t length);
    std::string readDataToEndOfFile();

    // Writes at the offset, which moves past the bytes.
    bool writeData(std::string_view bytes);
    // Writes at the end of the file.
    bool appendData(std::string_view bytes);
    // Cuts (or extends) the file to `offset` bytes and moves there.
    bool truncateFileAtOffset(std::uint64_t offset);
    bool synchronizeFile();
    void closeFile();

private:
    int fd_ = -1;
};

}  // namespace base
