#include "lib/window/autostart.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kivoro {

namespace {

// Desktop entries quote Exec arguments with double quotes and escape ", `, $ and \.
std::string desktop_exec_quote(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string xml_escape(const std::string& text) {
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
                out += c;
        }
    }
    return out;
}

// Desktop entry values are single lines.
std::string one_line(std::string_view text) {
    std::string out;
    for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

}  // namespace

Result<AutostartEntry> autostart_entry_for(const std::filesystem::path& program,
                                           std::string_view name, std::string_view identifier,
                                           std::string_view description) {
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
    if (config != nullptr && std::filesystem::path(config).is_absolute()) {
        base = config;
    } else if (home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".config";
    } else {
        return fail("HOME is not set");
    }
    entry.file = base / "autostart" / (std::string(identifier) + ".desktop");
#endif
    return entry;
}

std::string autostart_file_text(const AutostartEntry& entry) {
#ifdef __APPLE__
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "  <key>Label</key><string>" +
           xml_escape(entry.identifier) +
           "</string>\n"
           "  <key>ProgramArguments</key><array><string>" +
           xml_escape(entry.program.string()) +
           "</string></array>\n"
           "  <key>RunAtLoad</key><true/>\n"
           "</dict>\n</plist>\n";
#else
    (void)xml_escape;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           one_line(entry.name) +
           "\n"
           "Comment=" +
           one_line(entry.description) +
           "\n"
           "Exec=" +
           desktop_exec_quote(entry.program.string()) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
#endif
}

bool runs_from_build_folder(const std::filesystem::path& program) {
    std::error_code ec;
    return std::filesystem::exists(program.parent_path() / "CMakeCache.txt", ec);
}

Status<std::string> enable_autostart(const AutostartEntry& entry) {
    if (runs_from_build_folder(entry.program)) {
        return fail("launch at login starts an installed " + entry.name +
                    " (its package, or an unpacked release), and this copy runs from the build "
                    "folder " +
                    entry.program.parent_path().string());
    }
    std::error_code ec;
    std::filesystem::create_directories(entry.file.parent_path(), ec);
    if (ec) return fail("cannot create " + entry.file.parent_path().string() + ": " + ec.message());
    const std::filesystem::path temp = entry.file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << autostart_file_text(entry);
        if (!out.flush()) return fail("cannot write " + temp.string());
    }
    std::filesystem::rename(temp, entry.file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail("cannot write " + entry.file.string());
    }
    return {};
}

Status<std::string> disable_autostart(const AutostartEntry& entry) {
    std::error_code ec;
    std::filesystem::remove(entry.file, ec);
    if (ec) return fail("cannot remove " + entry.file.string() + ": " + ec.message());
    return {};
}

bool autostart_enabled(const AutostartEntry& entry) {
    std::error_code ec;
    return std::filesystem::is_regular_file(entry.file, ec);
}

}  // namespace kivoro
