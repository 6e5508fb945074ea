#pragma once
// Name look-ups of the material a layer's expansion reaches (layers, motifs,
// tunings, scales), indexed once so that a walk over many placements does not
// scan the sections again for every name.
#include <string>
#include <string_view>
#include <unordered_map>

#include "song/track/multisong/program.hpp"

namespace velorin {

class ProgramIndex {
  public:
    // The first entry of every name wins, as the program's own look-ups find
    // it. The program must outlive the index; it is read-only afterwards, so
    // render workers share it without locks.
    explicit ProgramIndex(const SongProgram& program);

    const Layer* find_layer(std::string_view name) const { return lookup(layers_, name); }
    const Motif* find_motif(std::string_view name) const { return lookup(motifs_, name); }
    const Tuning* find_tuning(std::string_view name) const { return lookup(tunings_, name); }
    const Scale* find_scale(std::string_view name) const { return lookup(scales_, name); }

    const SongProgram& program() const { return program_; }

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    template <class T>
    using Index = std::unordered_map<std::string, const T*, NameHash, std::equal_to<>>;

    template <class T>
    static const T* lookup(const Index<T>& index, std::string_view name) {
        const auto found = index.find(name);
        return found == index.end() ? nullptr : found->second;
    }

    // Fills `index` with the first entry of each name of a section list.
    template <class T, class List, class Pick>
    static void index_first(Index<T>& index, const List& list, Pick pick) {
        index.reserve(list.entries.size());
        for (const auto& entry : list.entries) index.try_emplace(entry.name, pick(entry.value));
    }

  private:
    const SongProgram& program_;
    Index<Layer> layers_;
    Index<Motif> motifs_;
    Index<Tuning> tunings_;
    Index<Scale> scales_;
};

}  // namespace velorin
