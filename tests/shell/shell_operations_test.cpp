// The shell operations the page reaches as "plugin:<group>|<operation>": a table of calls and
// answers per group, the handles of images, menus and tray icons, and one call of every
// granted operation.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <sstream>

#include "lib/app/app_context.hpp"
#include "run_operation.hpp"
#include "shell/ops/resource_table.hpp"
#include "support/temp_dir.hpp"

namespace kivoro::shell {
namespace {

using nlohmann::json;

struct Sent {
    std::string event;
    std::string payload;
};

// Runs operations against an environment without a window, the null argument of env, and records
// what they send to the page in sent. The callback holds the address of this object, so a fixture
// must stay where it was made and must outlive whatever can still send an event.
struct Fixture {
    AppContext context;
    std::vector<Sent> sent;
    ShellEnv env{context, nullptr, [this](std::string_view e, std::string_view p) {
                     // The views are copied into strings, since the text behind them need not last
                     // beyond the callback.
                     sent.push_back({std::string(e), std::string(p)});
                 }};
    Fixture() {
        context.product_name = "Kivoro";
        context.version = "0.1.10";
        context.identifier = "com.kivoro.desktop";
    }
    // Gives the raw result, for calls whose failure is what the test wants to see.
    OperationResult call(const std::string& group, const std::string& op,
                         const std::string& args = "{}") {
        return run_on_text(env, {group, op}, args);
    }
    // For calls that must succeed. A failure marks the test as failed but does not stop it: the
    // caller goes on with a JSON null, so tests that index the answer at once check its type with
    // ASSERT first.
    json value(const std::string& group, const std::string& op, const std::string& args = "{}") {
        auto result = call(group, op, args);
        EXPECT_TRUE(result.ok()) << group << "|" << op << " " << args << ": " << result.error();
        return result.ok() ? result.value() : json();
    }
};

// ok: the answer's JSON text; otherwise a part of the error text.
struct Case {
    // The fields are bare pointers. Text built with c_str() inside a run_cases call lives until
    // that call is over, so a Case must not be kept for longer.
    const char* op;
    const char* args;
    bool ok;
    const char* answer;
};

// Runs the rows in order against one fixture, so a row sees what the rows before it changed. A
// success is compared with the whole JSON text, a failure with only a part of the error.
void run_cases(Fixture& f, const std::string& group, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        auto result = f.call(group, c.op, c.args);
        const std::string where = group + "|" + c.op + " " + c.args;
        // ASSERT leaves only this function: the remaining rows are skipped, but the calling test
        // goes on, including its clean-up.
        ASSERT_EQ(result.ok(), c.ok)
            << where << ": " << (result.ok() ? result.value().dump() : result.error());
        if (c.ok) {
            EXPECT_EQ(result.value().dump(), c.answer) << where;
        } else {
            EXPECT_NE(result.error().find(c.answer), std::string::npos)
                << where << ": " << result.error();
        }
    }
}

TEST(PathOperations, LexicalPaths) {
    Fixture f;
    // No file needs to exist for these rows. In "/a/./b/../c//d/" the dot goes, b and ".." cancel
    // out, the double slash shrinks and the last slash stays. "/../.." cannot climb above the
    // root, while "../../x/.." keeps its leading dots. join treats "/b/" as one more piece, so
    // a/b/../c becomes a/c; resolve starts over at "/q" and drops the last slash.
    run_cases(f, "path",
              {
                  {"normalize", R"({"path":"/a/./b/../c//d/"})", true, R"("/a/c/d/")"},
                  {"normalize", R"({"path":"../../x/.."})", true, R"("../..")"},
                  {"normalize", R"({"path":"/../.."})", true, R"("/")"},
                  {"normalize", R"({"path":""})", true, R"(".")"},
                  {"join", R"({"paths":["a","","/b/","../c"]})", true, R"("a/c")"},
                  {"join", R"({"paths":[]})", true, R"(".")"},
                  {"resolve", R"({"paths":["/x/y","../z","/q","w/"]})", true, R"("/q/w")"},
                  {"dirname", R"({"path":"/a/b/c.txt"})", true, R"("/a/b")"},
                  {"dirname", R"({"path":"/a//"})", true, R"("/")"},
                  {"dirname", R"({"path":"/"})", false, "no parent directory"},
                  {"basename", R"({"path":"/a/b/c.tar.gz","ext":".gz"})", true, R"("c.tar")"},
                  {"basename", R"({"path":"/a/b/"})", true, R"("b")"},
                  {"basename", R"({"path":"/a/.."})", false, "no file name"},
                  {"extname", R"({"path":"/a/c.tar.gz"})", true, R"("gz")"},
                  {"extname", R"({"path":"/home/.bashrc"})", false, "no extension"},
                  {"is_absolute", R"({"path":"/etc"})", true, "true"},
                  {"is_absolute", R"({"path":"etc"})", true, "false"},
                  {"normalize", "{}", false, "missing required key path"},
                  {"join", R"({"paths":"a"})", false, "invalid args `paths`"},
              });
}

TEST(PathOperations, TheAppsFoldersFollowItsIdentifier) {
    Fixture f;
    test::TempDir home;
    const std::string data = (home / "data").string();
    const std::string config = (home / "config").string();
    // The variables are set after the fixture was built and still count, so the folders are worked
    // out when the operation is called.
    qputenv("XDG_DATA_HOME", data.c_str());
    qputenv("XDG_CONFIG_HOME", config.c_str());
    const std::string app_data = "\"" + data + "/com.kivoro.desktop\"";
    run_cases(
        f, "path",
        {
            {"resolve_directory", R"({"directory":14})", true, app_data.c_str()},
            {"resolve_directory", R"({"directory":15})", true, app_data.c_str()},
            {"resolve_directory", R"({"directory":13,"path":"a/../settings.json"})", true,
             ("\"" + config + "/com.kivoro.desktop/settings.json\"").c_str()},
            {"resolve_directory", R"({"directory":99})", false, "unknown base directory"},
            {"resolve_directory", R"({"directory":"AppData"})", false, "invalid args `directory`"},
        });
    // The variables are removed, not put back, so later tests in this process see them unset.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

// The picture is one colour, so its first pixel is known: red 10, green 20, blue 30, opaque.
json png_bytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(QColor(10, 20, 30, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    json list = json::array();
    // A plain char may be signed, and the first byte of a PNG, 0x89, would then become -119, which
    // is not accepted as a byte.
    for (char c : bytes) list.push_back(static_cast<unsigned char>(c));
    return list;
}

// Pixels go in and come out as four numbers each, so the 2 by 1 picture has eight. An operation
// that makes an image answers with a number, and later calls name the image by it as rid.
TEST(ImageOperations, HandlesOfDecodedAndRawImages) {
    Fixture f;
    const json raw = f.value("image", "new", R"({"rgba":[1,2,3,4,5,6,7,8],"width":2,"height":1})");
    ASSERT_TRUE(raw.is_number());
    const std::string rid = "{\"rid\":" + raw.dump() + "}";
    EXPECT_EQ(f.value("image", "rgba", rid).dump(), "[1,2,3,4,5,6,7,8]");
    EXPECT_EQ(f.value("image", "size", rid).dump(), R"({"height":1,"width":2})");

    const json png = f.value("image", "from_bytes", json{{"bytes", png_bytes(3, 2)}}.dump());
    const std::string png_rid = "{\"rid\":" + png.dump() + "}";
    EXPECT_EQ(f.value("image", "size", png_rid).dump(), R"({"height":2,"width":3})");
    // The first number is the red of the first pixel, which shows that the decoded pixels come out
    // in RGBA order.
    EXPECT_EQ(f.value("image", "rgba", png_rid)[0], 10);

    // A large picture keeps its handle, but its pixels are not sent as numbers.
    const json large =
        f.value("image", "from_bytes", json{{"bytes", png_bytes(2100, 2100)}}.dump());
    const std::string large_rid = "{\"rid\":" + large.dump() + "}";
    EXPECT_EQ(f.value("image", "size", large_rid).dump(), R"({"height":2100,"width":2100})");
    auto pixels = f.call("image", "rgba", large_rid);
    ASSERT_FALSE(pixels.ok());
    EXPECT_EQ(pixels.error(), "image too large to send: 2100 x 2100");

    // The handle is closed through the resources group, and from then on the image operations no
    // longer know it either.
    EXPECT_TRUE(f.call("resources", "close", rid).ok());
    run_cases(f, "image",
              {
                  {"size", rid.c_str(), false, "is not open"},
                  {"new", R"({"rgba":[1,2,3],"width":1,"height":1})", false, "expected 4"},
                  {"new", R"({"rgba":[],"width":0,"height":0})", false, "invalid image size"},
                  {"new", R"({"rgba":[1,2,3,256],"width":1,"height":1})", false,
                   "expected a list of bytes"},
                  {"from_bytes", R"({"bytes":[1,2,3,4]})", false, "unsupported or damaged"},
                  {"from_bytes", R"({"bytes":"iVBOR"})", false, "expected a list of bytes"},
                  {"from_path", R"({"path":"/etc/passwd"})", false,
                   "forbidden path: /etc/passwd (outside the allowed file scope)"},
              });
    // Closing a handle twice is an error, not a silent success.
    run_cases(f, "resources", {{"close", rid.c_str(), false, "is not open"}});
}

// Follows one menu through its life: built from a nested description, read, changed, triggered,
// taken apart, and then asked for things it must refuse. An entry is answered as a list of handle,
// id and kind, which is why the checks index 0, 1 and 2.
TEST(MenuOperations, BuildsChangesAndAnswersForItems) {
    Fixture f;
    const json menu = f.value("menu", "new", R"({"kind":"Menu","options":{"id":"pet","items":[
        {"id":"feed","text":"Feed","accelerator":"CmdOrCtrl+F"},
        {"id":"mute","text":"Mute","checked":true},
        {"item":"Separator"},
        {"id":"more","text":"More","items":[{"id":"deep","text":"Deep"}]}]}})");
    ASSERT_TRUE(menu.is_array());
    EXPECT_EQ(menu[1], "pet");
    // The pieces of JSON text are left open on purpose, so that each call can add its own keys and
    // the closing brace.
    const std::string m = "\"rid\":" + menu[0].dump() + ",\"kind\":\"Menu\"";
    const json items = f.value("menu", "items", "{" + m + "}");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0][1], "feed");
    // The kinds were not named in the description. They follow from the keys: "checked" makes a
    // Check, "item" a Predefined and "items" a Submenu.
    EXPECT_EQ(items[1][2], "Check");
    EXPECT_EQ(items[2][2], "Predefined");
    EXPECT_EQ(items[3][2], "Submenu");
    const std::string feed = "{\"rid\":" + items[0][0].dump() + ",\"kind\":\"MenuItem\"";
    // No kind is given for this item, so its calls also show that a handle is enough to find it.
    const std::string mute = "{\"rid\":" + items[1][0].dump();

