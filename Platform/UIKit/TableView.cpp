/*
 * Shows rows from a data source while keeping cells only for those in view. reloadData and the row
 * updates ask the source for counts and the delegate for heights, and store the positions in
 * sections_. Each layout pass then runs tile, which compares those positions with the visible
 * bounds, returns cells that left to a pool and asks the source for the missing ones. The visible_
 * map ties paths to cells, and selection, touches and swipes look cells up there. Paths held
 * elsewhere must therefore be shifted or dropped whenever rows move.
 */
#include "Platform/UIKit/TableView.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/RefreshControl.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewController.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
const gfx::Color DefaultSeparatorColor = gfx::Color::rgb(0xC8C7CC);
const gfx::Color PlainHeaderColor = gfx::Color::rgb(0xF7F7F7);
const gfx::Color GroupedBackground = gfx::Color::rgb(0xEFEFF4);
const gfx::Color GroupedHeaderText = gfx::Color::rgb(0x6D6D72);
constexpr double PlainHeaderHeight = 22;
constexpr double GroupedHeaderHeight = 38;
constexpr double GroupedSpacing = 18;
constexpr double RowAnimationDuration = 0.3;
}  // namespace

// With a delegate set, computeGeometry asks it for each height, so this default is what keeps
// setRowHeight working for delegates that don't override it.
double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

TableViewCellEditingStyle TableViewDelegate::editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return TableViewCellEditingStyle::Delete;
}

TableView::TableView(Private, const gfx::Rect& frame, TableViewStyle style)
    : ScrollView(ScrollView::Private{}, frame), style_(style), separatorColor_(DefaultSeparatorColor) {
    setBackgroundColor(style == TableViewStyle::Grouped ? GroupedBackground : gfx::Color::whiteColor());
    setAlwaysBounceVertical(true);
}

// The gesture set-up takes a weak pointer to the table, which exists only once a shared pointer
// owns it, so it can't be done in the constructor.
std::shared_ptr<TableView> TableView::make(const gfx::Rect& frame, TableViewStyle style) {
    auto table = std::make_shared<TableView>(Private{}, frame, style);
    table->installPan();
    table->installSwipe();
    return table;
}

void TableView::setSeparatorInset(gfx::EdgeInsets inset) {
    base::assertMainThread();
    separatorInset_ = inset;
    setNeedsLayout();
}

void TableView::setSeparatorColor(std::optional<gfx::Color> color) {
    base::assertMainThread();
    separatorColor_ = color.value_or(DefaultSeparatorColor);
    setNeedsLayout();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    base::assertMainThread();
    dataSource_ = std::move(dataSource);
    // Nothing is asked of the new source yet. The next layout or query finds loaded_ false and
    // does a full reload.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    base::assertMainThread();
    tableDelegate_ = delegate;
    // The same object also serves as the scroll view's delegate, so both pointers have to change
    // together.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    // Row heights come from the delegate, so the stored positions are out of date once it changes.
    if (loaded_) computeGeometry();
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    base::assertMainThread();
    rowHeight_ = height;
    if (loaded_) computeGeometry();
    setNeedsLayout();
}

void TableView::setTableHeaderView(ViewPtr view) {
    base::assertMainThread();
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height is where the first section starts, so a new header moves all the rows.
    if (loaded_) computeGeometry();
    setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr view) {
    base::assertMainThread();
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) computeGeometry();
    setNeedsLayout();
}

// The thickness of one device pixel in points: 0.5 at a scale of 2, and 1 if the scale is not
// positive.
double TableView::pixel() const {
    double scale = Screen::mainScreen()->scale();
    return scale > 0 ? 1 / scale : 1;
}

// ---- data ----

void TableView::ensureLoaded() {
    if (!loaded_) reloadData();
}

// Starts again from the data source. Visible cells go back to the pool, the selection and the
// tracked touch are forgotten, and the layout that follows fills the rows again.
void TableView::reloadData() {
    base::assertMainThread();
    auto keep = shared_from_this();
    for (auto& [path, cell] : visible_) enqueue(cell);
    visible_.clear();
    appearing_.clear();
    selected_.reset();
    tracked_.reset();
    // This is set before the source is asked anything. A source that calls numberOfSections from
    // its own callbacks would otherwise start another reload inside this one.
    loaded_ = true;
    computeGeometry();
    rebuildHeaders();
    setNeedsLayout();
}

