#pragma once
// A row's place in a table: its section and its row within the section. Ordered by section, then
// row; printable through description() (so "%@" shows it).

#include <compare>
#include <ostream>
#include <string>

namespace ui {

struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath forRow(long row, long section) { return IndexPath{section, row}; }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;

    std::string description() const { return "section " + std::to_string(section) + ", row " + std::to_string(row); }
};

inline std::ostream& operator<<(std::ostream& out, const IndexPath& path) { return out << path.description(); }

}  // namespace ui
