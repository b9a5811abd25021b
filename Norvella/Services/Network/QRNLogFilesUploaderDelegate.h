#pragma once
// What the uploader tells the session whose copies it pushes.

namespace qrn {

class QRNLogFilesUploader;

// Implemented by the sessions; called on the upload queue's thread.
class QRNLogFilesUploaderDelegate {
public:
    virtual ~QRNLogFilesUploaderDelegate() = default;
    // A push with files begins.
    virtual void logFilesUploaderWillBeginUploadingData(QRNLogFilesUploader& uploader) = 0;
    // Every packet and every screenshot upload of the push is done.
    virtual void logFilesUploaderDidFinishUploadingData(QRNLogFilesUploader& uploader) = 0;
    // The server refused the session key of a packet ("BAD_SESSION").
    virtual void logFilesUploaderFinishedWithBadSessionError(QRNLogFilesUploader& uploader) = 0;
    virtual void logFilesUploaderNoFilesAvailableForPush(QRNLogFilesUploader& uploader) = 0;
    // Every push asked for so far has ended, sent or not; pushUnderWay() is false already.
    virtual void logFilesUploaderBecameIdle(QRNLogFilesUploader& /*uploader*/) {}
};

}  // namespace qrn
