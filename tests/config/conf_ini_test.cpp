/*
 * Checks ParseConfIni, which turns conf.ini text into a ConfIni of connection, capture, logging
 * and SiDS settings, and ReadConfIni, which reads a file and reports any problem alongside the
 * parsed or default settings. Keys match in any case, lines may end in CR, LF or CR LF, later
 * lines override earlier ones, and malformed values leave the defaults. The parser also derives
 * the quoted server caption and the SiDS problem text from whichever lines it accepts.
 */
#include <gtest/gtest.h>

#include "config/conf_ini.h"
#include "tests/support/temp_dir.h"

namespace orva {
namespace {

TEST(ConfIni, KeysInAnyCaseValuesAsWritten)
{
    // Every line ends in CR LF and each key is spelled in a different case. The caption is built
    // as "[server:port]", and the screenshot button stays on when no SCREENSHOT line appears.
    const ConfIni conf = ParseConfIni("tcp_server = localhost\r\nTCP_PORT=8001\r\nImage_Path = /home/op/Shots/\r\n");
    EXPECT_EQ(conf.server, "localhost");
    EXPECT_EQ(conf.port, 8001);
    EXPECT_EQ(conf.imagePath, "/home/op/Shots/");
    EXPECT_EQ(conf.serverCaption, "[localhost:8001]");
    EXPECT_TRUE(conf.screenshotButton);
}

// The day logs' folder unless it is left empty, and the InfluxDB address:
// neither turns SiDS forwarding on.
TEST(ConfIni, LogDirNamesTheDayLogsFolderUnlessEmptyAndInfluxUrlIsRead)
{
    struct Case {
        std::string text;
        std::optional<std::string> logDir;
        std::string influxUrl;
    };
    // A trailing " # local" is stripped from INFLUX_URL, but LOG_DIR keeps "#" and ";" literally.
    // An empty LOG_DIR leaves logDir unset rather than empty.
    const std::vector<Case> cases = {
        {"log_dir = /srv/Orva Logs\n", "/srv/Orva Logs", ""},
        {"LOG_DIR = /srv/orva #2 ; logs", "/srv/orva #2 ; logs", ""},  // a folder: no comment
        {"LOG_DIR =\n", std::nullopt, ""},
        {"TCP_PORT = 1\n", std::nullopt, ""},
        {"INFLUX_URL = http://127.0.0.1:8086/write?db=orva # local\n", std::nullopt,
         "http://127.0.0.1:8086/write?db=orva"},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConfIni conf = ParseConfIni(c.text);
        EXPECT_EQ(conf.logDir, c.logDir);
        EXPECT_EQ(conf.influxUrl, c.influxUrl);
        EXPECT_EQ(conf.sids, std::nullopt);
    }
}

TEST(ConfIni, TheShippedExampleLeavesThePictureFolderToTheDesktop)
{
    // An operator's home folder in the example would be nobody else's: screenshots would fail.
    const ConfIniFile file = ReadConfIni(ORVA_SOURCE_DIR "/examples/conf.ini");
    // ORVA_SOURCE_DIR points at the source tree, so this reads the shipped example itself, and
    // problem stays empty only when that file is read without complaint.
    EXPECT_TRUE(file.problem.empty()) << file.problem;
    EXPECT_EQ(file.conf.server, "localhost");
    EXPECT_FALSE(file.conf.imagePath.has_value()) << *file.conf.imagePath;
}

// The caption shows the server as written, its control bytes escaped and
// a long name cut, and follows the lines in file order; the connection
// takes the server as it is.
TEST(ConfIni, TheCaptionQuotesTheServerAndPortTheLinesLeave)
{
    const std::string awkward = "\x1b]0;owned\x07" + std::string(300, 'h');
    struct Case {
        const char* name;
        std::string text;
        std::string server;
        std::string caption;
    };
    // The second row's caption keeps 200 characters: the 10 characters of the escaped prefix, each
    // control byte counted once though shown as four, then 190 "h", then "...". Meanwhile
    // conf.server still holds all 310 bytes. A missing side is left blank inside the brackets, and
    // with neither set the caption is empty.
    const std::vector<Case> cases = {
        {"a byte-order mark is not part of the first key", "\xEF\xBB\xBFTCP_SERVER = localhost\r\nTCP_PORT = 8001\r\n",
         "localhost", "[localhost:8001]"},
        {"control bytes escaped and a long name cut", "TCP_SERVER = " + awkward + "\nTCP_PORT = 8001\n", awkward,
         "[\\x1b]0;owned\\x07" + std::string(200 - 10, 'h') + "...:8001]"},
        {"a port alone", "TCP_PORT = 8100\n", "", "[:8100]"},
        {"a server after the port", "TCP_PORT = 8100\nTCP_SERVER = localhost\n", "localhost", "[localhost:8100]"},
        {"the last server line wins", "TCP_SERVER = a\nTCP_SERVER = b\n", "b", "[b:]"},
        {"nothing given", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfIni conf = ParseConfIni(c.text);
        EXPECT_EQ(conf.server, c.server);
        EXPECT_EQ(conf.serverCaption, c.caption);
    }
}

// A comment may end a value, after a blank, but a folder name is taken
// whole: it may hold "#" or ";".
TEST(ConfIni, LineRulesAndACommentMayEndAValueButNotAFolder)
{
    struct Case {
        std::string text;
        std::string server;
        std::int32_t port;
        std::optional<std::string> imagePath;
        bool screenshot;
    };
    // With no SCREENSHOT line the button is on. Once given, "yes" in any case keeps it on, while
    // other values such as "1" or "NO" turn it off. The NUL row is built as 17 bytes so the value
    // "h\0st" reaches the parser whole.
    const std::vector<Case> cases = {
        {"TCP_SERVER = a=b", "a=b", 0, std::nullopt, true},  // value may hold "="
        {"#TCP_SERVER=x", "", 0, std::nullopt, true},  // comment
        {" #TCP_SERVER=x", "", 0, std::nullopt, true},  // a comment too: blanks before "#" do not matter
        {"TCP SERVER = x", "", 0, std::nullopt, true},  // unknown key
        {"TCP_SERVER\r\nSCREENSHOT = NO", "", 0, std::nullopt, false},  // line without "=" is skipped
        {"SCREENSHOT = yes", "", 0, std::nullopt, true},
        {"SCREENSHOT = YES ", "", 0, std::nullopt, true},
        {"SCREENSHOT = 1", "", 0, std::nullopt, false},
        {"TCP_SERVER = x\rSCREENSHOT=NO\nTCP_PORT=1", "x", 1, std::nullopt, false},  // CR, LF and CR LF all end lines
        {"TCP_SERVER =\thost\t", "\thost\t", 0, std::nullopt, true},  // only blanks are trimmed
        {std::string("TCP_SERVER = h\0st", 17), std::string("h\0st", 4), 0, std::nullopt, true},
        {"TCP_SERVER = localhost   # Dire Wolf", "localhost", 0, std::nullopt, true},
        {"TCP_SERVER = localhost ; Dire Wolf", "localhost", 0, std::nullopt, true},
        {"TCP_PORT = 8001\t# its default", "", 8001, std::nullopt, true},
        {"TCP_PORT = # none yet", "", 0, std::nullopt, true},
        {"TCP_SERVER = host#1", "host#1", 0, std::nullopt, true},  // not after a blank: kept
        {"IMAGE_PATH = /home/op/pass #3/ # shots", "", 0, "/home/op/pass #3/ # shots", true},
        {"IMAGE_PATH = /data/a;b/", "", 0, "/data/a;b/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConfIni conf = ParseConfIni(c.text);
        EXPECT_EQ(conf.server, c.server);
        EXPECT_EQ(conf.port, c.port);
        EXPECT_EQ(conf.imagePath, c.imagePath);
        EXPECT_EQ(conf.screenshotButton, c.screenshot);
    }
    // Blank-then-comment endings are stripped from CHART_AXIS, SCREENSHOT and RECONNECT values
    // too, so each still parses.
    const ConfIni axis = ParseConfIni("CHART_AXIS = TIME  # UTC\nSCREENSHOT = NO ; hidden\nRECONNECT = 5 # seconds\n");
    EXPECT_TRUE(axis.chartAxisTime);
    EXPECT_FALSE(axis.screenshotButton);
    EXPECT_EQ(axis.reconnectSeconds, 5);
}

TEST(ConfIni, PortsThatAreNotNumbersAreIgnored)
{
    // A non-numeric tail, an empty value or a number beyond 32 bits leaves port at 0. A zero port
    // with no server then gives an empty caption.
    for (const char* text : {"TCP_PORT = eighty", "TCP_PORT = 80x", "TCP_PORT = 99999999999", "TCP_PORT ="}) {
        const ConfIni conf = ParseConfIni(text);
        EXPECT_EQ(conf.port, 0) << text;
        EXPECT_EQ(conf.serverCaption, "") << text;
    }
    EXPECT_EQ(ParseConfIni("TCP_PORT = -5").port, -5);  // the client refuses it when connecting
}

TEST(ConfIni, BinaryHugeAndEndlessInputKeepsTheDefaults)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(i * 7919 % 256);
    // Arbitrary bytes, including NUL, must parse without yielding a port.
    const ConfIni fromBinary = ParseConfIni(binary);
    EXPECT_EQ(fromBinary.port, 0);

    // A 10 MB line and a valid line after it.
    const std::string longLine = "TCP_SERVER = " + std::string(10 * 1024 * 1024, 'a') + "\nTCP_PORT = 8001\n";
    // The in-memory parser accepts the 10 MB server line and still reads the port line after it.
    EXPECT_EQ(ParseConfIni(longLine).port, 8001);

    test::TempDir dir;
    // ReadConfIni refuses the same text once it is a file, returning default settings with a "too
    // large" problem. Missing files and directories likewise yield defaults plus a problem
    // message.
    EXPECT_EQ(ReadConfIni(dir.Write("conf.ini", longLine)).conf.port, 0);
    EXPECT_NE(ReadConfIni(dir.File("conf.ini")).problem.find("too large"), std::string::npos);
    EXPECT_NE(ReadConfIni(dir.File("missing.ini")).problem.find("using defaults"), std::string::npos);
    EXPECT_NE(ReadConfIni(dir.path()).problem.find("is a directory"), std::string::npos);
    const ConfIniFile good = ReadConfIni(dir.Write("good.ini", "TCP_PORT = 8001\r\nRECONNECT = 10\r\n"));
    EXPECT_TRUE(good.problem.empty());
    EXPECT_EQ(good.conf.port, 8001);
    EXPECT_EQ(good.conf.reconnectSeconds, 10);
    // Neither a negative nor a non-numeric RECONNECT leaves a delay other than the default 0.
    EXPECT_EQ(ParseConfIni("RECONNECT = -3\nRECONNECT = x").reconnectSeconds, 0);
}

TEST(ConfIni, SidsForwardingNeedsAllFiveKeysValidAndSaysWhichAreNot)
{
    // All five keys are valid here: a SIDS_URL with a scheme, a non-zero NORAD_ID, a callsign, and
    // coordinates within range.
    const std::string all = "SIDS_URL = https://db.example/api/telemetry/\nNORAD_ID = 99999\nCALLSIGN = DL1ABC/p\n"
                            "LATITUDE = -49.73145\nLONGITUDE = 8.95564\n";
    const ConfIni on = ParseConfIni(all);
    ASSERT_TRUE(on.sids);
    EXPECT_EQ(on.sids->url, "https://db.example/api/telemetry/");
    EXPECT_EQ(on.sids->noradId, 99999);
    EXPECT_EQ(on.sids->callsign, "DL1ABC/p");
    EXPECT_DOUBLE_EQ(on.sids->latitude, -49.73145);
    EXPECT_DOUBLE_EQ(on.sids->longitude, 8.95564);
    EXPECT_EQ(on.sidsProblem, "");

    struct Case {
        std::string text;
        std::string problem;  // empty: no SiDS keys at all, nothing to say
    };
    // Each row after the first few appends one bad line to the valid set, and that later line
    // overrides the earlier one. Missing or invalid keys are listed in the order NORAD_ID,
    // CALLSIGN, LATITUDE, LONGITUDE, and a latitude past 90 or a longitude past -180 is rejected.
    // CALLSIGN alone raises no problem, because it is not taken as a SiDS request.
    const Case cases[] = {
        {"", ""},
        {"TCP_PORT = 8001\n", ""},
        {"CALLSIGN = DL1ABC\n", ""},  // our station, for our own logs' beacons
        {"SIDS_URL = http://127.0.0.1:8000/\n",
         "SiDS forwarding is off: conf.ini lacks a valid NORAD_ID, CALLSIGN, LATITUDE, LONGITUDE"},
        {all + "SIDS_URL = db.example/api\n", "SiDS forwarding is off: conf.ini lacks a valid SIDS_URL"},
        {all + "NORAD_ID = 0\n", "SiDS forwarding is off: conf.ini lacks a valid NORAD_ID"},
        {all + "NORAD_ID = 12a\n", "SiDS forwarding is off: conf.ini lacks a valid NORAD_ID"},
        {all + "CALLSIGN =\n", "SiDS forwarding is off: conf.ini lacks a valid CALLSIGN"},
        {all + "LATITUDE = 90.5\nLONGITUDE = east\n",
         "SiDS forwarding is off: conf.ini lacks a valid LATITUDE, LONGITUDE"},
        {all + "LONGITUDE = -180.5\n", "SiDS forwarding is off: conf.ini lacks a valid LONGITUDE"},
    };
    for (const Case& c : cases) {
        const ConfIni conf = ParseConfIni(c.text);
        EXPECT_FALSE(conf.sids) << c.text;
        EXPECT_EQ(conf.sidsProblem, c.problem) << c.text;
    }
}

TEST(ConfIni, CallsignNamesOurStationWithOrWithoutSids)
{
    EXPECT_EQ(ParseConfIni("CALLSIGN = DL1ABC\n").callsign, "DL1ABC");
    // The callsign is read even when SiDS is incomplete, and its trailing comment is stripped like
    // other values. With no CALLSIGN line it is empty.
    EXPECT_EQ(ParseConfIni("SIDS_URL = http://127.0.0.1:8000/\ncallsign = OK2XY # ours\n").callsign, "OK2XY");
    EXPECT_EQ(ParseConfIni("TCP_PORT = 8001\n").callsign, "");
}

}  // namespace
}  // namespace orva
