/*
 * Writes records as JSON Lines text. AppendJsonLine builds one object from a record and its
 * number: time, record number, the stations that heard it, then every catalogue field and, for
 * state fields, their names. WriteJsonLinesExport hands AppendJsonLine to WriteRecordRows, which
 * fills one line buffer per record and stops at the first failed stream write. JsonFieldKeys
 * builds the key list once, and JsonKeysTable reuses the same keys and catalogue to document the
 * format as a Markdown table.
 */
#include "export/jsonl_export.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "decoder/field_catalogue.h"
#include "decoder/field_table.h"
#include "decoder/number_text.h"
#include "export/record_rows.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

// Keys, state names and times are plain ASCII without quotes or
// backslashes, so they go into the JSON text as they are.
void AppendString(std::string& line, std::string_view text)
{
    line += '"';
    line += text;
    line += '"';
}

void AppendIsoTime(std::string& line, const std::string& rxTimestamp)
{
    const auto time = ParseReceiveTime(rxTimestamp);
    if (!time) {
        // JSON null takes the place of a time that cannot be parsed, so the line stays valid and
        // keeps its "time" key.
        line += "null";
        return;
    }
    AppendString(line, FormatIsoUtc(*time));
}

// The number as the CSV writes it (15 significant digits, "1E-05" for small
// ones): valid JSON, and the value the operator sees elsewhere.
void AppendNumber(std::string& line, double value)
{
    // JSON has no literal for NaN or infinity, so such values become null; unlike the Influx
    // export, the key is still written.
    if (std::isfinite(value))
        AppendGeneralNumberText(line, value, '.');
    else
        line += "null";
}

void AppendStateText(std::string& line, const FieldInfo& field, double value)
{
    for (const FieldState& state : field.states)
        if (state.code == value) {
            AppendString(line, state.text);
            return;
        }
    // null when no state code equals the value exactly, matching the "else null" that
    // JsonKeysTable documents.
    line += "null";
}

// Station names come from the network's uploads, so they may hold any
// character: the JSON library writes them.
void AppendStations(std::string& line, const std::vector<std::string>& stations)
{
    // Indent -1 gives the compact one-line form a JSON Lines row needs; the replace handler writes
    // invalid UTF-8 as U+FFFD instead of throwing, and false leaves other non-ASCII text
    // unescaped.
    line += nlohmann::json(stations).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

const std::array<std::string, kFieldCount>& JsonFieldKeys()
{
    // A function-local static is built on first use, and the language makes that first
    // initialisation happen once even with several threads; later calls return the same array.
    static const auto keys = [] {
        std::array<std::string, kFieldCount> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = FieldTable()[i].jsonKey;
        return made;
    }();
    return keys;
}

void AppendJsonLine(std::string& line, const TelemetryRecord& record, std::int64_t number)
{
    const auto& catalogue = FieldCatalogue();
    const auto& keys = JsonFieldKeys();
    line += "{\"time\":";
    AppendIsoTime(line, record.rxTimestamp);
    line += ",\"record\":";
    line += std::to_string(number);
    line += ",\"heard_by\":";
    AppendStations(line, record.heardBy);
    // Every catalogue field is written, even a missing value, so each line has the same keys in
    // the same order.
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        line += ',';
        AppendString(line, keys[i]);
        line += ':';
        AppendNumber(line, record.values[i]);
        if (catalogue[i].rendering == Rendering::States) {
            line += ",\"";
            line += keys[i];
            line += "_text\":";
            AppendStateText(line, catalogue[i], record.values[i]);
        }
    }
    line += "}\n";
}

void WriteJsonLinesExport(std::ostream& out, const RecordStore& store, std::int32_t rows)
{
    WriteRecordRows(out, store, rows, AppendJsonLine);
}

void WriteJsonLinesExport(std::ostream& out, const RecordStore& store, std::span<const std::int32_t> numbers)
{
    WriteRecordRows(out, store, numbers, AppendJsonLine);
}

std::string JsonKeysTable()
{
    std::string table = "| key | field | unit | values |\n|---|---|---|---|\n";
    const auto& catalogue = FieldCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const FieldInfo& field = catalogue[i];
        // The "field" column holds the field's index followed by its caption, for example "3
        // System Mode".
        table.append("| `").append(JsonFieldKeys()[i]).append("` | ").append(std::to_string(i)).append(" ");
        table.append(field.caption).append(" | ").append(field.unit).append(" | ");
        // Every rendering other than FixedPoint is documented as "integer", state fields included.
        table.append(field.rendering == Rendering::FixedPoint ? "number" : "integer");
        if (field.rendering == Rendering::States) {
            table.append("; `").append(JsonFieldKeys()[i]).append("_text`:");
            // Each state adds " <code> <name>," and the list ends with " else null", for example
            // "integer; `mode_text`: 0 idle, 1 run, else null".
            for (const FieldState& state : field.states)
                table.append(" ")
                    .append(std::to_string(static_cast<int>(state.code)))
                    .append(" ")
                    .append(state.text)
                    .append(",");
            table.append(" else null");
        }
        table.append(" |\n");
    }
    return table;
}

}  // namespace orva
