#include "Platform/UIKit/TableView.h"

namespace ui {

namespace {
const gfx::Color kDefaultSeparatorColor = gfx::Color::rgb(0xC8C7CC);
}  // namespace

TableView::TableView(const gfx::Rect& frame) : View(frame), separatorColor_(kDefaultSeparatorColor) {
    setBackgroundColor(gfx::Color::whiteColor());
}

std::shared_ptr<TableView> TableView::make(const gfx::Rect& frame) { return std::make_shared<TableView>(frame); }

void TableView::setSeparatorColor(std::optional<gfx::Color> color) {
    separatorColor_ = color.value_or(kDefaultSeparatorColor);
}

}  // namespace ui