    EXPECT_EQ(f.value("menu", "text", feed + "}"), "Feed");
    EXPECT_TRUE(f.call("menu", "set_text", feed + ",\"text\":\"Snack\"}").ok());
    EXPECT_EQ(f.value("menu", "text", feed + "}"), "Snack");
    EXPECT_TRUE(f.call("menu", "set_enabled", feed + ",\"enabled\":false}").ok());
    EXPECT_EQ(f.value("menu", "is_enabled", feed + "}"), false);
    EXPECT_EQ(f.value("menu", "is_checked", mute + "}"), true);
    EXPECT_TRUE(f.call("menu", "set_checked", mute + ",\"checked\":false}").ok());
    EXPECT_EQ(f.value("menu", "is_checked", mute + "}"), false);
    // The search goes into submenus: "deep" sits inside "more". An unknown id answers null and is
    // not an error.
    EXPECT_EQ(f.value("menu", "get", "{" + m + ",\"id\":\"deep\"}")[1], "deep");
    EXPECT_TRUE(f.value("menu", "get", "{" + m + ",\"id\":\"nope\"}").is_null());

    // Choosing an item tells the page its id.
    auto node = find_menu_node(items[1][0].get<ResourceId>());
    ASSERT_TRUE(node.ok());
    node.value()->action()->trigger();
    // Exactly one event means that the set_checked call above sent nothing; only the trigger did.
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].event, kMenuEvent);
    EXPECT_EQ(f.sent[0].payload, R"({"id":"mute"})");

    // The menu holds feed, mute, separator and more, so position 2 is the separator. A position
    // past the end answers null.
    EXPECT_EQ(f.value("menu", "remove_at", "{" + m + ",\"position\":2}")[2], "Predefined");
    EXPECT_TRUE(f.value("menu", "remove_at", "{" + m + ",\"position\":9}").is_null());
    EXPECT_TRUE(
        f.call("menu", "insert", "{" + m + ",\"position\":0,\"items\":[{\"text\":\"First\"}]}")
            .ok());
    // After the separator left and First came in at 0, the order is First, feed, mute, more.
    // Taking mute out leaves the three entries counted below.
    EXPECT_TRUE(f.call("menu", "remove", "{" + m + ",\"item\":" + items[1].dump() + "}").ok());
    const json after = f.value("menu", "items", "{" + m + "}");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(f.value("menu", "text", "{\"rid\":" + after[0][0].dump() + "}"), "First");
    // The removed item is still held through node, but its action no longer belongs to a menu.
    EXPECT_EQ(node.value()->action()->associatedObjects().size(), 0);
    EXPECT_TRUE(f.call("menu", "popup", "{" + m + ",\"at\":{\"Logical\":{\"x\":5,\"y\":5}}}").ok());

    const std::string sub = "{\"rid\":" + items[3][0].dump() + ",\"kind\":\"Submenu\"";
    // The handles from above are reused for calls that must fail, apart from clearing the
    // accelerator with null. A kind that does not fit the handle is refused, and so is a menu
    // inside a submenu or a submenu inside itself. Position 7 in a menu of three is an error for
    // insert, while remove_at answered null.
    run_cases(f, "menu",
              {
                  {"append", (sub + ",\"items\":[[" + menu[0].dump() + ",\"Menu\"]]}").c_str(),
                   false, "cannot be an item of another menu"},
                  {"append", (sub + ",\"items\":[" + items[3].dump() + "]}").c_str(), false,
                   "cannot contain itself"},
                  {"items", (feed + "}").c_str(), false, "has no items"},
                  {"is_checked", (feed + "}").c_str(), false, "no such property"},
                  {"text", ("{" + m + "}").c_str(), false, "no such property"},
                  {"text", (feed.substr(0, feed.find(",\"kind")) + ",\"kind\":\"Check\"}").c_str(),
                   false, "is a MenuItem, not a Check"},
                  {"set_accelerator", (feed + ",\"accelerator\":\"Ctrl+Nonsense\"}").c_str(), false,
                   "invalid accelerator"},
                  {"set_accelerator", (feed + ",\"accelerator\":null}").c_str(), true, "null"},
                  {"insert", ("{" + m + ",\"position\":7,\"items\":[]}").c_str(), false,
                   "position out of range"},
                  {"new", R"({"kind":"Predefined","options":{"item":"Services"}})", false,
                   "exists only on macOS"},
                  {"new", R"({"kind":"Predefined","options":{"item":"Teleport"}})", false,
                   "unknown predefined menu item"},
                  {"new", R"({"kind":"Window"})", false, "unknown menu item kind"},
                  {"set_as_app_menu", ("{" + m + "}").c_str(), false, "has no menu bar"},
                  {"set_as_windows_menu_for_nsapp", ("{" + m + "}").c_str(), false,
                   "exists only on macOS"},
              });
    // A failed call leaves no handles of the items it made on the way.
    const json before = f.value("menu", "new", R"({"kind":"MenuItem","options":{"text":"x"}})");
    // The first item, "a", can be made, and the unknown "Teleport" then makes the whole call fail.
    EXPECT_FALSE(f.call("menu", "new",
                        R"({"kind":"Menu","options":{"items":[{"text":"a"},{"item":"Teleport"}]}})")
                     .ok());
    // If "a" had kept its handle, it would be found under the number after the one handed out just
    // before.
    EXPECT_FALSE(find_resource(before[0].get<ResourceId>() + 1).ok());

    const json standard = f.value("menu", "create_default");
    EXPECT_EQ(f.value("menu", "items", "{\"rid\":" + standard[0].dump() + "}").size(), 4u);
}

