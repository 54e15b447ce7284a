/*
 * Saves the main window's state by combining what the window reports with what the page or the
 * store supplies. persist_window_state does the writing; the other two entry points first build a
 * full WindowState from the store through stored_state and then call it. The window is looked up
 * anew at each stage, and a lookup that finds none ends the command with an error.
 */
#include "lib/window/window_commands.hpp"

#include <algorithm>

#include "db/settings.hpp"

namespace kivoro {

namespace {

constexpr char kNoMainWindow[] = "main window not found";

}  // namespace

Status<std::string> persist_window_state(AppState& state, const MainWindowLookup& main_window,
                                         const WindowState& window_state) {
    auto window = main_window();
    if (!window) return fail(kNoMainWindow);
    // The window is changed before anything is stored, so a flag the window refuses does not get
    // into the settings.
    if (auto set = window->set_always_on_top(window_state.always_on_top); !set) return set;
    auto position = window->outer_position();
    if (!position) return fail(position.error());
    auto size = window->outer_size();
    if (!size) return fail(size.error());
    const std::uint32_t width = std::max(size->width, kMinimumWindowSize.width);
    const std::uint32_t height = std::max(size->height, kMinimumWindowSize.height);

    // Carries only the flags and the pet's point; the position and size stay at their defaults
    // here and go to save_settings as separate arguments.
    WindowSettings stored;
    stored.always_on_top = window_state.always_on_top;
    stored.scale = window_state.scale;
    stored.opacity = window_state.opacity;
    stored.pet_x = window_state.pet_x;
    stored.pet_y = window_state.pet_y;
    auto saved = with_db(state, [&](Database& db) -> DbResult<Unit> {
        if (auto r = save_settings(db, stored, position->x, position->y, width, height); !r) {
            return fail(r.error());
        }
        return Unit{};
    });
    if (!saved) return fail(saved.error());
    return {};
}

namespace {

// The stored window's flags with another always-on-top. The stored pet point belongs to the
// stored window only: after a change of the window's size it is not known until the page stores
// the window again.
Result<WindowState> stored_state(AppState& state, const MainWindowLookup& main_window,
                                 std::optional<bool> always_on_top) {
    // Checked before the store is read, so a missing window is reported ahead of any database
    // error.
    auto window = main_window();
    if (!window) return fail(kNoMainWindow);
    auto stored = with_db(state, [](Database& db) { return load_settings(db); });
    if (!stored) return fail(stored.error());
    WindowState next{always_on_top.value_or(stored->always_on_top), stored->scale, stored->opacity};
    auto size = window->outer_size();
    if (!size) return fail(size.error());
    // The size was raised to the minimum when it was saved, so the current size is raised the same
    // way before comparing; a window of 180 x 206 is stored as 200 x 206 and would otherwise look
    // resized at every save. When the sizes differ, the pet's point stays empty and the next save
    // stores it so.
    if (std::max(size->width, kMinimumWindowSize.width) == stored->width &&
        std::max(size->height, kMinimumWindowSize.height) == stored->height) {
        next.pet_x = stored->pet_x;
        next.pet_y = stored->pet_y;
    }
    return next;
}

}  // namespace

Status<std::string> update_always_on_top(AppState& state, const MainWindowLookup& main_window,
                                         bool always_on_top) {
    auto window = main_window();
    if (!window) return fail(kNoMainWindow);
    // Set ahead of the read from the store, so the window follows the request even if loading the
    // settings then fails, in which case nothing is saved. persist_window_state sets the same flag
    // once more.
    if (auto set = window->set_always_on_top(always_on_top); !set) return set;
    auto next = stored_state(state, main_window, always_on_top);
    if (!next) return fail(next.error());
    return persist_window_state(state, main_window, *next);
}

Status<std::string> persist_window_place(AppState& state, const MainWindowLookup& main_window) {
    // Passing no flag keeps the stored one, which persist_window_state then also applies to the
    // window again.
    auto next = stored_state(state, main_window, std::nullopt);
    if (!next) return fail(next.error());
    return persist_window_state(state, main_window, *next);
}

}  // namespace kivoro
