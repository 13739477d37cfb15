/*
 * Checks the drawn about picture and application icon by sampling a few pixels with two colour
 * tests, and compares each icon size in APP_ICON_SIZES with the PNG file installed for it under
 * the data folder.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ui/Artwork.h"

namespace {

// Gold foil of the satellite's body against the blue of the sky.
bool isSky(QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 20; }
// Foil has red ahead of blue by more than 40, sky blue ahead of red by more than 20; a grey pixel
// passes neither.
bool isFoil(QRgb pixel) { return qRed(pixel) > qBlue(pixel) + 40; }

TEST(Artwork, AboutPictureShowsTheSatelliteInTheSky)
{
    const QImage picture = AboutPicture().toImage();
    // The sampled coordinates below assume this exact size.
    ASSERT_EQ(picture.size(), QSize(195, 179));
    EXPECT_TRUE(isSky(picture.pixel(2, 2)));
    EXPECT_TRUE(isSky(picture.pixel(192, 40)));
    EXPECT_TRUE(isFoil(picture.pixel(101, 71)));
}

TEST(Artwork, AppIconComesInEverySizeFrom16To256)
{
    const QIcon icon = AppIcon();
    for (const int size : APP_ICON_SIZES) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // Sampled just below the centre, 2% of the size lower: 128 + 5 = 133 for 256 px, while for
        // 16 px the integer offset is 0 and the point is (8, 8).
        EXPECT_TRUE(isFoil(image.pixel(size / 2, size / 2 + size * 2 / 100)));
        // Sky must show either above the body or left of it, so either sample is enough.
        EXPECT_TRUE(isSky(image.pixel(size / 2, size / 8)) || isSky(image.pixel(size / 8, size / 2)));
    }
}

// The installed icons are the program's own, drawn now: tools/make-icons writes them again
// when the artwork changes.
TEST(Artwork, TheInstalledIconsAreTheProgramsOwn)
{
    const QIcon icon = AppIcon();
    for (const int size : APP_ICON_SIZES) {
        SCOPED_TRACE(size);
        const QImage installed(QStringLiteral(VORNAK_DATA "/icons/hicolor/%1x%1/apps/" VORNAK_APP_ID ".png").arg(size));
        ASSERT_FALSE(installed.isNull());
        // Both are converted to ARGB32 so QImage equality compares pixels rather than storage
        // formats; any change to the drawing fails here until the installed files are written
        // again.
        EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32),
                  icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace
