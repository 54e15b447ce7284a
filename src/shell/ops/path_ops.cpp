// plugin:path|…: the well-known folders and lexical path handling. Nothing here touches the
// file system: a resolved path is only text, and reading or writing it stays with plugin:fs.

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "lib/app/setup.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;
using PathResult = Result<std::string, std::string>;

// QStandardPaths gives an empty string when the platform has no such folder; turning that into an
// error spares callers from handling an empty path.
PathResult standard(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty()) return fail("unknown path");
    return path.toStdString();
}

// Takes the folder from an environment variable only when it holds an absolute path; a relative or
// empty value counts as unset. It then falls back to `below_home` under the home folder, so with
// home /home/u an unset XDG_BIN_HOME gives /home/u/.local/bin. A null `below_home` means there is
// no fallback and the lookup fails.
PathResult env_dir(const char* name, const char* below_home) {
    const char* value = std::getenv(name);
    if (value != nullptr && std::filesystem::path(value).is_absolute()) return std::string(value);
    if (below_home == nullptr) return fail("unknown path");
    const QString home = QDir::homePath();
    if (home.isEmpty()) return fail("unknown path");
    return home.toStdString() + "/" + below_home;
}

// A failed base is passed through unchanged, so callers can nest standard() without checking it
// first. With base /home/u/.cache and identifier app.id the result is /home/u/.cache/app.id, and
// `below` adds one more level.
PathResult app_dir(PathResult base, const AppContext& context, const char* below = nullptr) {
    if (!base) return base;
    std::string path = base.value() + "/" + context.identifier;
    if (below != nullptr) path.append("/").append(below);
    return path;
}

PathResult app_data(const AppContext& context) {
    auto dir = default_app_data_dir(context.identifier);
    if (!dir) return fail(dir.error());
    return dir->string();
}

struct BaseDirectory {
    int number;  // the page's numbering of the folders
    PathResult (*resolve)(const AppContext&);
};

// Looked up by `number`, not by array position, so the order is free, but a number must stay tied
// to its folder because the page sends it. Some numbers share a folder: 4 and 5 give the generic
// data location, 14 and 15 the application data folder.
const BaseDirectory kBaseDirectories[] = {
    {1, [](const AppContext&) { return standard(QStandardPaths::MusicLocation); }},
    {2, [](const AppContext&) { return standard(QStandardPaths::GenericCacheLocation); }},
    {3, [](const AppContext&) { return standard(QStandardPaths::GenericConfigLocation); }},
    {4, [](const AppContext&) { return standard(QStandardPaths::GenericDataLocation); }},
    {5, [](const AppContext&) { return standard(QStandardPaths::GenericDataLocation); }},
    {6, [](const AppContext&) { return standard(QStandardPaths::DocumentsLocation); }},
    {7, [](const AppContext&) { return standard(QStandardPaths::DownloadLocation); }},
    {8, [](const AppContext&) { return standard(QStandardPaths::PicturesLocation); }},
    {9, [](const AppContext&) { return standard(QStandardPaths::PublicShareLocation); }},
    {10, [](const AppContext&) { return standard(QStandardPaths::MoviesLocation); }},
    {11,
     [](const AppContext&) -> PathResult {
         return QCoreApplication::applicationDirPath().toStdString();
     }},
    {12, [](const AppContext&) { return standard(QStandardPaths::TempLocation); }},
    {13,
     [](const AppContext& c) {
         return app_dir(standard(QStandardPaths::GenericConfigLocation), c);
     }},
    {14, app_data},
    {15, app_data},
    {16,
     [](const AppContext& c) {
         return app_dir(standard(QStandardPaths::GenericCacheLocation), c);
     }},
    {17,
     [](const AppContext& c) {
         return app_dir(standard(QStandardPaths::GenericDataLocation), c, "logs");
     }},
    {18, [](const AppContext&) { return standard(QStandardPaths::DesktopLocation); }},
    {19, [](const AppContext&) { return env_dir("XDG_BIN_HOME", ".local/bin"); }},
    {20,
     [](const AppContext&) -> PathResult {
         auto data = standard(QStandardPaths::GenericDataLocation);
         if (!data) return data;
         return data.value() + "/fonts";
     }},
    {21, [](const AppContext&) { return standard(QStandardPaths::HomeLocation); }},
    {22, [](const AppContext&) { return env_dir("XDG_RUNTIME_DIR", nullptr); }},
    {23, [](const AppContext&) { return standard(QStandardPaths::TemplatesLocation); }},
};

// Splits at each '/' and keeps empty parts: "/a//b/" gives "", "a", "", "b", "". The views point
// into `path`, whose text must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // With `<=` a last round runs when start equals the size, which yields the empty part after a
    // trailing separator. When no separator is left, find() returns npos, which is cut to the
    // size, so the next start passes the end and the loop stops.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "." and ".." folded away, repeated separators merged; a trailing separator is kept.
