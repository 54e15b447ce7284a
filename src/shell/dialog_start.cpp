/*
 * Picks starting paths for file dialogs from the given home folder, checking on disk only whether
 * Documents is a folder.
 */
#include "shell/dialog_start.hpp"

#include <QDir>
#include <QFileInfo>

namespace kivoro::shell {

QString dialog_start_folder(const QString& home) {
    const QDir base(home);
    const QString documents = base.filePath(QStringLiteral("Documents"));
    if (QFileInfo(documents).isDir()) return documents;
    return base.path();
}

QString save_dialog_start(const QString& default_path, const QString& home) {
    if (!default_path.isEmpty() && QDir::isAbsolutePath(default_path)) return default_path;
    const QString folder = dialog_start_folder(home);
    if (default_path.isEmpty()) return folder;
    // With home "/home/a" and an existing Documents, "x.txt" becomes "/home/a/Documents/x.txt".
    return QDir(folder).filePath(default_path);
}

}  // namespace kivoro::shell
