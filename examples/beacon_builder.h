#pragma once

#include <cstdint>
#include <string>

namespace orva::samples {

// Writes numbers into a 272-byte beacon payload at their payload byte
// numbers (counted from 1), big-endian, as the satellite does.
class BeaconBuilder {
public:
    BeaconBuilder() : payload_(272, '\0') {}

    BeaconBuilder& U8(int byteNumber, unsigned value);
    BeaconBuilder& S8(int byteNumber, int value) { return U8(byteNumber, static_cast<unsigned>(value) & 0xFF); }
    BeaconBuilder& U16(int byteNumber, unsigned value);
    BeaconBuilder& S16(int byteNumber, int value) { return U16(byteNumber, static_cast<unsigned>(value) & 0xFFFF); }
    BeaconBuilder& U32(int byteNumber, std::uint32_t value);
    BeaconBuilder& S32(int byteNumber, std::int32_t value)
    {
        return U32(byteNumber, static_cast<std::uint32_t>(value));
    }
    // Eight characters of link header: four shifted left by one (bytes 1-4)
    // and four as they are (bytes 8-11).
    BeaconBuilder& LinkHeader(const std::string& destination, const std::string& source);

    const std::string& payload() const { return payload_; }

private:
    std::string payload_;
};

}  // namespace orva::samples
