/*
 * Checks that a table line throws std::length_error when text or a number would not fit its 160
 * characters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "table_writer.h"

namespace {

TEST(TableLine, RefusesToGrowPastItsBuffer)
{
    const std::string part(40, 'x');
    edge::TableLine line;
    for (int i = 0; i < 4; ++i) line.text(part);  // exactly full
    EXPECT_THROW(line.text("x"), std::length_error);

    // The first number starts with exactly core::number_room characters left; whatever it takes
    // leaves fewer, and the next is refused.
    edge::TableLine numbers;
    numbers.text(std::string(160 - core::number_room, 'x')).number(-1.23456e-100);
    EXPECT_THROW(numbers.index(1), std::length_error);
}

}  // namespace
