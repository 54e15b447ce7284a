/*
 * Holds one constant table of dialog words per language and picks between them by language code.
 * Nothing is built or copied at run time: callers get a reference to a table that lives as long as
 * the program.
 */
#include "shell/dialog_texts.hpp"

namespace kivoro::shell {

namespace {

// Designated initialisers must follow the order in which the fields are declared, and a field left
// out here would be empty without an error.
constexpr DialogTexts kEnglish{.open_title = "Open",
                               .save_title = "Save As",
                               .folder_title = "Find Directory",
                               .file_name = "File name:",
                               .file_type = "Files of type:",
                               .look_in = "Look in:",
                               .open = "Open",
                               .save = "Save",
                               .choose = "Choose",
                               .cancel = "Cancel",
                               .ok = "OK",
                               .yes = "OK",
                               .files = "Files",
                               .all_files = "All Files"};

constexpr DialogTexts kIndonesian{.open_title = "Buka",
                                  .save_title = "Simpan Sebagai",
                                  .folder_title = "Pilih Folder",
                                  .file_name = "Nama file:",
                                  .file_type = "Jenis file:",
                                  .look_in = "Lihat di:",
                                  .open = "Buka",
                                  .save = "Simpan",
                                  .choose = "Pilih",
                                  .cancel = "Batal",
                                  .ok = "Oke",
                                  .yes = "Ya",
                                  .files = "File",
                                  .all_files = "Semua File"};

}  // namespace

const DialogTexts& dialog_texts(std::string_view language) {
    // The match is exact and case-sensitive: "id" gives Indonesian, while "ID", "id-ID" and an
    // empty string give English.
    return language == "id" ? kIndonesian : kEnglish;
}

}  // namespace kivoro::shell
