/*
 * Builds one table row and places its labels, image, accessory, editing circle, Delete button and
 * separator. The constructor creates the parts, but they become subviews only in installSubviews,
 * which runs once and may be reached from make(), from joining a superview or from the first
 * layout; views set before that are just stored and picked up there. Editing, confirmation and
 * accessory changes request a layout, and layoutSubviews turns them into frames and hidden flags
 * before layoutLabels divides the content area. Selection and highlighting skip layout and take
 * effect at once through updateSelectedBackground. Deleting is left to the owning table, reached
 * through a weak pointer.
 */
#include "Platform/UIKit/TableViewCell.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/TableView.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double Margin = 15;
constexpr double AccessoryGap = 10;
// The circle occupies x 8 to 30 in layoutSubviews, so content starting at 38 leaves 8 points on
// both sides of it.
constexpr double EditingIndent = 38;
constexpr double DeleteButtonWidth = 82;
const gfx::Color SelectedBackground = gfx::Color::rgb(0xD9D9D9);
const gfx::Color DetailGrey = gfx::Color::rgb(0x8E8E93);
const gfx::Color ChevronGrey = gfx::Color::rgb(0xC7C7CC);
const gfx::Color DeleteRed = gfx::Color::rgb(0xFF3B30);

enum class Glyph { Chevron, Checkmark, Detail, DeleteCircle };

// The drawn accessories and the editing control's circle.
class GlyphView : public Control {
public:
    GlyphView(Glyph glyph, gfx::Size size) : Control(gfx::Rect({0, 0}, size)), glyph_(glyph) {
        setBackgroundColor(gfx::Color::clearColor());
        // The chevron and the checkmark only show; the detail button and the circle take taps.
        setUserInteractionEnabled(glyph == Glyph::Detail || glyph == Glyph::DeleteCircle);
    }
    Glyph glyph() const { return glyph_; }

    void drawRect(const gfx::Rect&) override {
        auto context = gfx::currentContext();
        if (!context) return;
        gfx::Rect b = bounds();
        switch (glyph_) {
            case Glyph::Chevron: {
                gfx::Path p;
                // A stroke 2 points wide reaches 1 point to each side of its path, so the 1.5
                // inset keeps it within the bounds. At 8 by 13 the path runs (1.5, 1.5), (6.5,
                // 6.5), (1.5, 11.5), two 45-degree arms.
                p.moveTo({b.minX() + 1.5, b.minY() + 1.5});
                p.lineTo({b.maxX() - 1.5, b.midY()});
                p.lineTo({b.minX() + 1.5, b.maxY() - 1.5});
                p.setLineWidth(2);
                context->setStrokeColor(ChevronGrey);
                context->stroke(p);
                break;
            }
            case Glyph::Checkmark: {
                gfx::Path p;
                p.moveTo({b.minX() + 1, b.midY()});
                p.lineTo({b.minX() + b.width() * 0.38, b.maxY() - 1.5});
                p.lineTo({b.maxX() - 1, b.minY() + 1});
                p.setLineWidth(2);
                context->setStrokeColor(tintColor());
                context->stroke(p);
                break;
            }
            case Glyph::Detail: {
                gfx::Path ring = gfx::Path::ovalInRect(b.insetBy(1, 1));
                ring.setLineWidth(1);
                context->setStrokeColor(tintColor());
                context->stroke(ring);
                context->setFillColor(tintColor());
                // The stem and dot of an "i". At 22 by 22 the stem covers y 9 to 17 and the dot y
                // 5 to 7, leaving a gap of 2 points.
                context->fillRect(gfx::Rect(b.midX() - 1, b.midY() - 2, 2, 8));
                context->fillRect(gfx::Rect(b.midX() - 1, b.midY() - 6, 2, 2));
                break;
            }
            case Glyph::DeleteCircle: {
                context->setFillColor(DeleteRed);
                context->fill(gfx::Path::ovalInRect(b.insetBy(1, 1)));
                context->setFillColor(gfx::Color::whiteColor());
                context->fillRect(gfx::Rect(b.minX() + 5, b.midY() - 1, b.width() - 10, 2));
                break;
            }
        }
    }

private:
    Glyph glyph_;
};

