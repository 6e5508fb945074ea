/*
 * Finds the written type word of an effect by visiting its variant. Fixed and bound cutoffs share
 * a word, as do the two reverb forms, so the word alone does not tell which alternative is stored.
 */
#include "song/model/effect.hpp"

namespace velorin {

namespace {
// With no generic overload, an alternative added to Effect fails to compile until it gets a word
// here.
struct TypeName {
    std::string_view operator()(const LowpassEffect&) const { return "lowpass"; }
    std::string_view operator()(const HighpassEffect&) const { return "highpass"; }
    std::string_view operator()(const BoundLowpassEffect&) const { return "lowpass"; }
    std::string_view operator()(const BoundHighpassEffect&) const { return "highpass"; }
    std::string_view operator()(const EchoEffect&) const { return "echo"; }
    std::string_view operator()(const TremoloEffect&) const { return "tremolo"; }
    std::string_view operator()(const BitcrusherEffect&) const { return "bitcrusher"; }
    std::string_view operator()(const CompressorEffect&) const { return "compressor"; }
    std::string_view operator()(const EqEffect&) const { return "eq"; }
    std::string_view operator()(const DelaySyncEffect&) const { return "delay_sync"; }
    std::string_view operator()(const ReverbEffect&) const { return "reverb"; }
    std::string_view operator()(const ReverbPresetEffect&) const { return "reverb"; }
};
}  // namespace

// The view refers to a string literal, so it outlives the effect.
std::string_view effect_type_name(const Effect& effect) {
    return std::visit(TypeName{}, effect);
}

}  // namespace velorin
