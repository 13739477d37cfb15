/*
 * Builds the modeless about box at a fixed size from hand-placed labels rather than a layout.
 * Every text goes through addLabel, which makes a plain label with an object name, a place
 * converted by FromTwips and top-left alignment. addAddress styles such a label as an underlined
 * blue link but turns off text interaction. setTextColour recolours a single palette role. The
 * whole window is painted white through its palette.
 */
#include "ui/InfoDialog.h"

#include <QGroupBox>
#include <QLabel>

#include "ui/Artwork.h"
#include "ui/PlainLabel.h"
#include "ui/Twips.h"
#include "ui/WindowLook.h"

namespace {

// The version macro is joined to the literals by the preprocessor, so it must expand to a string
// literal or this line does not compile.
const QString VERSION_TEXT = QStringLiteral("Version " VORNAK_VERSION "    (26 Jan 2022)");

const QString DISCLAIMER = QStringLiteral(
    "VORNAK TELEMETRY DECODER IS OFFERED FREE OF CHARGE AND \"AS IS\", WITHOUT WARRANTY OF ANY KIND, "
    "EXPRESS OR IMPLIED, INCLUDING THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A "
    "PARTICULAR PURPOSE. YOU USE IT AT YOUR OWN RISK. THE AUTHOR ACCEPTS NO LIABILITY FOR ANY SPECIAL, "
    "DIRECT, INDIRECT OR CONSEQUENTIAL DAMAGES, NOR FOR ANY DAMAGES FROM LOSS OF USE, DATA OR PROFITS, "
    "HOWEVER CAUSED, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS PROGRAM OR "
    "OF ITS RESULTS.");

// Only the WindowText role is replaced, so the label keeps every other colour it inherits from its
// parent.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Top-left alignment starts the text at the corner of its fixed box instead of centring it
// vertically, which would shift it when the box is taller than one line.
QLabel* addLabel(QWidget* parent, const char* name, const QRect& place, const QString& text)
{
    QLabel* label = NewPlainLabel(parent, text);
    label->setObjectName(QLatin1StringView(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Looks like a link but is plain text: nothing happens on a click.
QLabel* addAddress(QWidget* parent, const char* name, const QRect& place, const QString& text)
{
    QLabel* label = addLabel(parent, name, place, text);
    // Without this the text could be selected or a link activated; the styling alone makes it look
    // clickable.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = WindowLook::SansFont(8.25);
    font.setUnderline(true);
    label->setFont(font);
    setTextColour(label, WindowLook::Blue);
    return label;
}

} // namespace

InfoDialog::InfoDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("infoDialog"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(AppIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Only the size of the converted rectangle is used; its origin is zero.
    setFixedSize(FromTwips(0, 0, 7725, 4680).size());
    QPalette white = palette();
    white.setColor(QPalette::Window, WindowLook::White);
    setPalette(white);
    // Without auto-fill the white Window colour set above would not be painted behind the labels.
    setAutoFillBackground(true);
    setFont(WindowLook::SansFont(8.25));

    addLabel(this, "titleLabel", FromTwips(120, 120, 4335, 375), QStringLiteral("VORNAK Telemetry Decoder"))
        ->setFont(WindowLook::SansFont(13.5));
    addLabel(this, "copyrightLabel", FromTwips(120, 840, 3255, 255), QStringLiteral("(c) 2022 HELDOR. All rights reserved."));
    QLabel* maker = addLabel(this, "makerLabel", FromTwips(120, 1080, 735, 255), QStringLiteral("HELDOR"));
    maker->setFont(WindowLook::SansFont(8.25, true));
    // The maker's name is set explicitly to black.
    setTextColour(maker, Qt::black);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("versionFrame"));
    frame->setGeometry(FromTwips(120, 1440, 3495, 615));
    // The frame is this label's parent, so its place is measured from the frame's corner, not the
    // dialog's.
    addLabel(frame, "versionLabel", FromTwips(120, 240, 3135, 255), VERSION_TEXT)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    addLabel(this, "homepageCaption", FromTwips(120, 2280, 855, 255), QStringLiteral("Homepage:"));
    addAddress(this, "homepageLink", FromTwips(1080, 2280, 1815, 255), QStringLiteral("www.example.org"));
    addLabel(this, "emailCaption", FromTwips(120, 2520, 615, 255), QStringLiteral("e-mail:"));
    addAddress(this, "emailLink", FromTwips(1080, 2520, 1815, 255), QStringLiteral("heldor@example.org"));

    QLabel* disclaimer = addLabel(this, "disclaimerLabel", FromTwips(120, 3000, 7455, 1455), DISCLAIMER);
    // Word wrap lets the long disclaimer fill its tall box; without it the text would run off the
    // right edge on one line.
    disclaimer->setWordWrap(true);
    setTextColour(disclaimer, WindowLook::Grey);

    // A label with empty text serves only to show the picture in its box.
    addLabel(this, "aboutPicture", FromTwips(4680, 120, 2925, 2685), QString())->setPixmap(AboutPicture());
}
