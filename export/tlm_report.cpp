/*
 * Writes the displayed grid as text: a title, the time span, then each catalogue field's caption
 * and unit around the grid text at the same index.
 */
#include "export/tlm_report.h"

#include "decoder/field_catalogue.h"

namespace orva {

void WriteTlmReport(std::ostream& out, const GridSnapshot& grid)
{
    constexpr const char* kEol = "\r\n";
    out << "ORVA-KX Telemetry Decoder" << kEol << std::string(53, '=') << kEol << kEol << grid.timeSpan << kEol << kEol;
    const auto& catalogue = FieldCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        out << catalogue[i].caption << ": " << grid.texts[i] << ' ' << catalogue[i].unit << kEol;
}

}  // namespace orva
