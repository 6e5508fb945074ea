#include "document/write.hpp"

namespace velorin {

void separate(std::string& out) {
    if (out.size() == 1 || (out.size() > 1 && !out.ends_with("\n\n"))) out += '\n';
}

void write_line(std::string& out, std::string_view line) {
    out += line;
    // Reading drops one carriage return before each line feed, so a line that
    // itself ends in one gets another to read back unchanged.
    if (line.ends_with('\r')) out += '\r';
    out += '\n';
}

void write_lines(std::string& out, const Lines& lines) {
    for (const std::string& line : lines) write_line(out, line);
}

void serialize_instance(std::string& out, const Instance& instance, std::size_t depth) {
    separate(out);
    out.append(depth + 2, '#');
    out += ' ';
    out += instance.name;
    out += '\n';
    write_lines(out, instance.lines);
    for (const Instance& child : instance.children) serialize_instance(out, child, depth + 1);
}

}  // namespace velorin
