/*
 * Loads element sets into the window's orbit. Run asks the chooser for a path and hands it to
 * Load, which reads the file, puts the count on the status line and, if any problem came up, lists
 * all of them in one warning box. The chooser is a file-open dialog unless SetFileChooser replaces
 * it.
 */
#include "ui/TleLoading.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "ui/TleFile.h"
#include "ui/WindowOrbit.h"

TleLoading::TleLoading(WindowOrbit& orbit, QWidget& window, QLineEdit& statusLine)
    : orbit_(orbit), window_(window), statusLine_(statusLine)
{
    choose_ = [this]() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            &window_, QStringLiteral("Load TLE"), QString(),
            QStringLiteral("Element sets (*.tle *.txt *.3le *.2le);;All files (*)"));
        // The dialog gives an empty path on cancel; that becomes none, so Run loads nothing.
        return path.isEmpty() ? std::nullopt : std::optional(path);
    };
}

void TleLoading::Run()
{
    if (const std::optional<QString> path = choose_())
        Load(*path);
}

void TleLoading::Load(const QString& path)
{
    const TleFileRead read = ReadTleFile(path);
    const QString name = QFileInfo(path).fileName();
    if (!read.sets.empty()) {
        // AddLoaded returns how many sets were new, so the status reads e.g. "5 element sets
        // loaded from a.tle, 2 of them new".
        const int added = orbit_.AddLoaded(read.sets, QFileInfo(path).absoluteFilePath());
        statusLine_.setText(QStringLiteral("%1 element sets loaded from %2, %3 of them new").arg(read.sets.size()).arg(name).arg(added));
    } else {
        statusLine_.setText(QStringLiteral("No element set loaded from %1").arg(name));
    }
    if (read.problems.isEmpty())
        return;
    const QString heading = read.sets.empty() ? QStringLiteral("No element set could be used.")
                                              : QStringLiteral("%1 element sets loaded; some could not be used.").arg(read.sets.size());
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Load TLE"), QString(), QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("tleProblems"));
    box->setTextFormat(Qt::PlainText);
    box->setText(heading + QStringLiteral("\n\n") + read.problems.join(u'\n'));
    // open() returns at once with the box window-modal, and WA_DeleteOnClose frees it when it
    // closes, so Load keeps nothing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
