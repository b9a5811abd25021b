#pragma once
// A table view: a vertical scroll view of rows in sections, asked of a data source and laid out
// with heights from the delegate (44 points unless told). Only the cells of rows in view are kept
// as subviews; a cell leaving the view goes to a pool by its reuse identifier and comes back from
// dequeueReusableCellWithIdentifier. A tap on a row selects it and tells the delegate; while
// editing, a row's delete control and Delete button ask the data source to commit the deletion.
// Section titles show as plain header bands; headers do not float. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Platform/UIKit/TableViewProtocols.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class TableView;
class RefreshControl;

enum class TableViewRowAnimation : int {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100,
};

class TableView : public ScrollView {
    // Only make() builds one: the pan and swipe recognisers join once the table is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit TableView(Private, const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    static std::shared_ptr<TableView> make(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return style_; }

    // Where separators start and end across the width; 15 points at the left by default.
    gfx::EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(gfx::EdgeInsets inset);
    gfx::Color separatorColor() const { return separatorColor_; }
    // None restores the default grey.
    void setSeparatorColor(std::optional<gfx::Color> color);

    // Held weakly. A new data source is asked again at the next layout.
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);

    // Above the first section and below the last, as wide as the table, as high as their frames.
    const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(ViewPtr view);
    const ViewPtr& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(ViewPtr view);

    // Asks the data source and delegate again for everything; the selection is cleared.
    void reloadData();
    // The data source has changed those rows only; their cells are asked for again (no
    // animation).
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    // The data source has already removed (inserted) the rows: the table checks its new counts,
    // animates those rows out (in) and moves the others. Counts that do not add up reload.
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    // Changes between them apply as they are made.
    void beginUpdates() { ++updateDepth_; }
    void endUpdates();

    long numberOfSections();
    long numberOfRowsInSection(long section);
    // In the table's content coordinates; the null rectangle for a row that is not there.
    gfx::Rect rectForRowAtIndexPath(const IndexPath& path);
    gfx::Rect rectForHeaderInSection(long section);
    // The view showing the section's title, while it has one.
    ViewPtr headerViewForSection(long section) const;

    // Cells for an identifier: a builder (a storyboard prototype, a cell class) makes one when the
    // pool has none.
    using CellBuilder = std::function<TableViewCellPtr(const std::string& reuseIdentifier)>;
    void registerCellBuilder(const std::string& identifier, CellBuilder builder);
    // A cell class that finishes itself once shared is made through its own make().
    template <typename Cell>
    void registerClass(const std::string& identifier) {
        registerCellBuilder(identifier, [](const std::string& id) -> TableViewCellPtr {
            return base::makeObject<Cell>(TableViewCellStyle::Default, id);
        });
    }
    // A pooled cell (prepared for reuse) or a new one from the identifier's builder; none when
    // there is neither.
    TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same for a row; an identifier without a builder is logged and answers none.
    TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier, const IndexPath& path);

    // The cell showing the row, none when the row is not in view.
    TableViewCellPtr cellForRowAtIndexPath(const IndexPath& path) const;
    std::vector<TableViewCellPtr> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The row under a point in content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // One row at a time; none clears. The delegate is not told.
    void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);

    // A leftward swipe over an editable row (outside edit mode) shows its Delete button; the next
    // touch elsewhere hides it again.
    std::optional<IndexPath> indexPathShowingDeleteConfirmation() const { return swiped_; }

    // The refresh control among the subviews, if any.
    std::shared_ptr<RefreshControl> refreshControl() const;

    void layoutSubviews() override;
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    friend class TableViewCell;
    struct Section {
        std::optional<std::string> title;
        double top = 0;
        double headerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double bottom = 0;
    };

    void ensureLoaded();
    void computeGeometry();
    std::vector<long> rowCounts() const;
    bool validPath(const IndexPath& path) const;
    void enqueue(const TableViewCellPtr& cell);
    void tile(bool animateMoves);
    void configureCell(TableViewCell& cell, const IndexPath& path);
    void rebuildHeaders();
    void animateOut(const TableViewCellPtr& cell, TableViewRowAnimation animation);
    TableViewCellPtr cellOwning(const ViewPtr& view) const;
    void commitDeletion(TableViewCell& cell);
    void installSwipe();
    gfx::Point dragMinimumOffset() const override;
    void didEndDragging() override;
    void handleSwipe(GestureRecognizer& recognizer);
    void hideSwipedDelete();
    double pixel() const;

    TableViewStyle style_;
    gfx::EdgeInsets separatorInset_{0, 15, 0, 0};
    gfx::Color separatorColor_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44;
    ViewPtr tableHeaderView_;
    ViewPtr tableFooterView_;
    bool loaded_ = false;
    std::vector<Section> sections_;
    double contentHeight_ = 0;
    std::map<IndexPath, TableViewCellPtr> visible_;
    std::set<IndexPath> appearing_;
    std::map<std::string, std::vector<TableViewCellPtr>> pool_;
    std::map<std::string, CellBuilder> builders_;
    std::map<long, ViewPtr> headers_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> tracked_;
    bool allowsSelection_ = true;
    bool editing_ = false;
    int updateDepth_ = 0;
    std::shared_ptr<SwipeGestureRecognizer> swipe_;
    std::optional<IndexPath> swiped_;
};

}  // namespace ui
