#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "sources/KissTcpClient.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "ui/SettingsDialog.h"
#include "WindowFixture.h"

namespace {

const QByteArray ORIGINAL = "# my station\r\nSTATION=Home QTH\r\nTCP_SERVER=old.example.org\r\nTCP_PORT=8001\r\n";

class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialog* open()
    {
        f.child<QAction>("MnuSettingsDialog")->trigger();
        return f.child<SettingsDialog>("SettingsDialog");
    }

    static QLineEdit* field(SettingsDialog* dialog, const char* name) { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    static void pressOk(SettingsDialog* dialog)
    {
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    static QString problem(SettingsDialog* dialog) { return dialog->findChild<QLabel*>(QStringLiteral("problemLabel"))->text(); }
    QByteArray confIni() const { return contents(f.folder.filePath(QStringLiteral("conf.ini"))); }

    WindowFixture f{ORIGINAL};
};

TEST_F(SettingsDialogTest, SitsInTheFileMenuJustBeforeExit)
{
    QStringList items;
    for (const QAction* action : f.child<QMenu>("MnuFile")->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"Open KISS File", "Open SatNOGS CSV", "Settings...", "Exit"}));
}

TEST_F(SettingsDialogTest, OkWritesTheFourKeysAndTheyApplyAtOnce)
{
    SettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(field(dialog, "tcpServerEdit")->text(), QStringLiteral("old.example.org"));
    EXPECT_EQ(field(dialog, "tcpPortEdit")->text(), QStringLiteral("8001"));
    field(dialog, "tcpServerEdit")->setText(QStringLiteral("sat.example.org"));
    field(dialog, "tcpPortEdit")->setText(QStringLiteral("8100"));
    dialog->SetFolderChooser([](QWidget*, const QString&) { return QStringLiteral("/srv/pictures"); });
    dialog->findChild<QPushButton*>(QStringLiteral("chooseImageFolder"))->click();
    EXPECT_EQ(field(dialog, "imagePathEdit")->text(), QStringLiteral("/srv/pictures/"));
    dialog->findChild<QCheckBox*>(QStringLiteral("screenshotBox"))->setChecked(false);
    pressOk(dialog);

    EXPECT_EQ(confIni(), "# my station\r\nSTATION=Home QTH\r\nTCP_SERVER=sat.example.org\r\nTCP_PORT=8100\r\n"
                         "IMAGE_PATH=/srv/pictures/\r\nSCREENSHOT=NO\r\n");
    EXPECT_EQ(f.child<QLabel>("Label2")->text(), QStringLiteral("[sat.example.org:8100]"));
    EXPECT_FALSE(f.child<QPushButton>("Command1")->isVisibleTo(f.window.get()));
    EXPECT_EQ(f.window->Client().RemoteHost(), QStringLiteral("sat.example.org"));
    EXPECT_EQ(f.window->Client().RemotePort(), 8100);
    EXPECT_EQ(f.window->ImagePath(), QStringLiteral("/srv/pictures/"));
}

TEST_F(SettingsDialogTest, APortOutsideOneTo65535IsRefusedInTheDialog)
{
    SettingsDialog* dialog = open();
    for (const char* port : {"abc", "0", "65536", "-1", "", "+80"}) {
        field(dialog, "tcpPortEdit")->setText(QLatin1String(port));
        pressOk(dialog);
        EXPECT_TRUE(dialog->isVisible()) << port;
        EXPECT_TRUE(problem(dialog).contains(QStringLiteral("1 to 65535"))) << port;
    }
    EXPECT_EQ(confIni(), ORIGINAL);
    EXPECT_EQ(f.window->Client().RemotePort(), 8001);
}

TEST_F(SettingsDialogTest, AConfIniThatCannotBeWrittenIsNamedAndNothingChanges)
{
    SettingsDialog* dialog = open();
    field(dialog, "tcpServerEdit")->setText(QStringLiteral("new.example.org"));
    {
        const FileSizeLimit full(20);  // a full disk
        ASSERT_TRUE(full.IsActive());
        pressOk(dialog);
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(problem(dialog).startsWith(QStringLiteral("could not write ") + f.folder.filePath(QStringLiteral("conf.ini"))))
        << problem(dialog).toStdString();
    EXPECT_EQ(confIni(), ORIGINAL);
    EXPECT_EQ(f.window->Client().RemoteHost(), QStringLiteral("old.example.org"));
}

} // namespace
