// velorin-test-keys CLIENT: a MIDI keyboard for the window tests, a JACK MIDI
// output port "CLIENT:keys" on the default server, played from standard
// input, one command a line: "on NOTE VELOCITY", "off NOTE", "pedal VALUE",
// "sleep SECONDS". Ends at the end of its input.
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "support/jack_server.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velorin-test-keys CLIENT\n";
        return 2;
    }
    jack_set_error_function([](const char*) {});
    velorin::testing::JackKeys keys(argv[1]);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        int a = 0, b = 0;
        double seconds = 0;
        if (command == "on" && words >> a >> b) {
            keys.note_on(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
        } else if (command == "off" && words >> a) {
            keys.note_off(static_cast<std::uint8_t>(a));
        } else if (command == "pedal" && words >> a) {
            keys.pedal(static_cast<std::uint8_t>(a));
        } else if (command == "sleep" && words >> seconds) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        } else if (!command.empty()) {
            std::cerr << "velorin-test-keys: unknown command: " << line << "\n";
            return 2;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last notes leave
    return 0;
}
