/*
 * Keeps a window of chart rows inside the total, scaling it around an anchor and clamping every
 * move to the rows that exist.
 */
#include "ui/RowWindow.h"

#include <algorithm>
#include <cmath>

void RowWindow::SetTotal(int rows)
{
    const bool all = ShowsAll();
    total_ = std::max(rows, 0);
    if (all || count_ > total_) {
        ShowAll();
        return;
    }
    MoveTo(first_);
}

void RowWindow::Zoom(double factor, double anchor)
{
    const int fewest = std::min(MIN_ROWS, total_);
    const int count = std::clamp(static_cast<int>(std::lround(count_ * factor)), fewest, total_);
    // share is the anchor's place within the old window. Anchor 14.5 in rows 10..19 gives
    // (14.5-10+0.5)/10 = 0.5; shrinking to 8 rows then starts at lround(15-4) = 11, which keeps
    // 14.5 at the middle.
    const double share = count_ > 0 ? (anchor - first_ + 0.5) / count_ : 0.5;
    count_ = count;
    MoveTo(static_cast<int>(std::lround(anchor + 0.5 - share * count_)));
}

void RowWindow::MoveTo(int first)
{
    first_ = std::clamp(first, 0, total_ - count_);
}

void RowWindow::ShowAll()
{
    first_ = 0;
    count_ = total_;
}