// The sizes given here are final: layoutSubviews reads the accessory's own bounds and only
// positions it. None yields null, which callers must check.
ViewPtr makeAccessory(TableViewCellAccessoryType type) {
    switch (type) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            return std::make_shared<GlyphView>(Glyph::Chevron, gfx::Size{8, 13});
        case TableViewCellAccessoryType::Checkmark:
            return std::make_shared<GlyphView>(Glyph::Checkmark, gfx::Size{14, 11});
        case TableViewCellAccessoryType::DetailButton:
            return std::make_shared<GlyphView>(Glyph::Detail, gfx::Size{22, 22});
        case TableViewCellAccessoryType::None: break;
    }
    return nullptr;
}

// Measures a label for layoutLabels, never wider than the given width. A label with neither plain
// nor attributed text measures zero in both directions, so it takes no room. Fractions round up so
// that text is not cut short: 40.2 becomes 41, unless the limit is 40.5, which then wins. A
// negative width counts as zero.
gfx::Size fitted(const Label& label, double width) {
    if (!label.text() || label.text()->empty()) {
        if (!label.attributedText() || label.attributedText()->length() == 0) return {0, 0};
    }
    gfx::Size s = label.sizeThatFits({std::max(0.0, width), 1e4});
    return {std::min(std::ceil(s.width), std::max(0.0, width)), std::ceil(s.height)};
}

}  // namespace

TableViewCell::TableViewCell(Private, TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect(0, 0, 320, 44)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(gfx::Rect(0, 0, 320, 44))),
      textLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()),
      separator_(std::make_shared<View>()) {
    setBackgroundColor(gfx::Color::whiteColor());
    contentView_->setBackgroundColor(gfx::Color::clearColor());
    textLabel_->setBackgroundColor(gfx::Color::clearColor());
    switch (style_) {
        case TableViewCellStyle::Default: textLabel_->setFont(gfx::Font::systemFont(18)); break;
        case TableViewCellStyle::Value1:
        case TableViewCellStyle::Subtitle:
            textLabel_->setFont(gfx::Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 18 : 17));
            break;
        case TableViewCellStyle::Value2:
            textLabel_->setFont(gfx::Font::boldSystemFont(12));
            textLabel_->setTextColor(View::defaultTintColor());
            textLabel_->setTextAlignment(gfx::TextAlignment::Right);
            break;
    }
    // The Default style leaves detailTextLabel_ null, so code shared by all styles must test it;
    // layoutLabels dereferences it only in the other three.
    if (style_ != TableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(gfx::Color::clearColor());
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(gfx::Font::systemFont(17));
                detailTextLabel_->setTextColor(DetailGrey);
                detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2: detailTextLabel_->setFont(gfx::Font::boldSystemFont(14)); break;
            default: detailTextLabel_->setFont(gfx::Font::systemFont(12)); break;
        }
    }
    auto deleteButton = Button::buttonWithType(ButtonType::Custom);
    deleteButton->setBackgroundColor(DeleteRed);
    deleteButton->setTitle("Delete", ControlStateNormal);
    deleteButton->setTitleColor(gfx::Color::whiteColor(), ControlStateNormal);
    deleteButton->setHidden(true);
    deleteButton_ = deleteButton;
    editingControl_ = std::make_shared<GlyphView>(Glyph::DeleteCircle, gfx::Size{22, 22});
    editingControl_->setHidden(true);
    separator_->setUserInteractionEnabled(false);
    // Stays hidden until configureSeparator makes it visible.
    separator_->setHidden(true);
}

std::shared_ptr<TableViewCell> TableViewCell::make(TableViewCellStyle style, std::string reuseIdentifier) {
    auto cell = std::make_shared<TableViewCell>(Private{}, style, std::move(reuseIdentifier));
    cell->installSubviews();
    return cell;
}

