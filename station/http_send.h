#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "station/forwarder.h"

namespace orva {

// Starts `request` on `network`; the caller owns the reply. Redirects are
// not followed: a POST sent on blindly could reach a server nobody chose,
// so the answer is judged as it comes. TLS certificates are verified, as
// Qt does by default.
QNetworkReply* SendHttpRequest(QNetworkAccessManager& network, const HttpRequest& request);

}  // namespace orva
