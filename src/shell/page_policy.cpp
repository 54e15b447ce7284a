/*
 * Builds a Content-Security-Policy text and splices it into HTML as a meta element. The policy
 * starts from default-src 'none' and opens one resource type at a time; only connect-src varies
 * with the inputs. The splice copies the policy into a double-quoted attribute as it is, so the
 * text must hold no double quote.
 */
#include "shell/page_policy.hpp"

#include <QUrl>

namespace kivoro::shell {

namespace {

// scheme://host[:port] of an http(s) address; empty for anything else.
std::string origin_of(std::string_view address) {
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())));
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return {};
    QString origin = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    // QUrl gives -1 when the address names no port. Path, query and user name are left out of the
    // result.
    if (url.port() != -1) origin += QLatin1Char(':') + QString::number(url.port());
    return origin.toStdString();
}

}  // namespace

std::string content_security_policy(const PagePolicyInputs& inputs) {
    std::string connect = "'self' https:";
    // An https cloud is already covered by https: above; the entry makes a difference for an http
    // one.
    if (const std::string cloud = origin_of(inputs.cloud_base_url); !cloud.empty()) {
        connect += " " + cloud;
    }
    if (inputs.loopback_services) connect += " http://127.0.0.1:* http://localhost:*";
    return "default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self' data:; "
           "img-src 'self' data: blob: https:; media-src 'self' data: blob:; connect-src " +
           connect + "; object-src 'none'; base-uri 'none'; form-action 'none'";
}

std::string with_policy(std::string_view html, std::string_view policy) {
    std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    meta += policy;
    meta += "\">";
    constexpr std::string_view kHead = "<head>";
    // Exact and case-sensitive: a head tag with attributes counts as none.
    const std::size_t at = html.find(kHead);
    if (at == std::string_view::npos) return meta + std::string(html);
    std::string out;
    out.reserve(html.size() + meta.size());
    out.append(html.substr(0, at + kHead.size()));
    out += meta;
    out.append(html.substr(at + kHead.size()));
    return out;
}

}  // namespace kivoro::shell
