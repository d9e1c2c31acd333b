/*
 * Tests that a field's value becomes display text by the catalogue's rendering kind for that
 * field: fixed point, named states, or whole numbers, each with the caller's decimal separator. It
 * also checks the catalogue's units and rendering kinds against field index ranges, and
 * GeneralNumberText's form of at most fifteen significant digits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"

namespace orva {
namespace {

// One case: the field index, the value, the expected text or nullopt when the value has no
// rendering, and a separator that defaults to '.'.
struct RenderCase {
    int field;
    double value;
    std::optional<std::string> text;
    char separator = '.';
};

TEST(RenderFieldValue, EveryRenderingKindWithTheGivenDecimalSeparator)
{
    // Field 11 is fixed point: at least two decimals, rounded to at most four. So 12.34567 becomes
    // 12.3457, 12.3405 keeps four digits and 12.3 pads to 12.30. -0.00004 rounds to 0.00 with no
    // minus sign. State fields give nullopt for a code with no name and for a value that is not
    // whole, such as 0.5.
    const std::vector<RenderCase> cases = {
        {11, 12.3, "12.30"},      {11, 12.345, "12.345"},
        {11, 12.3405, "12.3405"}, {11, 12.34567, "12.3457"},
        {11, 0.00004, "0.00"},    {11, 1234.5, "1234.50"},
        {11, -0.5, "-0.50"},      {11, -0.00004, "0.00"},
        {11, 0, "0.00"},          {11, 1234567.25, "1234567.25"},
        {0, 1, "SAFE"},           {0, 3, std::nullopt},
        {0, 0.5, std::nullopt},   {6, 1, "DEAD"},
        {6, 2, "ALIVE"},          {37, 1, "FINE_REF"},
        {39, 4, "WAIT"},          {39, 0, std::nullopt},
        {39, 5, "CONV"},          {50, 4294967295.0, "4294967295"},
        {5, -12, "-12"},          {2, 0, "0"},
        {11, 12.3, "12,30", ','}, {5, -12, "-12", ','},
    };
    for (const RenderCase& c : cases)
        EXPECT_EQ(RenderFieldValue(c.field, c.value, c.separator), c.text)
            << "field " << c.field << " value " << c.value << " separator " << c.separator;
}

TEST(FieldCatalogue, UnitsAndRenderingsFollowTheFieldGroups)
{
    const auto& catalogue = FieldCatalogue();
    auto unitOf = [&](int i) { return std::string(catalogue[static_cast<std::size_t>(i)].unit); };
    for (int i : {11, 12, 17, 19, 21, 22, 24, 30, 40, 41, 42, 47})
        EXPECT_EQ(unitOf(i), "V") << i;
    for (int i : {13, 14, 15, 18, 20, 25, 26, 27, 28, 29, 31})
        EXPECT_EQ(unitOf(i), "mA") << i;
    for (int i : {5, 16, 23, 32, 43, 44, 45, 46})
        EXPECT_EQ(unitOf(i), "C") << i;
    EXPECT_EQ(unitOf(2), "min");
    for (int i : {8, 9, 10})
        EXPECT_EQ(unitOf(i), "raw") << i;
    EXPECT_EQ(unitOf(0), "");
    EXPECT_EQ(catalogue[0].caption, "System Mode");
    EXPECT_EQ(catalogue[63].caption, "ADCS Body Quat 4");

    auto renderingOf = [&](int i) { return catalogue[static_cast<std::size_t>(i)].rendering; };
    for (int i = 0; i < kFieldCount; ++i) {
        // The expected kind comes from index ranges. States are fields 0, 1, 6 and 34 to 39; fixed
        // point is 11 to 32, 40 to 47 and 51 upward. Every other field is whole.
        const bool states = i == 0 || i == 1 || i == 6 || (i >= 34 && i <= 39);
        const bool fixed = (i >= 11 && i <= 32) || (i >= 40 && i <= 47) || i >= 51;
        const Rendering expected = states ? Rendering::States : fixed ? Rendering::FixedPoint : Rendering::Whole;
        EXPECT_EQ(renderingOf(i), expected) << i;
    }
}

TEST(GeneralNumberText, ShortestFormWithFifteenDigits)
{
    // 1234567890123456 has sixteen digits, so it switches to an exponent. 0.0001 stays plain while
    // 0.00001 becomes 1E-05, with at least two exponent digits. -0.0 prints as 0, and 0.1 + 0.2
    // prints 0.3 because fifteen digits hide the binary error.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"},
        {-0.0, "0"},
        {12, "12"},
        {-42.41, "-42.41"},
        {0.1 + 0.2, "0.3"},
        {1000 * (0.002525 * 100 - 0.04241), "210.09"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1.23456789012346E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-5e-9, "-5E-09"},
        {4294967295.0, "4294967295"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GeneralNumberText(value, '.'), text) << value;
    EXPECT_EQ(GeneralNumberText(-42.41, ','), "-42,41");
}

}  // namespace
}  // namespace orva