// Walks down the content adding up heights. In a plain table with no table header, a titled
// section with two rows of 44 has its header at 0, rows at 22 and 66, and its bottom at 110, where
// the next section starts. The cost is one height call for each row, on screen or not.
void TableView::computeGeometry() {
    sections_.clear();
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    auto source = dataSource();
    auto delegate = this->delegate();
    long count = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    for (long s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        section.title = source->titleForHeaderInSection(*this, s);
        // An empty title counts as none, so it gets neither a header view nor the height of one.
        if (section.title && section.title->empty()) section.title.reset();
        if (section.title) {
            section.headerHeight = style_ == TableViewStyle::Grouped ? GroupedHeaderHeight : PlainHeaderHeight;
        } else {
            section.headerHeight = style_ == TableViewStyle::Grouped ? GroupedSpacing : 0;
        }
        y += section.headerHeight;
        long rows = std::max(0L, source->numberOfRowsInSection(*this, s));
        for (long r = 0; r < rows; ++r) {
            double h = delegate ? delegate->heightForRowAtIndexPath(*this, IndexPath{s, r}) : rowHeight_;
            if (!(h >= 0)) h = 0;  // negative or not a number
            section.rowTops.push_back(y);
            section.rowHeights.push_back(h);
            y += h;
        }
        section.bottom = y;
        sections_.push_back(std::move(section));
    }
    contentHeight_ = y + (tableFooterView_ ? tableFooterView_->frame().height() : 0);
}

// The update methods take this before and after computeGeometry to check the source's new counts
// against the change they were told of.
std::vector<long> TableView::rowCounts() const {
    std::vector<long> counts;
    for (const auto& s : sections_) counts.push_back(static_cast<long>(s.rowHeights.size()));
    return counts;
}

// Callers test a path with this before indexing into sections_, which is not checked there.
bool TableView::validPath(const IndexPath& path) const {
    if (path.section < 0 || path.section >= static_cast<long>(sections_.size())) return false;
    return path.row >= 0 && path.row < static_cast<long>(sections_[path.section].rowHeights.size());
}

long TableView::numberOfSections() {
    base::assertMainThread();
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    base::assertMainThread();
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return static_cast<long>(sections_[section].rowHeights.size());
}

// A path that names no row gives the null rectangle. The row need not be on screen, since the
// stored positions cover all rows.
gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& path) {
    base::assertMainThread();
    ensureLoaded();
    if (!validPath(path)) return gfx::Rect::null();
    const Section& s = sections_[path.section];
    return gfx::Rect(0, s.rowTops[path.row], bounds().width(), s.rowHeights[path.row]);
}

gfx::Rect TableView::rectForHeaderInSection(long section) {
    base::assertMainThread();
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return gfx::Rect::null();
    const Section& s = sections_[section];
    return gfx::Rect(0, s.top, bounds().width(), s.headerHeight);
}

// Only titled sections have a view here; the others give null.
ViewPtr TableView::headerViewForSection(long section) const {
    base::assertMainThread();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

// Makes new header views from sections_, so it must run after computeGeometry. The label is inset
// by 15 on both sides: a table 320 wide gives a label of 290.
void TableView::rebuildHeaders() {
    for (auto& [section, view] : headers_) view->removeFromSuperview();
    headers_.clear();
    double w = bounds().width();
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        const Section& section = sections_[s];
        if (!section.title) continue;
        auto header = std::make_shared<View>(gfx::Rect(0, section.top, w, section.headerHeight));
        auto label = std::make_shared<Label>(gfx::Rect(15, 0, std::max(0.0, w - 30), section.headerHeight));
        label->setText(section.title);
        label->setBackgroundColor(gfx::Color::clearColor());
        label->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        if (style_ == TableViewStyle::Grouped) {
            header->setBackgroundColor(gfx::Color::clearColor());
            label->setFont(gfx::Font::systemFont(14));
            label->setTextColor(GroupedHeaderText);
        } else {
            header->setBackgroundColor(PlainHeaderColor);
            label->setFont(gfx::Font::boldSystemFont(14));
        }
        header->addSubview(label);
        addSubview(header);
        headers_[s] = header;
    }
}

