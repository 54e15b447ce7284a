#pragma once

// The app's own file dialogs and message boxes: Qt's widget dialogs with the words of the
// page's language set on them (shell/dialog_texts.hpp), since Qt has none for some languages.

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include "shell/dialog_texts.hpp"

class QWidget;

namespace kivoro::shell {

struct FileAsk {
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QString title;   // empty: the words' own title for the kind of dialog
    QString start;   // a folder, or a file in it to select
    QString filter;  // "Name (*.a *.b);;…"; empty: every file
};

// The chosen paths; empty when cancelled.
QStringList ask_for_files(QWidget* parent, const FileAsk& ask, const DialogLanguage& say);

// Whether the person went on (the Yes button) rather than cancelled.
bool ask_to_confirm(QWidget* parent, const QString& title, const QString& message,
                    const DialogLanguage& say);

void show_notice(QWidget* parent, const QString& title, const QString& message,
                 const DialogLanguage& say);

}  // namespace kivoro::shell