// The subviews join the cell once it is owned by a shared pointer (the constructor has none yet).
void TableViewCell::installSubviews() {
    // Without a shared owner this does nothing and leaves the flag unset, so a later call can
    // still succeed. The flag is set before the first addSubview so that a nested call returns at
    // once instead of adding everything twice.
    if (subviewsInstalled_ || weak_from_this().expired()) return;
    subviewsInstalled_ = true;
    addSubview(contentView_);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);
    addSubview(editingControl_);
    addSubview(deleteButton_);
    addSubview(separator_);
    // The cell owns these controls and they own their handlers, so a strong capture would form a
    // cycle and the cell would never be freed.
    auto weak = weakAs<View>();
    editingControl_->addTarget(
        nullptr,
        [weak](Control&, const Event*) {
            if (auto view = weak.lock()) {
                auto& cell = static_cast<TableViewCell&>(*view);
                // Tapping the circle a second time takes the Delete button away again.
                cell.setShowingDeleteConfirmation(!cell.showingDeleteConfirmation());
            }
        },
        ControlEventTouchUpInside);
    deleteButton_->addTarget(
        nullptr,
        [weak](Control&, const Event*) {
            auto view = weak.lock();
            if (!view) return;
            auto& cell = static_cast<TableViewCell&>(*view);
            // A cell whose table is gone ignores the tap.
            if (auto table = cell.table_.lock()) table->commitDeletion(cell);
        },
        ControlEventTouchUpInside);
    if (builtInAccessory_) addSubview(builtInAccessory_);
    if (accessoryView_) addSubview(accessoryView_);
    // Index 0 puts it behind contentView_, which was added above.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    // Applies a selection made before the subviews were installed, when the background could not
    // yet be inserted.
    updateSelectedBackground(false);
}

// Covers a cell that was not built through TableViewCell::make: by the time it joins a superview
// it has a shared owner.
void TableViewCell::didMoveToSuperview() {
    installSubviews();
    View::didMoveToSuperview();
}

// A custom view wins over the built-in accessory, whatever the accessory type.
ViewPtr TableViewCell::currentAccessory() const { return accessoryView_ ? accessoryView_ : builtInAccessory_; }

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    if (builtInAccessory_) builtInAccessory_->removeFromSuperview();
    builtInAccessory_ = makeAccessory(type);
    if (builtInAccessory_ && subviewsInstalled_) addSubview(builtInAccessory_);
    // layoutSubviews sets the hidden flag of the current accessory only, so a built-in one
    // overshadowed by a custom view must be hidden here.
    if (accessoryView_ && builtInAccessory_) builtInAccessory_->setHidden(true);
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(ViewPtr view) {
    if (view == accessoryView_) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_ && subviewsInstalled_) addSubview(accessoryView_);
    // Clearing the custom view brings the built-in accessory back; the layout requested below
    // hides it again if the cell is editing or confirming.
    if (builtInAccessory_) builtInAccessory_->setHidden(accessoryView_ != nullptr);
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectedBackground(false);
}