// ---- updates ----

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    base::assertMainThread();
    if (!loaded_) return reloadData();
    auto before = rowCounts();
    computeGeometry();
    // A reload of rows may change heights but not counts. If the counts differ, the paths no
    // longer match the stored cells, so everything is loaded again.
    if (rowCounts() != before) {
        base::logf("TableView: row counts changed in a reload of rows; reloading everything");
        return reloadData();
    }
    for (const auto& path : paths) {
        // Rows out of view have no cell to replace. For the others, dropping the cell is enough,
        // as the next layout asks the source for a new one.
        auto it = visible_.find(path);
        if (it == visible_.end()) continue;
        enqueue(it->second);
        visible_.erase(it);
    }
    rebuildHeaders();
    setNeedsLayout();
}

// The source must already have removed the rows when this is called. Paths use the old numbering,
// so they are checked before computeGeometry replaces the old positions. Cells that remain are
// kept and given their new paths instead of being fetched again.
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    base::assertMainThread();
    if (!loaded_) return reloadData();
    auto keep = shared_from_this();
    // The set merges duplicates, which would otherwise be counted twice in the check below.
    std::set<IndexPath> gone(paths.begin(), paths.end());
    for (const auto& path : gone) {
        if (!validPath(path)) {
            base::logf("TableView: cannot delete the missing row %@; reloading", path);
            return reloadData();
        }
    }
    auto before = rowCounts();
    computeGeometry();
    auto after = rowCounts();
    bool consistent = after.size() == before.size();
    for (size_t s = 0; consistent && s < after.size(); ++s) {
        long removed = std::count_if(gone.begin(), gone.end(),
                                     [&](const IndexPath& p) { return p.section == static_cast<long>(s); });
        // A section of five rows that loses two must now report three; any other number leads to a
        // full reload.
        consistent = after[s] == before[s] - removed;
    }
    if (!consistent) {
        base::logf("TableView: the data source's row counts do not match the deleted rows; reloading");
        return reloadData();
    }
    // A row moves up by the number of deleted rows above it in its section. With rows 1 and 3
    // gone, old row 5 becomes row 3.
    auto shifted = [&](const IndexPath& p) {
        long below = std::count_if(gone.begin(), gone.end(),
                                   [&](const IndexPath& g) { return g.section == p.section && g.row < p.row; });
        return IndexPath{p.section, p.row - below};
    };
    std::map<IndexPath, TableViewCellPtr> moved;
    for (auto& [path, cell] : visible_) {
        if (gone.count(path)) {
            animateOut(cell, animation);
        } else {
            moved[shifted(path)] = cell;
        }
    }
    visible_ = std::move(moved);
    // The selection stays with its row, and is cleared if that row was deleted.
    if (selected_) selected_ = gone.count(*selected_) ? std::nullopt : std::optional<IndexPath>(shifted(*selected_));
    // The tracked path was in the old numbering, so a finger still down must not select whatever
    // row has it now.
    tracked_.reset();
    rebuildHeaders();
    tile(animation != TableViewRowAnimation::None);
}

// Here the paths use the new numbering, unlike in a deletion, so they are checked after the
// geometry is rebuilt. The source must already hold the new rows.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    base::assertMainThread();
    if (!loaded_) return reloadData();
    auto keep = shared_from_this();
    std::set<IndexPath> added(paths.begin(), paths.end());
    auto before = rowCounts();
    computeGeometry();
    auto after = rowCounts();
    bool consistent = after.size() == before.size();
    for (size_t s = 0; consistent && s < after.size(); ++s) {
        long count = std::count_if(added.begin(), added.end(),
                                   [&](const IndexPath& p) { return p.section == static_cast<long>(s); });
        consistent = after[s] == before[s] + count;
    }
    for (const auto& path : added) consistent = consistent && validPath(path);
    if (!consistent) {
        base::logf("TableView: the data source's row counts do not match the inserted rows; reloading");
        return reloadData();
    }
    // Inserted rows are new positions, taken in ascending order.
    auto shifted = [&](const IndexPath& p) {
        long row = p.row;
        for (const auto& a : added) {
            if (a.section == p.section && a.row <= row) ++row;
        }
        return IndexPath{p.section, row};
    };
    std::map<IndexPath, TableViewCellPtr> moved;
    for (auto& [path, cell] : visible_) moved[shifted(path)] = cell;
    visible_ = std::move(moved);
    if (selected_) selected_ = shifted(*selected_);
    tracked_.reset();
    // tile fades in the cells it creates for these paths.
    if (animation != TableViewRowAnimation::None) appearing_ = added;
    rebuildHeaders();
    tile(animation != TableViewRowAnimation::None);
}

