/*
 * Loads a font file into memory and overwrites names in its bytes, pair by pair in the given
 * order, so a later pair also sees what an earlier one wrote.
 */
#include "tests/support/RenamedFont.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::string renamedFont(const std::string& path, const std::vector<std::pair<std::string, std::string>>& names) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto wide = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            out.push_back('\0');
            out.push_back(c);
        }
        return out;
    };
    auto replace = [&data](const std::string& from, const std::string& to) {
        // The search resumes after the inserted text, so a `to` that contains its `from` is not
        // replaced again.
        for (std::size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size()))
            data.replace(at, from.size(), to);
    };
    for (const auto& [from, to] : names) {
        replace(wide(from), wide(to));
        replace(from, to);
    }
    return data;
}

}  // namespace testsupport