TEST(TrayOperations, IconsByIdWithTheirMenuAndClicks) {
    Fixture f;
    const json menu =
        f.value("menu", "new", R"({"kind":"Menu","options":{"items":[{"text":"Hi"}]}})");
    // The menu is passed as a pair of handle and kind. Since its first element is a number and not
    // a string, the braces become a JSON array and not an object. The icon is given as raw pixels,
    // 1 by 1 with four bytes.
    const json tray = f.value(
        "tray", "new",
        json{{"options",
              {{"id", "pet-tray"},
               {"tooltip", "Kivoro"},
               {"menu", {menu[0], "Menu"}},
               {"icon", {{"rgba", json::array({1, 2, 3, 4})}, {"width", 1}, {"height", 1}}}}}}
            .dump());
    ASSERT_TRUE(tray.is_array());
    EXPECT_EQ(tray[1], "pet-tray");
    const std::string rid = "{\"rid\":" + tray[0].dump();
    // While the first handle is open, asking by id gives that same handle and not a second one.
    EXPECT_EQ(f.value("tray", "get_by_id", R"({"id":"pet-tray"})"), tray[0]);
    EXPECT_TRUE(f.value("tray", "get_by_id", R"({"id":"other"})").is_null());

    auto node = find_tray(tray[0].get<ResourceId>());
    ASSERT_TRUE(node.ok());
    EXPECT_EQ(node.value()->icon->toolTip(), "Kivoro");
    // The icon shows the very menu object that the menu's handle stands for, not a copy of it.
    EXPECT_EQ(node.value()->icon->contextMenu(), node.value()->menu->menu.get());
    // The signal is emitted by hand, as no user can click an icon during the test.
    Q_EMIT node.value()->icon->activated(QSystemTrayIcon::DoubleClick);
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].event, kTrayEvent);
    // The payload is parsed and checked by key, because the position depends on the screen; only
    // its presence is tested.
    const json event = json::parse(f.sent[0].payload);
    EXPECT_EQ(event["type"], "DoubleClick");
    EXPECT_EQ(event["id"], "pet-tray");
    EXPECT_TRUE(event["position"].contains("x"));

    // The rows run against the same icon, so the new tooltip and the removed menu are still in
    // place for the checks after the table. Taking an id that is in use is refused, and so is a
    // menu handle that is not open.
    run_cases(
        f, "tray",
        {
            {"set_tooltip", (rid + ",\"tooltip\":\"Bye\"}").c_str(), true, "null"},
            {"set_visible", (rid + ",\"visible\":false}").c_str(), true, "null"},
            {"set_menu", (rid + ",\"menu\":null}").c_str(), true, "null"},
            {"set_icon", (rid + ",\"icon\":\"/etc/passwd\"}").c_str(), false,
             "forbidden path: /etc/passwd"},
            {"set_show_menu_on_left_click", (rid + ",\"onLeft\":false}").c_str(), true, "null"},
            {"set_temp_dir_path", (rid + ",\"path\":\"/tmp\"}").c_str(), true, "null"},
            {"set_title", (rid + ",\"title\":\"3\"}").c_str(), false, "show no title"},
            {"set_icon_as_template", (rid + ",\"asTemplate\":true}").c_str(), false,
             "only on macOS"},
            {"new", R"({"options":{"id":"pet-tray"}})", false, "already exists"},
            {"new", R"({"options":{"menu":[999999,"Menu"]}})", false, "is not open"},
            {"set_tooltip", R"({"rid":999999,"tooltip":"x"})", false, "is not open"},
        });
    // An answer of null says only that the call succeeded, so the icon itself is asked whether the
    // change arrived.
    EXPECT_EQ(node.value()->icon->toolTip(), "Bye");
    EXPECT_EQ(node.value()->icon->contextMenu(), nullptr);

    // Closing the handle keeps the icon; removing it by id drops it and its handles.
    EXPECT_TRUE(f.call("resources", "close", rid + "}").ok());
    const json again = f.value("tray", "get_by_id", R"({"id":"pet-tray"})");
    EXPECT_TRUE(again.is_number());
    EXPECT_TRUE(f.call("tray", "remove_by_id", R"({"id":"pet-tray"})").ok());
    EXPECT_TRUE(f.value("tray", "get_by_id", R"({"id":"pet-tray"})").is_null());
    // The handle obtained a moment ago, while the icon still existed, is dead as well.
    EXPECT_FALSE(
        f.call("tray", "set_visible", "{\"rid\":" + again.dump() + ",\"visible\":true}").ok());
}