void TableView::endUpdates() {
    base::assertMainThread();
    // An extra call without a matching start leaves the depth at zero.
    if (updateDepth_ > 0) --updateDepth_;
    setNeedsLayout();
}

// The caller has already left this cell out of the new visible_ map, so layout no longer moves it.
// It stays a subview until the animation ends, and only then goes to the pool, where it could be
// handed out again.
void TableView::animateOut(const TableViewCellPtr& cell, TableViewRowAnimation animation) {
    if (animation == TableViewRowAnimation::None) {
        enqueue(cell);
        return;
    }
    double dx = 0;
    if (animation == TableViewRowAnimation::Left) dx = -bounds().width();
    if (animation == TableViewRowAnimation::Right) dx = bounds().width();
    // The animation must not keep the table alive. If the table is gone by the end, the cell is
    // just detached.
    auto weakTable = weakAs<View>();
    gfx::Rect frame = cell->frame();
    View::animateWithDuration(
        RowAnimationDuration,
        [cell, frame, dx] {
            cell->setAlpha(0);
            if (dx != 0) cell->setFrame(frame.offsetBy(dx, 0));
        },
        [weakTable, cell](bool) {
            if (auto table = weakTable.lock()) {
                static_cast<TableView&>(*table).enqueue(cell);
            } else {
                cell->removeFromSuperview();
            }
        });
}

// ---- cells ----

void TableView::registerCellBuilder(const std::string& identifier, CellBuilder builder) {
    base::assertMainThread();
    builders_[identifier] = std::move(builder);
}

// A pooled cell is preferred, and only such a cell gets prepareForReuse. If the pool is empty the
// registered builder makes one, and null comes back when there is no builder or it returns
// nothing.
TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    base::assertMainThread();
    auto pool = pool_.find(identifier);
    if (pool != pool_.end() && !pool->second.empty()) {
        TableViewCellPtr cell = pool->second.back();
        pool->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto builder = builders_.find(identifier);
    if (builder == builders_.end() || !builder->second) return nullptr;
    TableViewCellPtr cell = builder->second(identifier);
    if (!cell) return nullptr;
    cell->installSubviews();
    cell->setTable(std::static_pointer_cast<TableView>(shared_from_this()));
    return cell;
}

TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& identifier, const IndexPath& path) {
    base::assertMainThread();
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    if (!cell) base::logf("TableView: no cell is registered for the identifier \"%s\" (row %@)", identifier, path);
    return cell;
}

