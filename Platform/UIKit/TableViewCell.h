#pragma once
// A table's row view: a content view holding an image and one or two labels laid out by the
// cell's style, an accessory at the right, a selected background shown while selected or
// highlighted, an editing control while the table edits, and the table's separator line along its
// bottom. Reused by identifier: prepareForReuse runs before a cell is handed out again.

#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <string>

namespace ui {

class Button;

class TableView;

enum class TableViewCellStyle : int {
    Default = 0,   // a text label (and an image) at the left
    Value1 = 1,    // text at the left, the detail right-aligned at the right
    Value2 = 2,    // a small right-aligned text in a column, the detail beside it
    Subtitle = 3,  // text over a smaller detail
};

enum class TableViewCellAccessoryType : int {
    None = 0,
    DisclosureIndicator = 1,
    Checkmark = 3,
    DetailButton = 4,
};

enum class TableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2, Default = 3 };

enum class TableViewCellEditingStyle : int { None = 0, Delete = 1, Insert = 2 };

class TableViewCell : public View {
protected:
    // Only make() and subclasses build one: the subviews join once the cell is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit TableViewCell(Private, TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    static std::shared_ptr<TableViewCell> make(TableViewCellStyle style = TableViewCellStyle::Default,
                                               std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    // None for the default style, which has no detail.
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    // Takes room only while it has an image.
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Shown instead of the accessory type's view when set.
    const ViewPtr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr view);
    // Shown behind the content while selected or highlighted (a light grey view unless replaced),
    // except with the selection style none.
    const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewPtr view);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    // Animated deselection fades the selected background out.
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);

    // Editing: with the delete style a control at the left that shows the Delete button at the
    // right; the content moves aside.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    void setShowingDeleteConfirmation(bool showing);
    const std::shared_ptr<Control>& editingControl() const { return editingControl_; }
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }

    // Before the table hands the cell out again: clears selection, highlight and editing state.
    // A prototype's segue: when a tap selects the cell's row, the table's controller performs it
    // with the cell as sender (after the delegate has heard of the selection).
    const std::string& segueIdentifier() const { return segueIdentifier_; }
    void setSegueIdentifier(std::string identifier) { segueIdentifier_ = std::move(identifier); }
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void didMoveToSuperview() override;

    // The line along the bottom edge (drawn by the cell in the table's colour and inset).
    const ViewPtr& separatorView() const { return separator_; }

    std::string description() const override;

private:
    friend class TableView;
    void setTable(const std::shared_ptr<TableView>& table) { table_ = table; }
    // Puts the content view, labels and controls into the cell (once it has a shared owner).
    void installSubviews();
    void configureSeparator(bool visible, gfx::EdgeInsets inset, gfx::Color color, double thickness);
    void setEditingStyle(TableViewCellEditingStyle style) { editingStyle_ = style; }
    void updateSelectedBackground(bool animated);
    ViewPtr currentAccessory() const;
    void layoutLabels(const gfx::Rect& content);

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_;
    ViewPtr builtInAccessory_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    ViewPtr backgroundView_;
    ViewPtr selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showingDeleteConfirmation_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::Delete;
    std::shared_ptr<Control> editingControl_;
    std::shared_ptr<Button> deleteButton_;
    ViewPtr separator_;
    gfx::EdgeInsets separatorInset_{0, 15, 0, 0};
    double separatorThickness_ = 1;
    std::weak_ptr<TableView> table_;
    std::string segueIdentifier_;
    bool subviewsInstalled_ = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace ui