// Events a, b and c reach the page: by the bare label, by Any and by the window's label. Events d
// and e name another label, so they succeed with null but send nothing; f and g are refused for
// their arguments.
TEST(EventOperations, EmitToReachesThePageOnlyForItsTargets) {
    Fixture f;
    run_cases(f, "event",
              {
                  {"emit_to", R"({"target":"main","event":"a","payload":1})", true, "null"},
                  {"emit_to", R"({"target":{"kind":"Any"},"event":"b"})", true, "null"},
                  {"emit_to", R"({"target":{"kind":"WebviewWindow","label":"main"},"event":"c"})",
                   true, "null"},
                  {"emit_to", R"({"target":{"kind":"Window","label":"other"},"event":"d"})", true,
                   "null"},
                  {"emit_to", R"({"target":"other","event":"e"})", true, "null"},
                  {"emit_to", R"({"target":{"kind":"Moon"},"event":"f"})", false,
                   "expected a label or {kind, label}"},
                  {"emit_to", R"({"event":"g"})", false, "missing required key target"},
              });
    ASSERT_EQ(f.sent.size(), 3u);
    EXPECT_EQ(f.sent[0].event, "a");
    EXPECT_EQ(f.sent[0].payload, "1");
    // This is event b, which came without a payload; the page gets the JSON text null, not an
    // empty string.
    EXPECT_EQ(f.sent[1].payload, "null");
    EXPECT_EQ(f.sent[2].event, "c");
}