// Undoes what the last use may have left, such as the zero alpha after a fade out. A cell without
// a reuse identifier is not pooled, because no dequeue could ask for it.
void TableView::enqueue(const TableViewCellPtr& cell) {
    cell->removeFromSuperview();
    cell->setAlpha(1);
    cell->setHighlighted(false, false);
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

// Null means the row has no cell now, which is normal for one scrolled out of view.
TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& path) const {
    base::assertMainThread();
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() const {
    base::assertMainThread();
    std::vector<TableViewCellPtr> cells;
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    base::assertMainThread();
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    base::assertMainThread();
    for (const auto& [path, c] : visible_) {
        if (c.get() == &cell) return path;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point point) {
    base::assertMainThread();
    ensureLoaded();
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        const Section& section = sections_[s];
        // Each range includes its top and excludes its bottom, so a point on the border of two
        // rows belongs to the lower one. A point on a header or outside the sections finds no row.
        if (point.y < section.top || point.y >= section.bottom) continue;
        for (size_t r = 0; r < section.rowTops.size(); ++r) {
            if (point.y >= section.rowTops[r] && point.y < section.rowTops[r] + section.rowHeights[r]) {
                return IndexPath{s, static_cast<long>(r)};
            }
        }
    }
    return std::nullopt;
}

// Sets the state that belongs to the path rather than to the cell. It runs for new and kept cells
// alike, so a reused cell does not carry over the selection or editing state of its former row.
void TableView::configureCell(TableViewCell& cell, const IndexPath& path) {
    auto source = dataSource();
    auto delegate = this->delegate();
    bool editable = source && source->canEditRowAtIndexPath(*this, path);
    cell.setEditingStyle(delegate ? delegate->editingStyleForRowAtIndexPath(*this, path)
                                  : TableViewCellEditingStyle::Delete);
    cell.setEditing(editing_ && editable, false);
    cell.setSelected(selected_ && *selected_ == path, false);
    cell.configureSeparator(true, separatorInset_, separatorColor_, pixel());
}

// ---- layout ----

void TableView::layoutSubviews() {
    base::assertMainThread();
    ScrollView::layoutSubviews();
    tile(false);
}

// Brings the subviews into line with sections_ and the current scroll position. The steps are:
// place headers and footer, drop cells no longer needed, move those that stay, then create the
// missing ones. With animateMoves the kept cells slide to their new frames, which is how a gap
// closes or opens after an update.
void TableView::tile(bool animateMoves) {
    auto keep = shared_from_this();
    ensureLoaded();
    double w = bounds().width();
    setContentSize({w, contentHeight_});
    if (tableHeaderView_) tableHeaderView_->setFrame(gfx::Rect(0, 0, w, tableHeaderView_->frame().height()));
    if (tableFooterView_) {
        // The footer follows the last section, or the table header when there are no sections.
        double top =
            sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0) : sections_.back().bottom;
        tableFooterView_->setFrame(gfx::Rect(0, top, w, tableFooterView_->frame().height()));
    }
    for (auto& [s, header] : headers_) {
        // Some setters recompute the geometry without rebuilding the headers, so a header may
        // belong to a section that no longer exists.
        if (s < static_cast<long>(sections_.size()))
            header->setFrame(gfx::Rect(0, sections_[s].top, w, sections_[s].headerHeight));
    }

    // The bounds are compared directly with row positions: they are the part of the content in
    // view.
    gfx::Rect view = bounds();
    auto rowRect = [&](const IndexPath& p) {
        const Section& s = sections_[p.section];
        return gfx::Rect(0, s.rowTops[p.row], w, s.rowHeights[p.row]);
    };
    // Paths are added in ascending order, which the binary search below depends on. With rows of
    // 44 from 0 and a view from 100 to 580, rows 2 to 13 are wanted: row 1 ends at 88 and row 14
    // starts at 616. Rows of zero height never get a cell.
    std::vector<IndexPath> wanted;
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        const Section& section = sections_[s];
        if (section.bottom <= view.minY() || section.top >= view.maxY()) continue;
        for (size_t r = 0; r < section.rowTops.size(); ++r) {
            double top = section.rowTops[r];
            double h = section.rowHeights[r];
            if (h > 0 && top < view.maxY() && top + h > view.minY())
                wanted.push_back(IndexPath{s, static_cast<long>(r)});
        }
    }

    // This has to come before the cells are placed. rowRect indexes sections_ without a check, and
    // a path left from older geometry might not exist there.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto place = [&] {
        for (auto& [path, cell] : visible_) cell->setFrame(rowRect(path));
    };
    if (animateMoves) {
        View::animateWithDuration(RowAnimationDuration, place);
    } else {
        place();
    }
    // Kept cells are set up again too, since the selection, separators or editing may have changed
    // since the last pass.
    for (auto& [path, cell] : visible_) configureCell(*cell, path);

    auto source = dataSource();
    auto delegate = this->delegate();
    auto self = std::static_pointer_cast<TableView>(keep);
    for (const auto& path : wanted) {
        if (visible_.count(path) || !source) continue;
        TableViewCellPtr cell = source->cellForRowAtIndexPath(*this, path);
        if (!cell) {
            base::logf("TableView: the data source gave no cell for the row %@", path);
            continue;
        }
        // The source may return a cell it made itself instead of a dequeued one, so the set-up
        // done when dequeuing is applied here as well.
        cell->installSubviews();
        cell->setTable(self);
        configureCell(*cell, path);
        cell->setFrame(rowRect(path));
        // The delegate comes after the cell's set-up and frame, so its changes are not overwritten
        // by them, and before the cell joins the table.
        if (delegate) delegate->willDisplayCell(*this, *cell, path);
        // Index 0 puts the cell behind the other subviews, so headers are drawn over rows.
        insertSubview(cell, 0);
        visible_[path] = cell;
        if (appearing_.count(path)) {
            cell->setAlpha(0);
            View::animateWithDuration(RowAnimationDuration, [cell] { cell->setAlpha(1); });
        }
    }
    // Only this pass fades rows in. Without the reset, a new row would fade again each time it
    // scrolled back into view.
    appearing_.clear();
}

