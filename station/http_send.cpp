#include "station/http_send.h"

#include <QNetworkRequest>
#include <QUrl>

namespace orva {
namespace {

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QNetworkReply* SendHttpRequest(QNetworkAccessManager& network, const HttpRequest& request)
{
    QNetworkRequest http{QUrl(QString::fromStdString(request.url))};
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!request.contentType.empty())
        http.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(request.contentType));
    for (const auto& [name, value] : request.headers)
        http.setRawHeader(Bytes(name), Bytes(value));
    return network.sendCustomRequest(http, Bytes(request.method), Bytes(request.body));
}

}  // namespace orva
