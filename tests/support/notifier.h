#pragma once

#include <string_view>

namespace orva {

// How the core tells the operator something it cannot act on itself.
// The window turns it into a message box, the command line into stderr.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void ShowInformation(std::string_view message) = 0;
};

// For callers that have nobody to tell.
class SilentNotifier final : public Notifier {
public:
    void ShowInformation(std::string_view) override {}
};

}  // namespace orva
