#pragma once

#include <functional>
#include <optional>

#include <QString>

class QLineEdit;
class QWidget;
class WindowOrbit;

// "File > Load TLE...": the element sets of a file the user chooses, added to the window's
// orbit. What the file could not give is told in one message box; how many sets came, on the
// status line.
class TleLoading {
public:
    TleLoading(WindowOrbit& orbit, QWidget& window, QLineEdit& statusLine);

    // The file-open dialog: the chosen file, or none when cancelled.
    using FileChooser = std::function<std::optional<QString>()>;
    void SetFileChooser(FileChooser chooser) { choose_ = std::move(chooser); }

    // The dialog, then the file chosen loaded.
    void Run();
    void Load(const QString& path);

private:
    WindowOrbit& orbit_;
    QWidget& window_;
    QLineEdit& statusLine_;
    FileChooser choose_;
};