std::string normalize_text(std::string_view path) {
    if (path.empty()) return ".";
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> kept;
    for (std::string_view part : segments(path)) {
        if (part.empty() || part == ".") continue;
        // A ".." removes the part before it, unless that is itself a kept "..". With nothing to
        // remove, a relative path keeps it, as in "../../a", while an absolute one drops it
        // because nothing lies above the root: "/../a" becomes "/a".
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out.append(kept[i]);
    }
    // Relative input that folds to nothing, such as "a/..", becomes "."; an absolute path already
    // holds "/" here.
    if (out.empty()) return ".";
    // Without the check on `kept`, "/" would turn into "//".
    if (path.back() == '/' && !kept.empty()) out += '/';
    return out;
}

// Stops at one character so that "/" and "//" both end as "/" instead of empty. The result is a
// view into the caller's text.
std::string_view without_trailing_separators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The last component, or nothing for "/", "" and "..".
std::optional<std::string_view> file_name(std::string_view path) {
    path = without_trailing_separators(path);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "..") return std::nullopt;
    return name;
}

Result<std::string, std::string> path_arg(const CommandArgs& args) {
    return args.required<std::string>("path");
}

const OperationEntry kPathOperations[] = {
    {"resolve_directory",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(directory, args.required<std::int64_t>("directory"));
         KIVORO_ARG(below, args.optional<std::string>("path"));
         for (const BaseDirectory& base : kBaseDirectories) {
             if (base.number != directory) continue;
             KIVORO_ARG(path, base.resolve(env.context));
             if (!below || below->empty()) return json(path);
             // An absolute `path` replaces the base folder instead of going below it, though the
             // base must still resolve first.
             if (below->front() == '/') return json(normalize_text(*below));
             return json(normalize_text(path + "/" + *below));
         }
         return fail("unknown base directory: " + std::to_string(directory));
     }},
    {"resolve",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(paths, args.required<std::vector<std::string>>("paths"));
         std::string joined = QDir::currentPath().toStdString();
         for (const std::string& path : paths) {
             if (path.empty()) continue;
             // Each absolute path restarts the result: from /work, the paths "a", "/b", "c" give
             // /b/c.
             joined = path.front() == '/' ? path : joined + "/" + path;
         }
         // The view points into a temporary string that lives only to the end of this statement,
         // so it is copied here. Unlike normalize, no trailing separator is kept, except for the
         // root itself.
         return json(std::string(without_trailing_separators(normalize_text(joined))));
     }},
    {"normalize",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(path, path_arg(args));
         return json(normalize_text(path));
     }},
    {"join",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(paths, args.required<std::vector<std::string>>("paths"));
         std::string joined;
         for (const std::string& path : paths) {
             if (path.empty()) continue;
             // Unlike in resolve, a leading '/' on a later piece does not restart the path: "a"
             // and "/b" give "a//b", which normalizes to "a/b". If every piece is empty the answer
             // is ".".
             if (!joined.empty()) joined += '/';
             joined += path;
         }
         return json(normalize_text(joined));
     }},
    {"dirname",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(path, path_arg(args));
         const std::string_view trimmed = without_trailing_separators(path);
         if (trimmed.empty() || trimmed == "/") return fail("the path has no parent directory");
         const std::size_t slash = trimmed.rfind('/');
         if (slash == std::string_view::npos) return json("");
         // Keeping the slash in the cut lets "/a" give "/" and not an empty string; for "/a/b/"
         // the cut is "/a/", trimmed to "/a".
         return json(std::string(without_trailing_separators(trimmed.substr(0, slash + 1))));
     }},
    {"extname",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(path, path_arg(args));
         const auto name = file_name(path);
         const std::size_t dot = name ? name->rfind('.') : std::string_view::npos;
         // A leading dot does not start an extension, so ".profile" fails, while "a.tar.gz" gives
         // "gz" and "a." an empty string. A missing name leaves `dot` at npos, so this check also
         // keeps `name` from being dereferenced below.
         if (dot == std::string_view::npos || dot == 0) return fail("the path has no extension");
         return json(std::string(name->substr(dot + 1)));
     }},
    {"basename",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(path, path_arg(args));
         KIVORO_ARG(ext, args.optional<std::string>("ext"));
         const auto name = file_name(path);
         if (!name) return fail("the path has no file name");
         std::string_view base = *name;
         // The name must be longer than `ext`, so ".txt" with ext ".txt" stays whole. The match is
         // plain text: "a.txt" with "txt" leaves "a.".
         if (ext && !ext->empty() && base.size() > ext->size() && base.ends_with(*ext)) {
             base.remove_suffix(ext->size());
         }
         return json(std::string(base));
     }},
    {"is_absolute",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(path, path_arg(args));
         return json(!path.empty() && path.front() == '/');
     }},
};

}  // namespace

std::span<const OperationEntry> path_operations() {
    return kPathOperations;
}

}  // namespace kivoro::shell
