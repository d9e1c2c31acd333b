#include "decoder/frame_decoder.h"

#include <cmath>

#include "decoder/field_readers.h"

namespace orva {
namespace {

// The thermistor curve of the housekeeping boards, evaluated in the order
// the calibration sheet writes it.
double Temperature(double x)
{
    return ((98 - 0.05936 * x) + 1.6e-5 * std::pow(x, 2)) - 2.361e-9 * std::pow(x, 3);
}

double Current(double x) { return 1000 * (0.02489 + x * 0.001992); }
double SolarCurrent(double x) { return 1000 * (0.002525 * x - 0.04241); }

// Byte 196 carries the ADCS flags in bits 4-7 and the sun-point state in
// bits 0-2.
constexpr std::int16_t kAdcsFlags = 196;

}  // namespace

void DecodeValues(const FrameBuffer& b, std::array<double, kFieldCount>& v)
{
    v[0] = ReadU8(b, 51);
    v[1] = ReadU8(b, 52);
    v[2] = ReadU16BE(b, 53);
    v[3] = ReadU16BE(b, 55);
    v[4] = ReadU8(b, 58);
    v[5] = ReadS8(b, 59);
    v[6] = ReadU8(b, 60);
    v[7] = ReadU8(b, 64);
    v[8] = ReadU16BE(b, 65);
    v[9] = ReadU16BE(b, 77);
    v[10] = ReadU16BE(b, 79);
    v[11] = ReadU16BE(b, 151) * 0.008862;
    v[12] = ReadU16BE(b, 153) * 0.001611;
    v[13] = ReadU16BE(b, 155) * 8.1e-5 * 1000;
    v[14] = ReadU16BE(b, 157) * 8.1e-5 * 1000;
    v[15] = ReadU16BE(b, 159) * 8.1e-5 * 1000;
    v[16] = Temperature(ReadU16BE(b, 161));
    v[17] = ReadU16BE(b, 163) * 0.009659;
    v[18] = SolarCurrent(ReadU16BE(b, 165));
    v[19] = ReadU16BE(b, 167) * 0.009659;
    v[20] = SolarCurrent(ReadU16BE(b, 169));
    v[21] = ReadU16BE(b, 171) * 0.008862;
    v[22] = ReadU16BE(b, 173) * 0.008862;
    v[23] = Temperature(ReadU16BE(b, 175));
    v[24] = 0.02489 + ReadU16BE(b, 177) * 0.001611;
    v[25] = ReadU16BE(b, 179) * 0.001221 * 1000;
    v[26] = Current(ReadU16BE(b, 181));
    v[27] = Current(ReadU16BE(b, 183));
    v[28] = Current(ReadU16BE(b, 185));
    v[29] = ReadU16BE(b, 187) * 8.07e-4 * 1000;
    v[30] = ReadU16BE(b, 189) * 0.001611;
    v[31] = ReadU16BE(b, 191) * 2.69e-4 * 1000;
    v[32] = Temperature(ReadU16BE(b, 193));
    v[33] = ReadU8(b, 195);
    v[34] = ReadBit(b, kAdcsFlags, 7);
    v[35] = ReadBit(b, kAdcsFlags, 6);
    v[36] = ReadBit(b, kAdcsFlags, 5);
    v[37] = ReadBit(b, kAdcsFlags, 4);
    v[38] = ReadBit(b, kAdcsFlags, 5);  // the satellite reports this flag on the time-valid bit
    v[39] = ReadU8(b, kAdcsFlags) & 7;
    v[40] = ReadU8(b, 197) * 0.015;
    v[41] = ReadU8(b, 198) * 0.015;
    v[42] = ReadU8(b, 199) * 0.015;
    v[43] = ReadS8(b, 200) * 0.8;
    v[44] = ReadS16BE(b, 201) * 0.005;
    v[45] = ReadS16BE(b, 203) * 0.005;
    v[46] = ReadS16BE(b, 205) * 0.005;
    v[47] = ReadS16BE(b, 209) * 0.00125;
    v[48] = ReadU8(b, 211);
    v[49] = ReadU8(b, 212);
    v[50] = ReadU32BE(b, 213);
    v[51] = ReadS16BE(b, 217) * 1e-4;
    v[52] = ReadS16BE(b, 219) * 1e-4;
    v[53] = ReadS16BE(b, 221) * 1e-4;
    v[54] = ReadS16BE(b, 223) * 0.4;
    v[55] = ReadS16BE(b, 225) * 0.4;
    v[56] = ReadS16BE(b, 227) * 0.4;
    v[57] = ReadS32BE(b, 229) * 5e-9;
    v[58] = ReadS32BE(b, 233) * 5e-9;
    v[59] = ReadS32BE(b, 237) * 5e-9;
    v[60] = ReadS32BE(b, 241) * 5e-10;
    v[61] = ReadS32BE(b, 245) * 5e-10;
    v[62] = ReadS32BE(b, 249) * 5e-10;
    v[63] = ReadS32BE(b, 253) * 5e-10;
}

std::string DecodeLinkHeader(const FrameBuffer& buffer)
{
    std::string text;
    text.reserve(12);
    // The first four address bytes are shifted left by one on the air.
    for (std::int16_t k = 1; k <= 4; ++k)
        text.push_back(static_cast<char>(static_cast<int>(std::nearbyint(ReadU8(buffer, k) / 2.0))));
    text += " -> ";
    for (std::int16_t k = 8; k <= 11; ++k)
        text.push_back(static_cast<char>(ReadU8(buffer, k)));
    return text;
}

DecodeResult DecodeFrame(DecoderSession& session, DecodeSink& sink, bool withValues)
{
    if (session.store.full())
        return DecodeResult::StoreFull;

    if (sink.WantsFrameLog()) {
        std::string line;
        line.reserve(session.currentTimestamp.size() + 3 + session.currentHexDump.size());
        line += session.currentTimestamp;
        line += " | ";
        line += session.currentHexDump;
        sink.AppendFrameLog(line);
    }

    TelemetryRecord& record = *session.store.AppendSlot();
    sink.SetBrowserMaximum(session.store.recordCount());
    record.rxTimestamp = session.currentTimestamp;
    record.linkHeader = DecodeLinkHeader(session.frameBuffer);
    if (withValues)
        DecodeValues(session.frameBuffer, record.values);
    return DecodeResult::Decoded;
}

}  // namespace orva
