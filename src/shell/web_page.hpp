#pragma once

#include <QWebEnginePage>
#include <string>
#include <string_view>

#include "shell/dialog_texts.hpp"

namespace kivoro::shell {

// Keeps the window on our own pages: http(s) links open in the system browser, anything else
// is refused, and a page that fails to load is replaced by our start page.
class KivoroPage : public QWebEnginePage {
    Q_OBJECT
  public:
    KivoroPage(QWebEngineProfile* profile, QObject* parent);

    bool is_own_page() const;

    // The language the page shows ("en" or "id"), which the app's own dialogs speak.
    void set_language(std::string_view language) { language_ = shell::dialog_language(language); }
    DialogLanguage dialog_language() const { return language_; }

    // Only our own pages may capture audio; every other request of a page is refused.
    static bool grants_feature(const QUrl& origin, Feature feature);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;
    // The page's file picker starts where the app's own dialogs do, never in the working folder.
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                            const QStringList& accepted_mime_types) override;

  private:
    DialogLanguage language_{};
};

// Opens an http(s) address in the system browser; other schemes are ignored.
void open_external(const QUrl& url);

}  // namespace kivoro::shell
