#pragma once

#include <QWebEngineUrlSchemeHandler>
#include <string>

#include "lib/app/embedded_assets.hpp"

namespace kivoro::shell {

inline constexpr char kScheme[] = "kivoro";
inline constexpr char kStartUrl[] = "kivoro://localhost/index.html";

// Registers the kivoro:// scheme; must run before the QApplication exists.
void register_asset_scheme();

// Answers kivoro://localhost/<path> from the compiled-in asset table; every HTML page carries
// `policy` as its Content-Security-Policy.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    AssetSchemeHandler(AssetTable assets, std::string policy, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    AssetTable assets_;
    std::string policy_;
};

}  // namespace kivoro::shell
