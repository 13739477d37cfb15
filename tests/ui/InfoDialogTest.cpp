/*
 * Pins down the InfoDialog box: a modeless, fixed-size white window with its controls at exact
 * pixel rectangles, its fonts and colours, its non-interactive address labels, its capitalised
 * disclaimer and its picture. Controls are found by object name, so the names checked here are
 * part of what the dialog has to keep. Tests that show the box give it a shown parent QWidget, and
 * the last one checks that closing the box deletes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include "ui/InfoDialog.h"

namespace {

QLabel* label(const InfoDialog& dialog, const char* name)
{
    auto* found = dialog.findChild<QLabel*>(QLatin1StringView(name));
    // EXPECT rather than ASSERT, so a missing label is reported by name while the helper still
    // returns.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(InfoDialog, IsAFixedWhiteModelessBox)
{
    QWidget mainWindow;
    mainWindow.show();
    // The parent QWidget owns the box and deletes it when the test ends.
    auto* dialog = new InfoDialog(&mainWindow);
    dialog->show();

    EXPECT_TRUE(dialog->isWindow());
    EXPECT_FALSE(dialog->isModal());
    // A modeless box leaves no active modal widget behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Info"));
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(dialog->size(), QSize(515, 312));

    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Resizing is ignored because the minimum and maximum sizes are the same.
    dialog->resize(700, 500);
    EXPECT_EQ(dialog->size(), QSize(515, 312));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
}

TEST(InfoDialog, ControlsSitAtTheirDesignedPlaces)
{
    const InfoDialog dialog;
    // Each entry is an object name, its parent's object name and its geometry. Geometry is
    // relative to the parent, so versionLabel's rectangle is measured inside versionFrame.
    const std::tuple<const char*, const char*, QRect> places[] = {
        {"titleLabel", "infoDialog", QRect(8, 8, 289, 25)},
        {"copyrightLabel", "infoDialog", QRect(8, 56, 217, 17)},
        {"makerLabel", "infoDialog", QRect(8, 72, 49, 17)},
        {"versionFrame", "infoDialog", QRect(8, 96, 233, 41)},
        {"versionLabel", "versionFrame", QRect(8, 16, 209, 17)},
        {"homepageCaption", "infoDialog", QRect(8, 152, 57, 17)},
        {"homepageLink", "infoDialog", QRect(72, 152, 121, 17)},
        {"emailCaption", "infoDialog", QRect(8, 168, 41, 17)},
        {"emailLink", "infoDialog", QRect(72, 168, 121, 17)},
        {"disclaimerLabel", "infoDialog", QRect(8, 200, 497, 97)},
        {"aboutPicture", "infoDialog", QRect(312, 8, 195, 179)},
    };
    for (const auto& [name, parent, place] : places) {
        const QWidget* control = dialog.findChild<QWidget*>(QLatin1StringView(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), place) << name;
        EXPECT_EQ(control->parentWidget()->objectName(), QLatin1StringView(parent)) << name;
    }
    const auto* frame = dialog.findChild<QGroupBox*>(QStringLiteral("versionFrame"));
    ASSERT_NE(frame, nullptr);
    // The frame draws a border with no caption, on the same white as the box.
    EXPECT_TRUE(frame->title().isEmpty());
    EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(255, 255, 255));
}

TEST(InfoDialog, NamesTheProgramMakerAndVersion)
{
    const InfoDialog dialog;
    EXPECT_EQ(label(dialog, "titleLabel")->text(), QStringLiteral("VORNAK Telemetry Decoder"));
    // The title alone uses 13.5 points.
    EXPECT_EQ(label(dialog, "titleLabel")->font().pointSizeF(), 13.5);
    EXPECT_EQ(label(dialog, "versionLabel")->text(), QStringLiteral("Version 0.1    (26 Jan 2022)"));
    EXPECT_TRUE(label(dialog, "versionLabel")->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_EQ(label(dialog, "homepageCaption")->text(), QStringLiteral("Homepage:"));
    EXPECT_EQ(label(dialog, "emailCaption")->text(), QStringLiteral("e-mail:"));
    EXPECT_FALSE(label(dialog, "copyrightLabel")->text().isEmpty());

    const QLabel* maker = label(dialog, "makerLabel");
    EXPECT_EQ(maker->text(), QStringLiteral("HELDOR"));
    EXPECT_TRUE(maker->font().bold());
    EXPECT_EQ(maker->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    // These labels share one font family, so the fit checks further down measure text in that
    // family.
    for (const char* name : {"titleLabel", "versionLabel", "homepageCaption", "makerLabel", "copyrightLabel", "disclaimerLabel"})
        EXPECT_EQ(label(dialog, name)->font().family(), QStringLiteral("Liberation Sans")) << name;
}

TEST(InfoDialog, AddressesLookLikeLinksButAreNot)
{
    const InfoDialog dialog;
    for (const char* name : {"homepageLink", "emailLink"}) {
        const QLabel* address = label(dialog, name);
        SCOPED_TRACE(name);
        EXPECT_FALSE(address->text().isEmpty());
        // Blue and underlined like a link, but shown as plain text that opens nothing and cannot
        // be selected.
        EXPECT_EQ(address->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_TRUE(address->font().underline());
        EXPECT_EQ(address->font().pointSizeF(), 8.25);
        EXPECT_EQ(address->textFormat(), Qt::PlainText);
        EXPECT_FALSE(address->openExternalLinks());
        EXPECT_EQ(address->textInteractionFlags(), Qt::NoTextInteraction);
    }
}

TEST(InfoDialog, DisclaimerIsOneParagraphInCapitals)
{
    const InfoDialog dialog;
    const QLabel* disclaimer = label(dialog, "disclaimerLabel");
    const QString text = disclaimer->text();
    // Comparing with the upper-cased copy shows the disclaimer holds no lower-case letters.
    EXPECT_EQ(text, text.toUpper());
    EXPECT_FALSE(text.contains(u'\n'));
    // The length may be 485 characters give or take 40, so small changes to the wording still
    // pass.
    EXPECT_NEAR(text.size(), 485, 40);
    for (const char* phrase : {"\"AS IS\"", "WITHOUT WARRANTY", "EXPRESS OR IMPLIED", "MERCHANTABILITY",
                               "FITNESS FOR A PARTICULAR PURPOSE", "SPECIAL, DIRECT, INDIRECT OR CONSEQUENTIAL DAMAGES",
                               "LOSS OF USE, DATA OR PROFITS", "IN CONNECTION WITH THE USE OR PERFORMANCE"})
        EXPECT_TRUE(text.contains(QLatin1StringView(phrase))) << phrase;
    // One long paragraph only fits its label because word wrap is on.
    EXPECT_TRUE(disclaimer->wordWrap());
    EXPECT_EQ(disclaimer->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(disclaimer->font().pointSizeF(), 8.25);
}

// A text cut off at its label's edge would hide part of the version or the disclaimer.
TEST(InfoDialog, EveryTextFitsItsLabel)
{
    const InfoDialog dialog;
    for (const char* name : {"titleLabel", "versionLabel", "homepageLink", "emailLink", "homepageCaption", "emailCaption", "makerLabel", "copyrightLabel", "disclaimerLabel"}) {
        const QLabel* control = label(dialog, name);
        const QFontMetrics metrics(control->font());
        // Wrapped labels are measured with wrapping inside their own width. The others are
        // measured as a single line.
        const int flags = control->wordWrap() ? int(Qt::TextWordWrap) : 0;
        // The label's own rectangle bounds the layout, so needed grows past it only when the text
        // overflows.
        const QRect needed = metrics.boundingRect(QRect(QPoint(), control->size()), flags, control->text());
        EXPECT_LE(needed.width(), control->width()) << name;
        EXPECT_LE(needed.height(), control->height()) << name;
    }
}

TEST(InfoDialog, ShowsThePicture)
{
    const InfoDialog dialog;
    // The picture must fill its 195 by 179 label exactly.
    EXPECT_EQ(label(dialog, "aboutPicture")->pixmap().size(), QSize(195, 179));
}

TEST(InfoDialog, ClosingDeletesTheBox)
{
    QWidget mainWindow;
    // QPointer turns null once the box is deleted, so the test can see the deletion.
    QPointer<InfoDialog> dialog = new InfoDialog(&mainWindow);
    dialog->show();
    // Closing the box posts its deletion instead of deleting it at once.
    EXPECT_TRUE(dialog->close());
    // Delivers the deferred delete now instead of waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
