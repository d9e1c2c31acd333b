/*
 * Hands out the field table's rows as the field catalogue, unchanged.
 */
#include "decoder/field_catalogue.h"

namespace orva {

const std::array<FieldInfo, kFieldCount>& FieldCatalogue() { return FieldTable(); }

}  // namespace orva
