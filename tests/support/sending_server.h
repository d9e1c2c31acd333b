#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orva::test {

// A blocking KISS server on its own thread, so that it keeps sending while
// the client's thread is busy: it accepts one connection, sends `stream`
// as fast as the client takes it, and closes.
class SendingServer {
public:
    explicit SendingServer(std::string stream) : stream_(std::move(stream))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SendingServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    bool finished() const { return finished_; }

private:
    void Serve()
    {
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer >= 0) {
            for (std::size_t sent = 0; sent < stream_.size();) {
                const ssize_t n = ::send(peer, stream_.data() + sent, stream_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(peer);
        }
        finished_ = true;
    }

    std::string stream_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace orva::test
