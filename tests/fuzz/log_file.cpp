// A session log reopened after a killed process: any log and slices file (the input's two parts,
// split at a "----" line) are repaired so that appends go on after the last whole record, and
// the trimmed copy is written whole.
#include "Norvella/Services/Storage/QRNLogFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [log, slices] = fuzzing::splitAtMarker(fuzzing::text(data, size));
    const std::string path = fuzzing::home().pathFor("session.log");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << log;
    std::ofstream(path + "_slices", std::ios::binary | std::ios::trunc) << slices;
    auto file = std::make_shared<qrn::QRNLogFile>(path, 64 * 1024);
    std::uint64_t before = file->size();
    if (before > log.size()) std::abort();
    const std::string record = R"({"type":"log","message":"after"})";
    file->appendData(record);
    if (file->size() < before + record.size()) std::abort();
    const std::string trimmed = fuzzing::home().pathFor("trimmed.json");
    if (file->trimAndSaveAtPath(trimmed)) {
        std::ifstream in(trimmed, std::ios::binary);
        std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (copy.empty() || copy.front() != '[' || copy.back() != ']') std::abort();
    }
    qrn::QRNLogFile::remove(file);
    std::filesystem::remove(trimmed);
    return 0;
}
