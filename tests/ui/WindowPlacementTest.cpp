#include <gtest/gtest.h>

#include "ui/WindowPlacement.h"

namespace {

// The history window (1100 x 670 with its frame) opened beside the main window (704 x 830):
// to its right where it fits, else to its left, else over it; always within the screen.
TEST(WindowPlacement, BesideWhereItFitsElseOverAndAlwaysOnTheScreen)
{
    const QSize history(1100, 670);
    const struct {
        const char* what;
        QRect screen;
        QRect main;
        QRect placed;
    } cases[] = {
        {"right of it", QRect(0, 0, 1920, 1080), QRect(100, 50, 704, 830), QRect(812, 50, 1100, 670)},
        {"left of it", QRect(0, 0, 1920, 1080), QRect(1200, 50, 704, 830), QRect(92, 50, 1100, 670)},
        {"over it, moved in", QRect(0, 0, 1280, 720), QRect(288, 0, 704, 830), QRect(180, 0, 1100, 670)},
        {"over it, on a second screen", QRect(1280, 0, 1280, 1024), QRect(1568, 97, 704, 830), QRect(1460, 97, 1100, 670)},
        {"shrunk to a screen smaller than it", QRect(0, 24, 1024, 600), QRect(160, 24, 704, 830), QRect(0, 24, 1024, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = PlaceBeside(history, c.main, c.screen, 8);
        EXPECT_EQ(placed, c.placed);
        EXPECT_TRUE(c.screen.contains(placed));
    }
}

} // namespace
