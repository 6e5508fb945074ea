// Feeds arbitrary bytes to the declaration reader. A text that reads must
// write back to a text that reads to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "options/declaration.hpp"
#include "options/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto table = velorin::cli::Options::from_declaration(text);
    if (!table) {
        // Every fault is one non-empty line.
        const std::string message = table.error().display();
        if (message.empty() || message.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    (void)table->help();
    // Writing may escape characters the text held raw, so a text near the size
    // limit can grow past it.
    std::string written = table->declaration();
    if (written.size() > velorin::cli::declaration::max_bytes) return 0;
    auto again = velorin::cli::Options::from_declaration(written);
    if (!again || !(*again == *table)) std::abort();
    return 0;
}
