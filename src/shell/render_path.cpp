/*
 * Chooses between full and low-power drawing from an environment variable or, failing that, from
 * the name OpenGL reports for its renderer. The choice and its effect are separate steps:
 * choose_render_path only probes and logs, and apply_render_path then sets Qt Quick's graphics
 * API. When the probe learns nothing, the result is low power.
 */
#include "shell/render_path.hpp"

#include <spdlog/spdlog.h>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "records/text.hpp"

namespace kivoro::shell {

namespace {

// Must be lower case: the renderer's name is lowercased before these are searched in it.
constexpr std::string_view kSoftwareRenderers[] = {
    "llvmpipe",
    "softpipe",
    "swrast",
    "swiftshader",
    "software rasterizer",
    "gdi generic",
    "microsoft basic render",
};

// GL_RENDERER of a throw-away offscreen context; empty when there is no OpenGL.
std::string probe_gl_renderer() {
    // Declared before the context, so it is destroyed after the context that was current on it.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is current, because the string belongs to the OpenGL
    // implementation.
    std::string renderer = name != nullptr ? name : "";
    context.doneCurrent();
    return renderer;
}

}  // namespace

std::optional<RenderPath> render_path_from_env(std::string_view value) {
    if (value == "low-power") return RenderPath::low_power;
    if (value == "full") return RenderPath::full;
    return std::nullopt;
}

bool is_software_renderer(std::string_view gl_renderer) {
    const std::string name = lowercase_ascii(gl_renderer);
    // A substring is enough, since drivers add details: "llvmpipe (LLVM, 256 bits)" matches
    // "llvmpipe".
    return std::any_of(std::begin(kSoftwareRenderers), std::end(kSoftwareRenderers),
                       [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

RenderPath choose_render_path() {
    // An empty variable counts as unset and goes to the probe without a warning.
    if (const char* forced = std::getenv(kRenderVariable); forced != nullptr && *forced != '\0') {
        if (auto path = render_path_from_env(forced)) return *path;
        spdlog::warn("{}={} is neither low-power nor full; probing OpenGL", kRenderVariable,
                     forced);
    }
    const std::string renderer = probe_gl_renderer();
    const RenderPath path = renderer.empty() || is_software_renderer(renderer)
                                ? RenderPath::low_power
                                : RenderPath::full;
    spdlog::info("OpenGL renderer \"{}\": {} rendering", renderer, render_path_name(path));
    return path;
}

void apply_render_path(RenderPath path) {
    // Through the API rather than QT_QUICK_BACKEND, which programs the app starts would inherit.
    if (path == RenderPath::low_power && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        // The full path changes nothing and leaves the graphics API to Qt.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

const char* render_path_name(RenderPath path) {
    return path == RenderPath::low_power ? "low-power" : "full";
}

}  // namespace kivoro::shell
