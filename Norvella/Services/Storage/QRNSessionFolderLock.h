#pragma once
// The mark of a session folder in use: an exclusive lock (flock) on the folder itself. The live
// session holds the lock on its folder for its whole life, and an earlier run's session holds it
// while it is examined and sent, so a second process on the same app home (or a second look in
// this one) leaves the folder alone instead of taking it for an earlier run's. The system frees
// the lock of a process that ended, however it ended: a killed run's folder is free again.

#include <memory>
#include <string>

namespace qrn {

class QRNSessionFolderLock {
public:
    ~QRNSessionFolderLock();
    QRNSessionFolderLock(const QRNSessionFolderLock&) = delete;
    QRNSessionFolderLock& operator=(const QRNSessionFolderLock&) = delete;

    // Takes the lock of an existing folder without waiting; none when someone else holds it or the
    // folder cannot be opened.
    static std::unique_ptr<QRNSessionFolderLock> tryLock(const std::string& folder);
    // Makes the folder with `mode`, its lock already held: it is made under a hidden name beside
    // its own (which no one takes for a session), locked, then renamed into place, so no other
    // process ever finds it unlocked. None when something of that name exists or nothing can be
    // made (then nothing is left behind).
    static std::unique_ptr<QRNSessionFolderLock> createLocked(const std::string& folder, unsigned mode);
    // Whether someone else (a live session of this process or of another) holds the folder's lock;
    // false for a folder that cannot be opened.
    static bool isHeldElsewhere(const std::string& folder);

private:
    explicit QRNSessionFolderLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace qrn
