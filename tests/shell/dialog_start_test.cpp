// Where the file dialogs start, for a home folder with and without Documents.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "shell/dialog_start.hpp"

namespace kivoro::shell {
namespace {

TEST(DialogStart, DocumentsElseHomeNeverTheWorkingFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path();
    const QString name = QStringLiteral("kivoro-backup-20260101-090000.kivoro");
    struct Case {
        QString default_path;
        QString without_documents;
        QString with_documents;
    };
    const Case cases[] = {
        {name, root + "/" + name, root + "/Documents/" + name},
        {QString(), root, root + "/Documents"},
        {QStringLiteral("/srv/backups/x.kivoro"), QStringLiteral("/srv/backups/x.kivoro"),
         QStringLiteral("/srv/backups/x.kivoro")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(save_dialog_start(c.default_path, root), c.without_documents)
            << c.default_path.toStdString();
    }
    EXPECT_EQ(dialog_start_folder(root), root);
    // A file named Documents is no folder to start in.
    ASSERT_TRUE(QFile(root + "/Documents").open(QIODevice::WriteOnly));
    EXPECT_EQ(dialog_start_folder(root), root);
    // The plain file has to go first: mkdir fails while its name is taken, and the second loop
    // needs a real folder.
    ASSERT_TRUE(QFile::remove(root + "/Documents"));
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("Documents")));
    for (const Case& c : cases) {
        EXPECT_EQ(save_dialog_start(c.default_path, root), c.with_documents)
            << c.default_path.toStdString();
    }
    EXPECT_EQ(dialog_start_folder(root), root + "/Documents");
}

}  // namespace
}  // namespace kivoro::shell
