/*
 * Writes a kept block back under its level-1 header, calling `separate` first so that a blank line
 * parts it from earlier output.
 */
#include "document/unknown_section.hpp"

#include "document/write.hpp"

namespace velorin {

void UnknownSection::serialize(std::string& out) const {
    separate(out);
    out += "# ";
    out += name;
    out += '\n';
    if (!lines.empty()) {
        out += '\n';
        write_lines(out, lines);
    }
    for (const Instance& instance : instances) serialize_instance(out, instance, 0);
}

}  // namespace velorin
