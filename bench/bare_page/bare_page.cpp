// The bare page: the same frameless, transparent, always-on-top web view as the application's
// window, showing one pet-sized element with one CSS animation, and a web channel object that
// answers every call with an echo. The baseline the side-by-side benchmark measures the
// application against.

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

// Main uses this name to register the scheme and to install its handler, and the address loaded
// there spells it out again, so all three must agree.
constexpr char kScheme[] = "kivoro";

const char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>bare</title><style>
html, body { margin: 0; width: 100%; height: 100%; background: transparent; overflow: hidden; }
.pet { position: absolute; left: 32px; top: 152px; width: 176px; height: 176px; border-radius: 48px;
  background: linear-gradient(#ffffff, #cedfff); animation: float 6.8s ease-in-out infinite; }
@keyframes float { 0%, 100% { transform: translate(0, 0); } 50% { transform: translate(0, -9px); } }
</style></head><body><div class="pet"></div></body></html>)";

// Serves the one page at kivoro://localhost/.
class PageHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // The request's address is not looked at, so any path under the scheme gets the same page. The
    // buffer is a child of the job because the reply is read after this function returns; a local
    // buffer would be gone by then.
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto* buffer = new QBuffer(job);
        buffer->setData(QByteArray(kPage));
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
    }
};

// Answers every call at once with the same small value.
class EchoBridge : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Only the id is used: it goes back in the signal, so a caller with several open calls can
    // match each answer. The value is JSON text, a string with its own quotes.
    Q_INVOKABLE void invoke(const QString& id, const QString&, const QString&) {
        Q_EMIT reply(id, true, QStringLiteral("\"0.0.0\""));
    }
  Q_SIGNALS:
    void reply(const QString& id, bool ok, const QString& value);
    void event(const QString& name, const QString& payload);
};

// A resource that can't be opened gives an empty string, so the injected script would lack that
// part without any error here.
QString read_resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

int main(int argc, char** argv) {
    // Qt WebEngine needs custom schemes registered before the application object exists, so this
    // block has to stay above QApplication.
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QApplication app(argc, argv);

    // Declared before the view so that it is destroyed after it: the page belongs to the view and
    // must be gone before its profile.
    QWebEngineProfile profile;
    profile.installUrlSchemeHandler(kScheme, new PageHandler(&profile));
    QWebEngineScript script;
    script.setSourceCode(read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QStringLiteral("\n") +
                         read_resource(QStringLiteral(":/bare/shell_api.js")));
    // Runs before any script of the document, in the same JavaScript world as the page, so what it
    // defines is visible there.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    profile.scripts()->insert(script);

    QWebEngineView view;
    auto* page = new QWebEnginePage(&profile, &view);
    view.setPage(page);
    view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                        Qt::WindowStaysOnTopHint);
    // The window and the page background both have to be transparent; otherwise the page would
    // paint an opaque rectangle behind the pet.
    view.setAttribute(Qt::WA_TranslucentBackground);
    page->setBackgroundColor(Qt::transparent);
    EchoBridge bridge;
    QWebChannel channel;
    channel.registerObject(QStringLiteral("kivoro"), &bridge);
    page->setWebChannel(&channel);
    // The pet's box is centred in this size: 32 + 176 + 32 = 240 across and 152 + 176 + 152 = 480
    // down.
    view.resize(240, 480);
    view.show();
    view.load(QUrl(QStringLiteral("kivoro://localhost/index.html")));
    return app.exec();
}

#include "bare_page.moc"
