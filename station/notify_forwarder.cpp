/*
 * Packs a notification into one tab-separated outbox line. At send time it splits that line back
 * into the Priority, Tags and Title headers and the body of an HTTP request to a fixed URL.
 */
#include "station/notify_forwarder.h"

#include <vector>

namespace orva {
namespace {

void AppendPlain(std::string& item, std::string_view text)
{
    for (const char c : text)
        item += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

std::vector<std::string_view> Parts(std::string_view item)
{
    std::vector<std::string_view> parts;
    // Splits at the first three tabs only. A missing tab leaves the later parts empty: "3\tsun"
    // gives "3", "sun", "", "".
    for (int i = 0; i < 3; ++i) {
        const std::size_t tab = item.find('\t');
        parts.push_back(item.substr(0, tab));
        item = tab == std::string_view::npos ? std::string_view() : item.substr(tab + 1);
    }
    parts.push_back(item);
    return parts;
}

}  // namespace

std::string NotifyItem(int priority, std::string_view tags, std::string_view title, std::string_view message)
{
    std::string item = std::to_string(priority) + '\t';
    AppendPlain(item, tags);
    item += '\t';
    AppendPlain(item, title);
    item += '\t';
    AppendPlain(item, message);
    return item;
}

Forwarder NotifyForwarder(const std::string& url)
{
    Forwarder forwarder;
    forwarder.name = "notify";
    forwarder.request = [url](std::string_view item) {
        const std::vector<std::string_view> parts = Parts(item);
        HttpRequest request;
        request.url = url;
        request.contentType = "text/plain; charset=utf-8";
        // parts[0] is the priority, [1] the tags, [2] the title and [3] the message, in the order
        // NotifyItem wrote them.
        request.headers.emplace_back("Title", std::string(parts[2]));
        request.headers.emplace_back("Priority", std::string(parts[0]));
        request.headers.emplace_back("Tags", std::string(parts[1]));
        request.body = std::string(parts[3]);
        return request;
    };
    return forwarder;
}

}  // namespace orva
