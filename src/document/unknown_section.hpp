#pragma once
// A level-1 block whose title no typed section claims, kept whole so that it
// is written back (with normalised blank lines).
#include <string>
#include <vector>

#include "document/block.hpp"

namespace velorin {

struct UnknownSection {
    std::string name;
    Lines lines;
    std::vector<Instance> instances;

    static UnknownSection from_block(const Block& block) {
        return {block.name, block.lines, block.instances};
    }

    // "# name", a blank line and the lines when there are any, then every
    // instance at depth 0.
    void serialize(std::string& out) const;

    // Line numbers of the instances are not part of the content.
    bool operator==(const UnknownSection& other) const {
        return name == other.name && lines == other.lines &&
               same_content(instances, other.instances);
    }
};

}  // namespace velorin
