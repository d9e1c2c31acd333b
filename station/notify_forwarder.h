#pragma once

#include <string>
#include <string_view>

#include "station/forwarder.h"

namespace orva {

// Notifications to an ntfy-style service: the message as the body, with
// the headers Title, Priority (1 to 5) and Tags.

// The outbox item of one notification: its parts on one line, tab-separated
// (tabs and line breaks inside them become spaces).
std::string NotifyItem(int priority, std::string_view tags, std::string_view title, std::string_view message);

// The forwarder "notify": each item POSTed to `url`.
Forwarder NotifyForwarder(const std::string& url);

}  // namespace orva
