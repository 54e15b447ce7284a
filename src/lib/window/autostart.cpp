/*
 * Switches launch at login on and off through one file in the user's autostart folder; whether
 * that file exists is the whole state. autostart_entry_for works out where the file goes,
 * autostart_file_text builds its content, and enable_autostart runs its checks before it puts the
 * file in place. The target platform picks between a property list and a desktop entry at compile
 * time. Text is escaped by a different helper for each place it lands (a message, the Exec line,
 * another desktop value, XML), and these helpers are not interchangeable.
 */
#include "lib/window/autostart.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "records/text.hpp"

namespace kivoro {

namespace {

// Takes an unsigned char so that the bytes of multi-byte UTF-8 letters, 0x80 and up, compare as
// large numbers; as negative signed chars they would fall below 0x20 and count as control
// characters.
bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// The path as a person can read it in a message: control characters as \n, \t or \xNN.
std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // The text goes through lossy_utf8 first because writable_program also calls this for paths
    // that failed the UTF-8 check.
    for (char ch : lossy_utf8(text)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (is_control(c)) {
            // Two hex digits, high half first: the byte 0x1b comes out as \x1b. A backslash
            // already in the text is not escaped, so the result is for reading and cannot be
            // parsed back.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

// A desktop entry is UTF-8 text of one key a line, and a property list cannot hold control
// characters either: such a path is refused rather than written as something else.
Status<std::string> writable_program(const std::string& program) {
    // This check has to stand beside the loop below, which judges single bytes and would let
    // malformed UTF-8 through.
    if (!is_valid_utf8(program)) {
        return fail("launch at login needs the program's path in UTF-8, and " + printable(program) +
                    " is not");
    }
    for (char c : program) {
        if (is_control(static_cast<unsigned char>(c))) {
            return fail(
                "launch at login cannot start a program whose path holds a control character "
                "(a line break, a tab or another): " +
                printable(program));
        }
    }
    return {};
}

// One Exec argument: inside double quotes ", `, $ and \ take a backslash.
std::string exec_quoted(std::string_view arg) {
    // The quotes go on even when nothing needs escaping, so a path with a space stays one
    // argument: /opt/my app/run becomes "/opt/my app/run".
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The Exec value: the quoted command line with % doubled (else it opens a field code), then
// escaped as a string value, where \ is \\. GLib looks the program up before it turns %% back
// into %, so a path holding % starts through sh, which runs its $0.
std::string exec_value(const std::string& program) {
    // For /opt/a%b/run the line is /bin/sh -c "exec \"\$0\"" "/opt/a%b/run". The path is handed to
    // sh as an argument and not pasted into the script, so sh does not parse its characters as
    // code, and exec replaces the shell with the program.
    const std::string line =
        program.find('%') == std::string::npos
            ? exec_quoted(program)
            : "/bin/sh -c " + exec_quoted("exec \"$0\"") + " " + exec_quoted(program);
    std::string out;
    for (char c : line) {
        if (c == '%') {
            out += "%%";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

// A string value of a desktop entry: \ and the line breaks escaped, a leading space as \s, other
// control characters left out.
std::string desktop_string(std::string_view text) {
    std::string out;
    for (char ch : lossy_utf8(text)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == ' ' && out.empty()) {
            // Applies while nothing has been written yet, so just the first space of a leading run
            // becomes \s and the ones after it stay plain.
            out += "\\s";
        } else if (!is_control(c)) {
            out += ch;
        }
    }
    return out;
}

// Works one character at a time on the input, so the & of an entity it has just written is not
// escaped again. Control characters are dropped, tabs and line breaks included; for the program
// path this changes nothing, as writable_program has already refused them.
std::string xml_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (!is_control(static_cast<unsigned char>(c))) out += c;
        }
    }
    return out;
}

}  // namespace

Result<AutostartEntry> autostart_entry_for(const std::filesystem::path& program,
                                           std::string_view name, std::string_view identifier,
                                           std::string_view description) {
    // The path is stored in a file that is read at a later login, where a relative path would be
    // resolved against some other working directory.
    if (!program.is_absolute()) return fail("cannot find the program file");
    const char* home = std::getenv("HOME");
    AutostartEntry entry{
        {}, program, std::string(name), std::string(identifier), std::string(description)};
#ifdef __APPLE__
    if (home == nullptr || *home == '\0') return fail("HOME is not set");
    entry.file = std::filesystem::path(home) / "Library" / "LaunchAgents" /
                 (std::string(identifier) + ".plist");
#else
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // An unset, empty or relative XDG_CONFIG_HOME falls through to HOME/.config; an empty path is
    // not absolute, so it needs no test of its own. HOME is needed only in that case.
    if (config != nullptr && std::filesystem::path(config).is_absolute()) {
        base = config;
    } else if (home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".config";
    } else {
        return fail("HOME is not set");
    }
    // The suffix is appended as text: with the identifier com.kivoro.desktop the file is
    // com.kivoro.desktop.desktop. Setting it through replace_extension would swap out the
    // identifier's own last part instead.
    entry.file = base / "autostart" / (std::string(identifier) + ".desktop");
#endif
    return entry;
}

Result<std::string> autostart_file_text(const AutostartEntry& entry) {
    const std::string program = entry.program.string();
    // Both formats below rely on this check: exec_value passes control characters through
    // unchanged, and xml_escape would silently drop them and so name another path.
    if (auto writable = writable_program(program); !writable) return fail(writable.error());
#ifdef __APPLE__
    // ProgramArguments is an array with the path as its single item, so no shell splits it and
    // spaces need no quoting. The entry's name and description are not used in this format.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "  <key>Label</key><string>" +
           xml_escape(entry.identifier) +
           "</string>\n"
           "  <key>ProgramArguments</key><array><string>" +
           xml_escape(program) +
           "</string></array>\n"
           "  <key>RunAtLoad</key><true/>\n"
           "</dict>\n</plist>\n";
#else
    (void)xml_escape;
    // Name, Comment and Icon go through desktop_string, which keeps a line break in them from
    // starting a new key. Exec has its own quoting and must not go through desktop_string as well,
    // or its backslashes would be doubled twice.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           desktop_string(entry.name) +
           "\n"
           "Comment=" +
           desktop_string(entry.description) +
           "\n"
           "Exec=" +
           exec_value(program) +
           "\n"
           "Icon=" +
           desktop_string(entry.identifier) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
#endif
}

bool runs_from_build_folder(const std::filesystem::path& program) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a folder that cannot be
    // examined counts as no build folder.
    return std::filesystem::exists(program.parent_path() / "CMakeCache.txt", ec);
}

// The checks that can refuse come before the first change on disk, so a refusal leaves an existing
// entry as it was.
Status<std::string> enable_autostart(const AutostartEntry& entry) {
    auto text = autostart_file_text(entry);
    if (!text) return fail(text.error());
    if (runs_from_build_folder(entry.program)) {
        return fail("launch at login starts an installed " + entry.name +
                    " (its package, or an unpacked release), and this copy runs from the build "
                    "folder " +
                    entry.program.parent_path().string());
    }
    std::error_code ec;
    // Follows symbolic links, so a link to the program passes, while a folder or a dangling link
    // is refused.
    if (!std::filesystem::is_regular_file(entry.program, ec)) {
        return fail("cannot find the program file " + entry.program.string());
    }
    // A folder that already exists is no error here; on a fresh account the autostart folder may
    // be missing.
    std::filesystem::create_directories(entry.file.parent_path(), ec);
    if (ec) return fail("cannot create " + entry.file.parent_path().string() + ": " + ec.message());
    // The temporary file sits beside the target so that the rename stays within one file system
    // and replaces the old entry in one step; a login in the middle of a write finds the old file
    // or none, not half a file.
    const std::filesystem::path temp = entry.file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << *text;
        // Catches a failed open as well: the stream is then already in a failed state and the
        // output above did nothing. The flush brings out write errors, such as a full disk, before
        // the rename, and the end of the block closes the file.
        if (!out.flush()) return fail("cannot write " + temp.string());
    }
    std::filesystem::rename(temp, entry.file, ec);
    if (ec) {
        // Clears away the temporary file after a failed rename; the earlier entry, if there was
        // one, is still in place.
        std::filesystem::remove(temp, ec);
        return fail("cannot write " + entry.file.string());
    }
    return {};
}

Status<std::string> disable_autostart(const AutostartEntry& entry) {
    std::error_code ec;
    // Removing a file that is not there sets no error, so turning autostart off twice succeeds
    // both times.
    std::filesystem::remove(entry.file, ec);
    if (ec) return fail("cannot remove " + entry.file.string() + ": " + ec.message());
    return {};
}

bool autostart_enabled(const AutostartEntry& entry) {
    std::error_code ec;
    // Looks only for the file and does not read it: an entry that names another program still
    // counts as enabled, and a failed lookup counts as disabled.
    return std::filesystem::is_regular_file(entry.file, ec);
}

}  // namespace kivoro
