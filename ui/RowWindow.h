#pragma once

// The rows of the chart in view: all of them until the user zooms in; then a window of
// at least MIN_ROWS rows, which zoom steps scale around an anchor and drags move. While
// all rows are in view, rows that come later are in view too; a zoomed window stays
// where the user put it.
class RowWindow {
public:
    static constexpr int MIN_ROWS = 10;

    void SetTotal(int rows);
    int Total() const { return total_; }
    int First() const { return first_; }
    int Count() const { return count_; }
    int Last() const { return first_ + count_ - 1; }
    bool ShowsAll() const { return count_ == total_; }
    bool Contains(int row) const { return row >= first_ && row <= Last(); }

    // Scales the window by `factor` (below 1 in, above 1 out), keeping the row position
    // `anchor` (a row number, fractions between rows) where it is.
    void Zoom(double factor, double anchor);
    // The window starting at `first`, as far as the rows reach.
    void MoveTo(int first);
    void ShowAll();

private:
    int total_ = 0;
    int first_ = 0;
    int count_ = 0;
};
