#include <gtest/gtest.h>

#include "ui/RowWindow.h"

namespace {

struct View {
    int first;
    int count;
};

View viewOf(const RowWindow& window)
{
    return {window.First(), window.Count()};
}

bool operator==(View a, View b)
{
    return a.first == b.first && a.count == b.count;
}

void PrintTo(View view, std::ostream* out)
{
    *out << "rows " << view.first << " +" << view.count;
}

TEST(RowWindow, ZoomsAroundItsAnchorDownToTenRowsAndOutToAll)
{
    RowWindow window;
    window.SetTotal(1000);
    ASSERT_TRUE(window.ShowsAll());

    window.Zoom(0.5, 249.5);  // the anchor stays a quarter into the window
    EXPECT_EQ(viewOf(window), (View{125, 500}));
    window.Zoom(0.001, 200);  // row 200 stays 15 % into the window
    EXPECT_EQ(viewOf(window), (View{199, RowWindow::MIN_ROWS}));
    window.Zoom(2, 208.5);    // out from the right edge, which stays
    EXPECT_EQ(viewOf(window), (View{189, 20}));
    window.MoveTo(990);
    window.Zoom(0.5, 999);
    window.Zoom(2, 999);      // no further right than the rows reach
    EXPECT_EQ(viewOf(window), (View{980, 20}));
    window.Zoom(1000, 990);
    EXPECT_TRUE(window.ShowsAll());
    EXPECT_EQ(viewOf(window), (View{0, 1000}));

    RowWindow few;
    few.SetTotal(6);
    few.Zoom(0.5, 3);
    EXPECT_TRUE(few.ShowsAll()) << "fewer rows than a zoom may show";
}

TEST(RowWindow, MovesWithinTheRows)
{
    RowWindow window;
    window.SetTotal(100);
    window.Zoom(0.2, 50);
    const int count = window.Count();
    window.MoveTo(-30);
    EXPECT_EQ(viewOf(window), (View{0, count}));
    window.MoveTo(500);
    EXPECT_EQ(viewOf(window), (View{100 - count, count}));
}

// New rows join a view of all rows; a zoomed view stays where the user put it, within the rows.
TEST(RowWindow, FollowsNewRowsOnlyWhileAllAreInView)
{
    RowWindow window;
    window.SetTotal(50);
    window.SetTotal(51);
    EXPECT_EQ(viewOf(window), (View{0, 51}));

    window.Zoom(0.4, 10);
    const View zoomed = viewOf(window);
    window.SetTotal(60);
    EXPECT_EQ(viewOf(window), zoomed);
    window.SetTotal(zoomed.first + zoomed.count - 2);
    EXPECT_EQ(window.Last(), window.Total() - 1);
    window.SetTotal(5);
    EXPECT_EQ(viewOf(window), (View{0, 5}));
    window.SetTotal(0);
    EXPECT_EQ(viewOf(window), (View{0, 0}));
}

} // namespace
