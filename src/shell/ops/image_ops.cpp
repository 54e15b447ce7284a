// plugin:image|…: images by handle. A path is read only inside the file scope (the path the
// last open dialog returned), like plugin:fs.

#include <QByteArray>
#include <QFileInfo>
#include <cstring>

#include "shell/ops/image_arg.hpp"
#include "shell/ops/resource_table.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// The largest image whose pixels are sent to the page as a list of numbers (2048 x 2048).
constexpr qsizetype kMaxRgbaAnswerBytes = 16 * 1024 * 1024;

Result<QByteArray, std::string> bytes_of(const json& value, const CommandArgs& args,
                                         std::string_view key) {
    const auto bad = [&] {
        return fail(command_args_error(args.command(), key, "expected a list of bytes (0 to 255)"));
    };
    if (!value.is_array()) return bad();
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(value.size()));
    for (const json& item : value) {
        if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) return bad();
        bytes.append(static_cast<char>(item.get<std::uint64_t>()));
    }
    return bytes;
}

Result<QImage, std::string> decoded(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) return fail("unsupported or damaged image data");
    return image.convertToFormat(QImage::Format_RGBA8888);
}

Result<QImage, std::string> from_path(const std::string& path) {
    auto chosen = take_opened_path(path);
    if (!chosen) return fail("forbidden path: " + path + " (outside the allowed file scope)");
    QImage image(chosen.value());
    if (image.isNull()) return fail("failed to read image: " + path);
    return image.convertToFormat(QImage::Format_RGBA8888);
}

Result<QImage, std::string> from_rgba(const json& rgba, std::int64_t width, std::int64_t height,
                                      const CommandArgs& args, std::string_view key) {
    KIVORO_ARG(bytes, bytes_of(rgba, args, key));
    if (width <= 0 || height <= 0 || width > 65'535 || height > 65'535) {
        return fail("invalid image size: " + std::to_string(width) + " x " +
                    std::to_string(height));
    }
    const std::int64_t expected = width * height * 4;
    if (bytes.size() != expected) {
        return fail("invalid image: " + std::to_string(bytes.size()) + " bytes of RGBA for " +
                    std::to_string(width) + " x " + std::to_string(height) + " (expected " +
                    std::to_string(expected) + ")");
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), bytes.constData() + std::int64_t{y} * width * 4,
                    static_cast<std::size_t>(width * 4));
    }
    return image;
}

Result<ResourceId, std::string> image_handle(Result<QImage, std::string> image) {
    if (!image) return fail(image.error());
    return add_resource(std::make_shared<QImage>(std::move(image).value()));
}

Result<std::shared_ptr<QImage>, std::string> image_of(const CommandArgs& args) {
    KIVORO_ARG(rid, args.required<std::uint32_t>("rid"));
    return find_image(rid);
}

const OperationEntry kImageOperations[] = {
    {"new",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(raw, args.raw("rgba"));
         KIVORO_ARG(width, args.required<std::int64_t>("width"));
         KIVORO_ARG(height, args.required<std::int64_t>("height"));
         const json rgba = raw ? json::parse(*raw, nullptr, false) : json();
         KIVORO_ARG(rid, image_handle(from_rgba(rgba, width, height, args, "rgba")));
         return json(rid);
     }},
    {"from_bytes",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(raw, args.raw("bytes"));
         KIVORO_ARG(bytes,
                    bytes_of(raw ? json::parse(*raw, nullptr, false) : json(), args, "bytes"));
         KIVORO_ARG(rid, image_handle(decoded(bytes)));
         return json(rid);
     }},
    {"from_path",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(path, args.required<std::string>("path"));
         KIVORO_ARG(rid, image_handle(from_path(path)));
         return json(rid);
     }},
    {"rgba",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(image, image_of(args));
         if (image->sizeInBytes() > kMaxRgbaAnswerBytes) {
             return fail("image too large to send: " + std::to_string(image->width()) + " x " +
                         std::to_string(image->height()));
         }
         json bytes = json::array();
         for (int y = 0; y < image->height(); ++y) {
             const uchar* line = image->constScanLine(y);
             for (int x = 0; x < image->width() * 4; ++x) bytes.push_back(line[x]);
         }
         return bytes;
     }},
    {"size",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(image, image_of(args));
         return json{{"width", image->width()}, {"height", image->height()}};
     }},
};

}  // namespace

Result<std::optional<QImage>, std::string> image_arg(const CommandArgs& args,
                                                     std::string_view key) {
    KIVORO_ARG(raw, args.raw(key));
    if (!raw) return std::optional<QImage>();
    return image_value(json::parse(*raw, nullptr, false), args, key);
}

Result<std::optional<QImage>, std::string> image_value(const json& value, const CommandArgs& args,
                                                       std::string_view key) {
    if (value.is_null()) return std::optional<QImage>();
    Result<QImage, std::string> image = fail(command_args_error(
        args.command(), key, "expected an image handle, image bytes, a path or raw RGBA"));
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX) {
        auto found = find_image(static_cast<ResourceId>(value.get<std::uint64_t>()));
        if (!found) return fail(found.error());
        image = **found;
    } else if (value.is_array()) {
        KIVORO_ARG(bytes, bytes_of(value, args, key));
        image = decoded(bytes);
    } else if (value.is_string()) {
        image = from_path(value.get<std::string>());
    } else if (value.is_object() && value.contains("rgba") && value.contains("width") &&
               value.contains("height") && value["width"].is_number_integer() &&
               value["height"].is_number_integer()) {
        image = from_rgba(value["rgba"], value["width"].get<std::int64_t>(),
                          value["height"].get<std::int64_t>(), args, key);
    }
    if (!image) return fail(image.error());
    return std::optional<QImage>(std::move(image).value());
}

std::span<const OperationEntry> image_operations() {
    return kImageOperations;
}

}  // namespace kivoro::shell