// ---- editing and selection ----

void TableView::setEditing(bool editing, bool animated) {
    base::assertMainThread();
    (void)animated;
    if (editing == editing_) return;
    editing_ = editing;
    for (auto& [path, cell] : visible_) configureCell(*cell, path);
    setNeedsLayout();
}

// The control is looked for among the direct subviews on each call, so adding or removing it needs
// no registration with the table.
std::shared_ptr<RefreshControl> TableView::refreshControl() const {
    base::assertMainThread();
    for (auto& sub : subviews()) {
        if (auto control = std::dynamic_pointer_cast<RefreshControl>(sub)) return control;
    }
    return nullptr;
}

gfx::Point TableView::dragMinimumOffset() const {
    gfx::Point low = ScrollView::dragMinimumOffset();
    // Room to pull the content down past the refresh threshold.
    if (refreshControl()) low.y -= RefreshControl::Height * 1.5;
    return low;
}

// The pull is how far the offset lies above its resting minimum: a minimum of 0 and an offset of
// -80 give 80. The minimum is read again after dragEnded, so if the control changes it there, the
// content settles at the new value.
void TableView::didEndDragging() {
    auto control = refreshControl();
    if (!control) return;
    double pulled = minimumContentOffset().y - contentOffset().y;
    control->dragEnded(pulled);
    gfx::Point low = minimumContentOffset();
    if (contentOffset().y < low.y) setContentOffset({contentOffset().x, low.y}, true);
}

void TableView::installSwipe() {
    if (swipe_) return;
    swipe_ = std::make_shared<SwipeGestureRecognizer>();
    swipe_->setDirection(SwipeGestureRecognizerDirectionLeft);
    // The table keeps the recognizer, so the target holds the table weakly to avoid a cycle.
    auto weak = weakAs<TableView>();
    swipe_->addTarget(nullptr, [weak](GestureRecognizer& r) {
        if (auto table = weak.lock()) table->handleSwipe(r);
    });
    addGestureRecognizer(swipe_);
}

bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    base::assertMainThread();
    // A sideways stroke is a swipe over a row, not a scroll of a table that only scrolls up and down.
    if (&recognizer == panGestureRecognizer().get() && swipe_) {
        gfx::Point t = panGestureRecognizer()->translationInView(this);
        // A movement of (-12, 3) is more sideways than down, so the pan gives way and the swipe
        // can be recognized. A table with content wider than its bounds keeps its pan.
        if (std::abs(t.x) > std::abs(t.y) && contentSize().width <= bounds().size.width) return false;
    }
    return ScrollView::gestureRecognizerShouldBegin(recognizer);
}

void TableView::handleSwipe(GestureRecognizer& recognizer) {
    if (recognizer.state() != GestureRecognizerStateRecognized || editing_) return;
    // Any button already showing is hidden first, so no more than one row shows Delete.
    hideSwipedDelete();
    auto path = indexPathForRowAtPoint(recognizer.locationInView(this));
    auto source = dataSource();
    if (!path || !source || !source->canEditRowAtIndexPath(*this, *path)) return;
    auto delegate = this->delegate();
    auto style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, *path) : TableViewCellEditingStyle::Delete;
    auto cell = cellForRowAtIndexPath(*path);
    if (style != TableViewCellEditingStyle::Delete || !cell) return;
    // The same touch may have highlighted a row when it began. Tracking is dropped so that lifting
    // the finger does not also select that row.
    if (tracked_) {
        if (auto t = cellForRowAtIndexPath(*tracked_)) t->setHighlighted(false, false);
        tracked_.reset();
    }
    swiped_ = path;
    cell->setEditingStyle(style);
    cell->setShowingDeleteConfirmation(true);
}

void TableView::hideSwipedDelete() {
    if (!swiped_) return;
    if (auto cell = cellForRowAtIndexPath(*swiped_)) cell->setShowingDeleteConfirmation(false);
    swiped_.reset();
}

