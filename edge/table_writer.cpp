/*
 * Holds the throw behind TableLine::make_room, reached before anything is written.
 */
#include "table_writer.h"

namespace edge {

void throw_line_too_long() { throw std::length_error("table line longer than its room"); }

}  // namespace edge
