#pragma once

#include <array>

#include "decoder/field_table.h"

namespace orva {

// The 64 fields in record order: the operator's vocabulary on the grid, in
// chart titles and in every export. The rows of the field table.
const std::array<FieldInfo, kFieldCount>& FieldCatalogue();

}  // namespace orva
