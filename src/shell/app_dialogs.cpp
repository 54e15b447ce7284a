#include "shell/app_dialogs.hpp"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace kivoro::shell {

namespace {

QString text(const char* word) {
    return QString::fromUtf8(word);
}

const char* title_word(const FileAsk& ask, const DialogLanguage& say) {
    if (ask.accept == QFileDialog::AcceptSave) return say(kDialogTexts.save_title);
    if (ask.mode == QFileDialog::Directory) return say(kDialogTexts.folder_title);
    return say(kDialogTexts.open_title);
}

const char* accept_word(const FileAsk& ask, const DialogLanguage& say) {
    if (ask.accept == QFileDialog::AcceptSave) return say(kDialogTexts.save);
    if (ask.mode == QFileDialog::Directory) return say(kDialogTexts.choose);
    return say(kDialogTexts.open);
}

void set_button_text(QMessageBox& box, QMessageBox::StandardButton which, const char* word) {
    if (QAbstractButton* button = box.button(which)) button->setText(text(word));
}

}  // namespace

QStringList ask_for_files(QWidget* parent, const FileAsk& ask, const DialogLanguage& say) {
    const QString title = !ask.title.isEmpty() ? ask.title : text(title_word(ask, say));
    const QString filter = ask.filter.isEmpty()
                               ? text(say(kDialogTexts.all_files)) + QStringLiteral(" (*)")
                               : ask.filter;
    QFileDialog dialog(parent, title, ask.start, filter);
    // Only Qt's own dialog takes the words; the desktop's would bring its own.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(ask.mode);
    dialog.setAcceptMode(ask.accept);
    if (ask.mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    // The list has no column titles, and the side bar no "Computer": words Qt would bring.
    dialog.setViewMode(QFileDialog::List);
    dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile("/")});
    dialog.setLabelText(QFileDialog::LookIn, text(say(kDialogTexts.look_in)));
    dialog.setLabelText(QFileDialog::FileName, text(say(kDialogTexts.file_name)));
    dialog.setLabelText(QFileDialog::FileType, text(say(kDialogTexts.file_type)));
    dialog.setLabelText(QFileDialog::Accept, text(accept_word(ask, say)));
    dialog.setLabelText(QFileDialog::Reject, text(say(kDialogTexts.cancel)));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

bool ask_to_confirm(QWidget* parent, const QString& title, const QString& message,
                    const DialogLanguage& say) {
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Cancel);
    set_button_text(box, QMessageBox::Ok, say(kDialogTexts.yes));
    set_button_text(box, QMessageBox::Cancel, say(kDialogTexts.cancel));
    return box.exec() == QMessageBox::Ok;
}

void show_notice(QWidget* parent, const QString& title, const QString& message,
                 const DialogLanguage& say) {
    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::Ok, parent);
    set_button_text(box, QMessageBox::Ok, say(kDialogTexts.ok));
    box.exec();
}

}  // namespace kivoro::shell
