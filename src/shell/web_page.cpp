/*
 * Decides which addresses the web view may show and where the others go. Navigation on the app's
 * own scheme continues, an http(s) link in the main frame or a new window goes to the system
 * browser, and the rest is refused; a load that fails or ends elsewhere leads back to the start
 * page. The page also answers feature requests, serves file inputs with the app's dialog and
 * passes console messages to the log.
 */
#include "shell/web_page.hpp"

#include <spdlog/spdlog.h>
#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QTimer>

#include "lib/computer/platform_programs.hpp"
#include "lib/computer/system_open.hpp"
#include "shell/app_dialogs.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/dialog_start.hpp"

namespace kivoro::shell {

namespace {

// The dialog's filter for an input's accepted types: extensions (".pdf") and types, a family
// ("image/*") by all its known file patterns; none when nothing is named.
QString name_filter(const QStringList& accepted, const QString& files) {
    QStringList patterns;
    const QMimeDatabase types;
    for (const QString& entry : accepted) {
        const QString item = entry.trimmed();
        if (item.startsWith(QLatin1Char('.'))) {
            patterns << QLatin1Char('*') + item;
        } else if (item.endsWith(QLatin1String("/*"))) {
            const QString family = item.chopped(1);
            for (const QMimeType& type : types.allMimeTypes()) {
                if (type.name().startsWith(family)) patterns << type.globPatterns();
            }
        } else if (const QMimeType type = types.mimeTypeForName(item); type.isValid()) {
            patterns << type.globPatterns();
        }
    }
    patterns.removeDuplicates();
    // Unknown types add no pattern, so a list of nothing else also ends up without a filter.
    if (patterns.isEmpty()) return {};
    // With "Files" as the label, ".pdf" gives "Files (*.pdf)".
    return QStringLiteral("%1 (%2)").arg(files, patterns.join(QLatin1Char(' ')));
}

bool is_web_url(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// A page that exists only to catch the address of a new window and hand it to the browser.
class ExternalLinkPage : public QWebEnginePage {
  public:
    ExternalLinkPage(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent) {}

  protected:
    // Returning false keeps the address from loading here. The engine is still inside this call,
    // so the page may only be deleted later, from the event loop.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        open_external(url);
        deleteLater();
        return false;
    }
};

}  // namespace

// Through the core's opener, so the browser gets neither the app's secrets nor its descriptors.
void open_external(const QUrl& url) {
    // Tested here because ExternalLinkPage passes on whatever address it receives.
    if (!is_web_url(url)) return;
    auto opened = open_with_system(url.toString(QUrl::FullyEncoded).toStdString(), host_programs());
    if (!opened.ok()) spdlog::warn("could not open a link in the browser: {}", opened.error());
}

KivoroPage::KivoroPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    // A page that cannot be loaded (or any page but ours) would leave the window without the
    // pet until a restart: go back to our own start page instead.
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && is_own_page()) return;
        const QUrl start(QString::fromLatin1(kStartUrl));
        const QUrl failed = requestedUrl();
        // Loading the start page again after its own failure could repeat without end, so this
        // case stops at a warning.
        if (failed == start) {
            spdlog::warn("the app's own page could not be loaded");
            return;
        }
        // The query is left out of the log, as it may carry data of the page.
        spdlog::warn("the page could not stay on {}: back to the app's own page",
                     failed.toDisplayString(QUrl::RemoveQuery).toStdString());
        // Starts the load from the event loop, once the engine has finished reporting this one.
        // With `this` as context, the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this, start] { load(start); });
    });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                const bool granted = grants_feature(origin, feature);
                if (!granted) {
                    spdlog::warn("refused feature {} for {}", static_cast<int>(feature),
                                 origin.toDisplayString().toStdString());
                }
                // The engine waits for a decision, so a refusal has to be sent as well.
                setFeaturePermission(origin, feature,
                                     granted ? PermissionGrantedByUser : PermissionDeniedByUser);
            });
}

// Scheme and host must both match. Audio together with video is a different feature and is refused
// even to our own page.
bool KivoroPage::grants_feature(const QUrl& origin, Feature feature) {
    return feature == MediaAudioCapture && origin.scheme() == QLatin1String(kScheme) &&
           origin.host() == QLatin1String("localhost");
}

bool KivoroPage::is_own_page() const {
    return url().scheme() == QLatin1String(kScheme) && url().host() == QLatin1String("localhost");
}

// The scheme is enough to pass here; a main page on another host is sent back by the loadFinished
// handler through is_own_page().
bool KivoroPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
    if (url.scheme() == QLatin1String(kScheme)) return true;
    // Links in embedded frames are refused without opening the browser, so a frame cannot bring it
    // up by itself.
    if (is_main_frame && is_web_url(url)) open_external(url);
    return false;
}

// The address is not known yet at this point: the engine navigates the returned page to it, and
// that page hands it on. As a child of this page it is destroyed with it at the latest.
QWebEnginePage* KivoroPage::createWindow(WebWindowType) {
    return new ExternalLinkPage(profile(), this);
}

QStringList KivoroPage::chooseFiles(FileSelectionMode mode, const QStringList&,
                                    const QStringList& accepted_mime_types) {
    QWidget* parent = qobject_cast<QWidget*>(this->parent());
    const DialogLanguage say = dialog_language();
    FileAsk ask;
    ask.start = dialog_start_folder(QDir::homePath());
    ask.filter = name_filter(accepted_mime_types, QString::fromUtf8(say(kDialogTexts.files)));
    // FileSelectOpen keeps the mode FileAsk starts with. A folder choice drops the filter, whose
    // patterns are for files.
    switch (mode) {
        case FileSelectOpenMultiple:
            ask.mode = QFileDialog::ExistingFiles;
            break;
        case FileSelectOpen:
            break;
        case FileSelectUploadFolder:
            ask.mode = QFileDialog::Directory;
            ask.filter.clear();
            break;
        case FileSelectSave:
            ask.mode = QFileDialog::AnyFile;
            ask.accept = QFileDialog::AcceptSave;
            break;
    }
    QStringList chosen = ask_for_files(parent, ask, say);
    // Modes other than multiple selection hand back one path at most; an empty choice passes
    // through unchanged.
    if (mode != FileSelectOpenMultiple && chosen.size() > 1) chosen = chosen.mid(0, 1);
    return chosen;
}

void KivoroPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                          const QString& message, int line, const QString& source) {
    const std::string text = message.toStdString();
    const std::string where = source.toStdString() + ":" + std::to_string(line);
    // Only errors reach the log as warnings; the page's own warnings go to debug with the rest.
    if (level == ErrorMessageLevel) {
        spdlog::warn("page: {} ({})", text, where);
    } else {
        spdlog::debug("page: {} ({})", text, where);
    }
}

}  // namespace kivoro::shell