void TableViewCell::setBackgroundView(ViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 also keeps it below a selected background that is already showing.
    if (backgroundView_ && subviewsInstalled_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    // Passing null while the row shows as selected creates the default grey view again.
    updateSelectedBackground(false);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectedBackground(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectedBackground(animated);
}

// Brings the labels and the selected background in line with the selection state. Showing is
// immediate even when animated is true; only hiding fades. Before the subviews are installed, just
// the labels and the lazily made default view are updated.
void TableViewCell::updateSelectedBackground(bool animated) {
    bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    // The labels take their highlighted colours while the row shows as selected.
    for (const auto& label : {textLabel_, detailTextLabel_}) {
        if (label) label->setHighlighted(show);
    }
    if (show && !selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>();
        selectedBackgroundView_->setBackgroundColor(SelectedBackground);
    }
    ViewPtr view = selectedBackgroundView_;
    if (!view || !subviewsInstalled_) return;
    if (show) {
        if (view->superview().get() != this) {
            // Behind the content, above the plain background.
            auto it =
                backgroundView_ ? std::find(subviews().begin(), subviews().end(), backgroundView_) : subviews().end();
            // With a background view at index 0 this inserts at 1; with none, at 0.
            insertSubview(view, it == subviews().end() ? 0 : static_cast<size_t>(it - subviews().begin()) + 1);
        }
        view->setFrame(bounds());
        // The view may still be a subview in the middle of a fade, so its opacity is restored.
        view->setAlpha(1);
        return;
    }
    if (view->superview().get() != this) return;
    if (!animated) {
        view->removeFromSuperview();
        return;
    }
    // The completion runs after the fade, when the cell or the view may already be gone, so it
    // holds both weakly.
    std::weak_ptr<View> weakView = view;
    auto weakCell = weakAs<View>();
    View::animateWithDuration(
        0.3, [view] { view->setAlpha(0); },
        [weakView, weakCell](bool) {
            auto v = weakView.lock();
            auto c = weakCell.lock();
            if (!v || !c) return;
            auto& cell = static_cast<TableViewCell&>(*c);
            // Selected again while it faded: it stays.
            if (cell.selected_ || cell.highlighted_) return;
            // The view may have been taken out or moved elsewhere meanwhile, so it is removed only
            // from this cell. Its opacity is reset so that it shows solid next time.
            if (v->superview() == c) v->removeFromSuperview();
            v->setAlpha(1);
        });
}

// Leaving edit mode also drops a pending confirmation. A cell that is not editing returns early
// when told to stop, so a Delete button shown by a swipe survives that call.
void TableViewCell::setEditing(bool editing, bool animated) {
    (void)animated;
    if (editing == editing_) return;
    editing_ = editing;
    if (!editing) showingDeleteConfirmation_ = false;
    setNeedsLayout();
}

// Only records the wish: layoutSubviews shows the button just when the editing style is Delete.
void TableViewCell::setShowingDeleteConfirmation(bool showing) {
    if (showing == showingDeleteConfirmation_) return;
    showingDeleteConfirmation_ = showing;
    setNeedsLayout();
}

// Writes the fields directly so that the background is updated once, without a fade. Text, image,
// accessory and editing state are kept, so whoever fills the cell next has to overwrite them.
void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
    showingDeleteConfirmation_ = false;
    updateSelectedBackground(false);
    setNeedsLayout();
}

void TableViewCell::configureSeparator(bool visible, gfx::EdgeInsets inset, gfx::Color color, double thickness) {
    separator_->setHidden(!visible);
    separator_->setBackgroundColor(color);
    separatorInset_ = inset;
    separatorThickness_ = thickness;
    setNeedsLayout();
}

// Works from the outer edges inward: the controls and accessory are placed first, and what remains
// between left and right becomes the content view.
void TableViewCell::layoutSubviews() {
    installSubviews();
    gfx::Rect b = bounds();
    double w = b.width();
    double h = b.height();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this)
        selectedBackgroundView_->setFrame(b);

    bool editingDelete = editing_ && editingStyle_ == TableViewCellEditingStyle::Delete;
    editingControl_->setHidden(!editingDelete);
    editingControl_->setFrame(gfx::Rect(8, std::round((h - 22) / 2), 22, 22));
    // Shown in edit mode after the delete control, or after a swipe outside it.
    bool confirming = showingDeleteConfirmation_ && editingStyle_ == TableViewCellEditingStyle::Delete;
    deleteButton_->setHidden(!confirming);
    deleteButton_->setFrame(gfx::Rect(w - DeleteButtonWidth, 0, DeleteButtonWidth, h));

    // Any editing cell is indented, even one whose style shows no circle.
    double left = editing_ ? EditingIndent : 0;
    double right = w;
    ViewPtr accessory = currentAccessory();
    if (accessory) {
        // The accessory hides while the table edits and while the Delete button covers its place.
        accessory->setHidden(editing_ || confirming);
        gfx::Size s = accessory->bounds().size;
        gfx::Rect frame(w - Margin - s.width, std::round((h - s.height) / 2), s.width, s.height);
        accessory->setFrame(frame);
        // The labels keep their right margin inside the content and end 10 points before it.
        if (!editing_) right = frame.minX() - AccessoryGap + Margin;
    }
    // With the button showing in a 320-point cell, content ends at 238; in edit mode it starts at
    // 38 and is 200 wide.
    if (confirming) right = std::min(right, w - DeleteButtonWidth);
    contentView_->setFrame(gfx::Rect(left, 0, std::max(0.0, right - left), h));
    layoutLabels(contentView_->bounds());

    double t = separatorThickness_;
    separator_->setFrame(
        gfx::Rect(separatorInset_.left, h - t, std::max(0.0, w - separatorInset_.left - separatorInset_.right), t));
    // Accessories and other views added after installation would otherwise lie over the line.
    bringSubviewToFront(separator_);
}

