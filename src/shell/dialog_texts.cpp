#include "shell/dialog_texts.hpp"

namespace kivoro::shell {

namespace {

constexpr DialogTexts kEnglish{
    "Open", "File name:", "Files of type:", "Look in:", "Open", "Save", "Choose", "Cancel",
    "OK",   "OK",         "Files",          "All Files"};
constexpr DialogTexts kIndonesian{
    "Buka",  "Nama file:", "Jenis file:", "Lihat di:", "Buka", "Simpan",
    "Pilih", "Batal",      "Oke",         "Ya",        "File", "Semua File"};

}  // namespace

const DialogTexts& dialog_texts(std::string_view language) {
    return language == "id" ? kIndonesian : kEnglish;
}

}  // namespace kivoro::shell
