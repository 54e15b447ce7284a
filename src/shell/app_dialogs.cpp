#include "shell/app_dialogs.hpp"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace kivoro::shell {

namespace {

QString text(const char* words) {
    return QString::fromUtf8(words);
}

const char* title_word(const FileAsk& ask, const DialogTexts& words) {
    if (ask.accept == QFileDialog::AcceptSave) return words.save_title;
    if (ask.mode == QFileDialog::Directory) return words.folder_title;
    return words.open_title;
}

QString accept_word(const FileAsk& ask, const DialogTexts& words) {
    if (ask.accept == QFileDialog::AcceptSave) return text(words.save);
    if (ask.mode == QFileDialog::Directory) return text(words.choose);
    return text(words.open);
}

void set_button_text(QMessageBox& box, QMessageBox::StandardButton which, const char* words) {
    if (QAbstractButton* button = box.button(which)) button->setText(text(words));
}

}  // namespace

QStringList ask_for_files(QWidget* parent, const FileAsk& ask, const DialogTexts& words) {
    const QString title = !ask.title.isEmpty() ? ask.title : text(title_word(ask, words));
    const QString filter =
        ask.filter.isEmpty() ? text(words.all_files) + QStringLiteral(" (*)") : ask.filter;
    QFileDialog dialog(parent, title, ask.start, filter);
    // Only Qt's own dialog takes the words; the desktop's would bring its own.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(ask.mode);
    dialog.setAcceptMode(ask.accept);
    if (ask.mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    // The list has no column titles, and the side bar no "Computer": words Qt would bring.
    dialog.setViewMode(QFileDialog::List);
    dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile("/")});
    dialog.setLabelText(QFileDialog::LookIn, text(words.look_in));
    dialog.setLabelText(QFileDialog::FileName, text(words.file_name));
    dialog.setLabelText(QFileDialog::FileType, text(words.file_type));
    dialog.setLabelText(QFileDialog::Accept, accept_word(ask, words));
    dialog.setLabelText(QFileDialog::Reject, text(words.cancel));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

bool ask_to_confirm(QWidget* parent, const QString& title, const QString& message,
                    const DialogTexts& words) {
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Cancel);
    set_button_text(box, QMessageBox::Ok, words.yes);
    set_button_text(box, QMessageBox::Cancel, words.cancel);
    return box.exec() == QMessageBox::Ok;
}

void show_notice(QWidget* parent, const QString& title, const QString& message,
                 const DialogTexts& words) {
    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::Ok, parent);
    set_button_text(box, QMessageBox::Ok, words.ok);
    box.exec();
}

}  // namespace kivoro::shell