// Divides the content area, in contentView_'s own coordinates, by cell style. An image moves x
// along: one 29 points wide puts it at 15 + 29 + 15 = 59.
void TableViewCell::layoutLabels(const gfx::Rect& content) {
    double cw = content.width();
    double h = content.height();
    double x = Margin;
    if (imageView_->image()) {
        gfx::Size s = imageView_->sizeThatFits({cw, h});
        s.height = std::min(s.height, h);
        imageView_->setFrame(gfx::Rect(Margin, std::round((h - s.height) / 2), s.width, s.height));
        x = imageView_->frame().maxX() + Margin;
    } else {
        // Clears the frame left from an earlier image, since cells are reused.
        imageView_->setFrame(gfx::Rect(0, 0, 0, 0));
    }
    double room = std::max(0.0, cw - x - Margin);
    switch (style_) {
        case TableViewCellStyle::Default: textLabel_->setFrame(gfx::Rect(x, 0, room, h)); break;
        case TableViewCellStyle::Value1: {
            // The detail is measured first and has priority; the title gets what is left, less a
            // gap of 5. With 290 points of room, a detail 60 wide leaves the title 225, and an
            // empty detail leaves it all 290.
            gfx::Size d = fitted(*detailTextLabel_, room);
            gfx::Size t = fitted(*textLabel_, std::max(0.0, room - (d.width > 0 ? d.width + 5 : 0)));
            textLabel_->setFrame(gfx::Rect(x, std::round((h - t.height) / 2), t.width, t.height));
            detailTextLabel_->setFrame(
                gfx::Rect(cw - Margin - d.width, std::round((h - d.height) / 2), d.width, d.height));
            break;
        }
        case TableViewCellStyle::Value2: {
            constexpr double column = 67;
            gfx::Size t = fitted(*textLabel_, column);
            // The label takes the whole column, not just the text's width, so that its right
            // alignment lines titles up at x 82. The detail starts at 88.
            textLabel_->setFrame(gfx::Rect(Margin, std::round((h - t.height) / 2), column, t.height));
            double dx = Margin + column + 6;
            gfx::Size d = fitted(*detailTextLabel_, std::max(0.0, cw - dx - Margin));
            detailTextLabel_->setFrame(gfx::Rect(dx, std::round((h - d.height) / 2), d.width, d.height));
            break;
        }
        case TableViewCellStyle::Subtitle: {
            gfx::Size t = fitted(*textLabel_, room);
            gfx::Size d = fitted(*detailTextLabel_, room);
            // Centres both lines as one block. In a 44-point row, heights of 22 and 15 give a top
            // of 4, with the detail starting at 26. An empty detail has no height, so the title is
            // centred alone.
            double top = std::round((h - t.height - d.height) / 2);
            textLabel_->setFrame(gfx::Rect(x, top, room, t.height));
            detailTextLabel_->setFrame(gfx::Rect(x, top + t.height, room, d.height));
            break;
        }
    }
}

std::string TableViewCell::description() const {
    return base::format("<TableViewCell %@; reuse identifier %@>", frame().description(), reuseIdentifier_);
}

}  // namespace ui
