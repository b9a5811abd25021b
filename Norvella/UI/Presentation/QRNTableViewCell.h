#pragma once
// A white table cell with a fixed 40-point image column 19 points from its left edge: the text
// follows the image, or starts at the column's left edge while the cell has no image and need
// not keep the column. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/UIKit/TableViewCell.h"

#include <memory>
#include <string>

namespace qrn {

class QRNTableViewCell : public ui::TableViewCell {
public:
    QRNTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    static double leftEdgeInset() { return 19; }

    // Keep the image column while the cell has no image.
    bool imageVisible() const { return imageVisible_; }
    void setImageVisible(bool visible) { imageVisible_ = visible; }

    void layoutSubviews() override;

private:
    bool imageVisible_ = false;
};

}  // namespace qrn
