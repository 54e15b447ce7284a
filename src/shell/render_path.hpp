#pragma once

#include <optional>
#include <string_view>

namespace kivoro::shell {

// How the window draws: `full` is the web engine's own frame rate with every effect; `low_power`
// (no GPU) samples the animations at a low frame rate and draws Qt Quick in software.
enum class RenderPath { full, low_power };

// Forces a path: "low-power" or "full".
inline constexpr char kRenderVariable[] = "KIVORO_RENDER";

// The path the environment asks for, if any (any other value asks for none).
std::optional<RenderPath> render_path_from_env(std::string_view value);

// True for the OpenGL renderer names of software rasterisers (llvmpipe, softpipe, ...).
bool is_software_renderer(std::string_view gl_renderer);

// The path for this start: the environment's, else low power when OpenGL is missing or drawn
// in software. Needs the QGuiApplication; must run before the first web view exists.
RenderPath choose_render_path();

// Sets up Qt for the path (the software Qt Quick back end for low power, unless the environment
// already names one). Must run before the first web view exists.
void apply_render_path(RenderPath path);

// The name the page sees: "low-power" or "full".
const char* render_path_name(RenderPath path);

}  // namespace kivoro::shell