// Operations that need the window say that it is missing, while the lists of windows and webviews
// are empty and the monitor questions still work. A label other than the main one fails with its
// own error.
TEST(AppAndWindowOperations, AnswersWithoutTheWindow) {
    Fixture f;
    run_cases(f, "app",
              {
                  {"bundle_type", "{}", true, "null"},
                  {"register_listener", R"({"event":"back-button"})", false, "only on Android"},
                  {"remove_listener", R"({"event":"back-button"})", false, "only on Android"},
              });
    run_cases(f, "window",
              {
                  {"is_visible", "{}", false, "main window not found"},
                  {"inner_size", "{}", false, "main window not found"},
                  {"theme", "{}", false, "main window not found"},
                  {"get_all_windows", "{}", true, "[]"},
                  {"get_all_windows", R"({"label":"other"})", false, "window not found"},
                  {"monitor_from_point", R"({"x":-100000,"y":-100000})", true, "null"},
                  {"monitor_from_point", R"({"x":"left"})", false, "invalid args `x`"},
                  {"set_page_view", R"({"panelOpen":true,"panelSide":"left","petX":1,"petY":2})",
                   false, "main window not found"},
              });
    run_cases(f, "webview",
              {
                  {"get_all_webviews", "{}", true, "[]"},
                  {"get_all_webviews", R"({"label":"settings"})", false, "webview not found"},
                  {"webview_size", "{}", false, "main window not found"},
                  {"internal_toggle_devtools", "{}", false, "main window not found"},
              });
    const json monitors = f.value("window", "available_monitors");
    // ASSERT ends the test here if there is no monitor, before the first entry is read.
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors[0].contains("workArea"));
    // The point lies just inside the top left corner of the desktop, which is taken to belong to
    // the first monitor in the list.
    const json first = f.value("window", "monitor_from_point", R"({"x":1,"y":1})");
    EXPECT_EQ(first["name"], monitors[0]["name"]);
}

