#include <gtest/gtest.h>

#include <string>

#include "app/decode_options.h"
#include "decoder/field_catalogue.h"
#include "decoder/field_table.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

std::string Source(const char* path) { return test::ReadFile(std::string(ORVA_SOURCE_DIR "/") + path); }

// The text flows where it wraps: "31 IF Board\n   Curr" reads as "31 IF Board Curr".
std::string Flowed(std::string text)
{
    std::string flowed;
    for (const char c : text)
        if (!(c == ' ' || c == '\n' || c == '"') || (!flowed.empty() && flowed.back() != ' '))
            flowed += c == '\n' || c == '"' ? ' ' : c;
    return flowed;
}

// The magnetometer file keeps its column names; --help, the manual page and
// the README say which fields they hold.
TEST(Documentation, SaysWhichFieldsTheMagnetometerColumnsHold)
{
    const std::vector<std::pair<std::string, std::string>> texts = {{"--help", kDecodeUsage},
                                                                    {"README.md", Source("README.md")},
                                                                    {"orva-decode.h2m",
                                                                     Source("docs/man/orva-decode.h2m")}};
    for (const auto& [name, text] : texts) {
        const std::string flowed = Flowed(text);
        EXPECT_NE(flowed.find("timestamp;mag_x;mag_y;mag_z;f;dir"), std::string::npos) << name;
        for (const int field : MagFields()) {
            const std::string named = std::to_string(field) + " "
                + std::string(FieldCatalogue()[static_cast<std::size_t>(field)].caption);
            EXPECT_NE(flowed.find(named), std::string::npos) << name << " lacks " << named;
        }
    }
}

// The outbox holds the files of every forwarder, and the window forwards by
// keys of its conf.ini: the manual pages name them all.
TEST(Documentation, TheManualPagesNameEveryOutboxAndForwardingKey)
{
    const std::string decode = Source("docs/man/orva-decode.h2m");
    for (const char* files : {"sids.*", "influx.*", "notify.*"})
        EXPECT_NE(decode.find(files), std::string::npos) << files;
    const std::string window = Flowed(Source("docs/man/orva-decoder.h2m"));
    for (const char* key : {"SIDS_URL", "NORAD_ID", "CALLSIGN", "LATITUDE", "LONGITUDE", "INFLUX_URL"})
        EXPECT_NE(window.find(key), std::string::npos) << key;
}

// No chart command moves the record browser; the README says so once, and
// never the opposite.
TEST(Documentation, TheReadmeSaysChartingLeavesTheRecordShown)
{
    const std::string readme = Flowed(Source("README.md"));
    EXPECT_NE(readme.find("No chart command moves the record browser"), std::string::npos);
    EXPECT_EQ(readme.find("shows record 1 in all three"), std::string::npos);
}

}  // namespace
}  // namespace orva
