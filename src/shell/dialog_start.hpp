#pragma once

// Where the native file dialogs start: the home folder's Documents when it exists, else the
// home folder itself, never the process's working folder.

#include <QString>

namespace kivoro::shell {

// The folder the open dialog shows first, for the home folder `home`.
QString dialog_start_folder(const QString& home);

// What the save dialog starts at: a relative default path (a bare file name, or none) placed in
// that folder; an absolute one as given.
QString save_dialog_start(const QString& default_path, const QString& home);

}  // namespace kivoro::shell