std::vector<std::string> granted_operations() {
    // The path is built from the source folder fixed at compile time, so the folder the test is
    // started from does not matter.
    std::ifstream in(std::string(KIVORO_SOURCE_DIR) + "/bundle/permissions.json");
    std::stringstream text;
    text << in.rdbuf();
    const json permissions = json::parse(text.str(), nullptr, false);
    std::vector<std::string> names;
    for (const json& name : permissions.value("permissions", json::array())) {
        names.push_back(name.get<std::string>());
    }
    return names;
}

// Operations that would end the test, change the machine, wait for the user or the network:
// only checked to have a body.
constexpr std::string_view kNotCalled[] = {
    "process:exit",     "process:restart",
    "autostart:enable", "autostart:disable",
    "dialog:open",      "dialog:save",
    "dialog:message",   "updater:check",
    "updater:download", "updater:download_and_install",
    "updater:install",
};

TEST(GrantedOperations, EveryOneHasABodyAndSurvivesGarbage) {
    Fixture f;
    const std::vector<std::string> names = granted_operations();
    // A lower bound on the count keeps the loop from passing without having checked anything, as
    // it would on a short or empty list.
    ASSERT_GT(names.size(), 100u);
    // Three kinds of bad arguments: no keys at all, a list where an object belongs, and an object
    // whose known keys hold wrong types or values out of range, such as a byte of -1 or a width of
    // -1.
    const std::string garbage[] = {
        "{}",
        "[1,2]",
        R"({"rid":4294967295,"kind":7,"items":"x","item":{},"path":[1],"paths":"x","options":5,
            "icon":{},"menu":[0],"at":"x","position":-1,"directory":1.5,"target":[],"event":null,
            "id":3,"rgba":{},"bytes":[-1],"width":-1,"height":1e30,"x":null,"y":{}})",
    };
    for (const std::string& name : names) {
        // Names are written as "group:operation" here, so "process:exit" splits into process and
        // exit. The bridge joins the same two parts with "|".
        const auto colon = name.find(':');
        ASSERT_NE(colon, std::string::npos) << name;
        const ShellOperationName op{name.substr(0, colon), name.substr(colon + 1)};
        // This comes before the skip below, so operations that are not called are still checked
        // for a body.
        EXPECT_TRUE(has_shell_operation(op)) << name;
        if (std::find(std::begin(kNotCalled), std::end(kNotCalled), name) != std::end(kNotCalled)) {
            continue;
        }
        for (const std::string& args : garbage) {
            auto result = f.call(op.group, op.operation, args);
            // Success and failure are both fine, since some operations need no arguments. What
            // must not happen is a crash, or an error saying the operation is not available.
            if (!result.ok()) {
                EXPECT_EQ(result.error().find("not available"), std::string::npos)
                    << name << ": " << result.error();
            }
        }
    }
    // Some of these calls may have opened handles, so they are closed here while the fixture still
    // exists.
    close_all_resources();
}

}  // namespace
}  // namespace kivoro::shell
