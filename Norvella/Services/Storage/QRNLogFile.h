#pragma once
// A session's log: the shared record log (compact JSON records separated by commas, a trimmed
// copy as a complete JSON array, a torn tail cut on reopen) under the SDK's name.

#include "Platform/Components/RecordLog/RecordLogFile.h"

namespace qrn {

class QRNLogFile : public recordlog::RecordLogFile {
public:
    using recordlog::RecordLogFile::RecordLogFile;
};

}  // namespace qrn
