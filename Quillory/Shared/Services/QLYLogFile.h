#pragma once
// The older edition's session log ("_qlyLogsFile.txt", at most 819,200 bytes per packet): the
// shared record log, whose torn tail is cut when it is opened again.

#include "Platform/Components/RecordLog/RecordLogFile.h"

namespace qly {

class QLYLogFile : public recordlog::RecordLogFile {
public:
    static constexpr std::uint64_t MaxLogSize = 819200;
    using recordlog::RecordLogFile::RecordLogFile;
};

}  // namespace qly
