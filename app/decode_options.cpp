#include "app/decode_options.h"

#include <charconv>

namespace orva {
namespace {

bool TakesValue(const std::string& option)
{
    return option == "--csv" || option == "--tlm" || option == "--mag" || option == "--frame-log"
        || option == "--record";
}

}  // namespace

ParsedOptions ParseDecodeOptions(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    DecodeOptions& o = parsed.options;
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg == "-" || arg.rfind("-", 0) != 0) {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        if (TakesValue(arg) && !hasValue) {
            if (i + 1 >= args.size())
                return fail("option " + arg + " needs a value");
            value = args[++i];
        } else if (!TakesValue(arg) && hasValue) {
            return fail("option " + arg + " takes no value");
        }

        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--kiss" || arg == "--satnogs") {
            const SourceKind kind = arg == "--kiss" ? SourceKind::Kiss : SourceKind::Satnogs;
            if (o.forcedKind && *o.forcedKind != kind)
                return fail("--kiss and --satnogs exclude each other");
            o.forcedKind = kind;
        } else if (arg == "--csv") {
            o.csvPath = value;
        } else if (arg == "--tlm") {
            o.tlmPath = value;
        } else if (arg == "--mag") {
            o.magPath = value;
        } else if (arg == "--frame-log") {
            o.frameLogPath = value;
        } else if (arg == "--record") {
            int n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc{} || end != value.data() + value.size() || n < 1)
                return fail("--record needs a record number from 1, not '" + value + "'");
            o.tlmRecord = n;
            o.recordGiven = true;
        } else {
            return fail("unknown option " + arg);
        }
        if (TakesValue(arg) && arg != "--record" && value.empty())
            return fail("option " + arg + " needs a file name");
    }

    if (o.help || o.version)
        return parsed;
    if (o.recordGiven && o.tlmPath.empty())
        return fail("--record only goes with --tlm");
    if (o.inputs.empty())
        return fail("no input FILE given");
    return parsed;
}

}  // namespace orva