// The path is looked up from the cell now, because rows may have moved since the button appeared.
// The table removes nothing itself: the source is expected to change its data and report the
// deletion.
void TableView::commitDeletion(TableViewCell& cell) {
    auto path = indexPathForCell(cell);
    auto source = dataSource();
    if (!path || !source) return;
    auto keep = shared_from_this();
    // This comes before the source is called, as a deletion there could leave the old path naming
    // a different row.
    if (swiped_ == path) swiped_.reset();
    source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *path);
}

// A path that names no row acts as none and clears the selection. The delegate is not told; only a
// tap does that. A selected row out of view gets its look from configureCell when its cell is
// created.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated) {
    base::assertMainThread();
    ensureLoaded();
    if (path && !validPath(*path)) path.reset();
    if (selected_ && selected_ != path) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false, animated);
    }
    selected_ = path;
    if (selected_) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(true, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    base::assertMainThread();
    // The stored selection is cleared only if it is this row, so deselecting another row leaves it
    // alone.
    if (selected_ == path) selected_.reset();
    if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(false, animated);
}

// Climbs from the touched view to the table's direct child. The child must be a cell in visible_,
// so one that is still animating out after a deletion does not respond.
TableViewCellPtr TableView::cellOwning(const ViewPtr& view) const {
    for (ViewPtr v = view; v && v.get() != this; v = v->superview()) {
        if (v->superview().get() != this) continue;
        auto cell = std::dynamic_pointer_cast<TableViewCell>(v);
        return cell && indexPathForCell(*cell) ? cell : nullptr;
    }
    return nullptr;
}

void TableView::touchesBegan(const TouchSet& touches, const Event*) {
    base::assertMainThread();
    if (touches.empty()) return;
    if (swiped_) {
        // The touch that ends a shown Delete button does nothing else.
        hideSwipedDelete();
        return;
    }
    if (!allowsSelection_ || editing_) return;
    auto cell = cellOwning(touches.front()->view());
    if (!cell) return;
    // The path is remembered rather than the cell, and the later touch calls look the cell up
    // again.
    tracked_ = indexPathForCell(*cell);
    cell->setHighlighted(true, false);
}

void TableView::touchesMoved(const TouchSet& touches, const Event*) {
    base::assertMainThread();
    if (!tracked_ || touches.empty()) return;
    auto cell = cellForRowAtIndexPath(*tracked_);
    // Both the frame and the point are in the table's coordinates. Once the finger leaves the row,
    // tracking ends, and moving back does not restore it.
    if (cell && cell->frame().contains(touches.front()->locationInView(this))) return;
    if (cell) cell->setHighlighted(false, false);
    tracked_.reset();
}

// The path is copied and tracking cleared before any callback runs, so a delegate that reloads or
// deletes rows meets no half-finished touch. The order is selection, then the delegate, then the
// segue.
void TableView::touchesEnded(const TouchSet&, const Event*) {
    base::assertMainThread();
    if (!tracked_) return;
    IndexPath path = *tracked_;
    tracked_.reset();
    auto keep = shared_from_this();
    if (auto cell = cellForRowAtIndexPath(path)) cell->setHighlighted(false, false);
    selectRowAtIndexPath(path, false);
    if (auto delegate = this->delegate()) delegate->didSelectRowAtIndexPath(*this, path);
    // The cell is looked up again because the delegate may have replaced or removed it; without
    // one, no segue runs.
    auto cell = cellForRowAtIndexPath(path);
    if (!cell || cell->segueIdentifier().empty()) return;
    // The nearest view controller up the responder chain performs the segue, with the cell as its
    // sender, and the search stops there.
    for (ResponderPtr r = nextResponder(); r; r = r->nextResponder()) {
        if (auto controller = std::dynamic_pointer_cast<ViewController>(r)) {
            controller->performSegueWithIdentifier(cell->segueIdentifier(), cell);
            return;
        }
    }
}

// A cancelled touch only removes the highlight; the selection stays as it was.
void TableView::touchesCancelled(const TouchSet&, const Event*) {
    base::assertMainThread();
    if (!tracked_) return;
    if (auto cell = cellForRowAtIndexPath(*tracked_)) cell->setHighlighted(false, false);
    tracked_.reset();
}

}  // namespace ui
