#pragma once
// What a swipe cell tells its delegate of its buttons, in a header of its own so that a
// delegate's header needs not the cell and its buttons.

namespace swipe {

enum class Side { Left, Right };

class SwipeTableCell;

class SwipeTableCellDelegate {
public:
    virtual ~SwipeTableCellDelegate() = default;
    // A button was tapped or expanded; YES closes the buttons. Unless answered, they stay open.
    virtual bool tappedButtonAtIndex(SwipeTableCell& cell, long index, Side side) {
        (void)cell;
        (void)index;
        (void)side;
        return false;
    }
};

}  // namespace swipe
