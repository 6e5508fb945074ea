#pragma once
// A JACK server of a test's own (`jackd -d dummy` under a server name made
// from the process id, which the test process then uses by default), and a
// JACK MIDI output port of the test's that plays into the game like a MIDI
// keyboard. The server stops with the object. Suites that use them link the
// game, which brings libjack.
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer/spsc_queue.hpp"

namespace velorin::testing {

class JackServer {
  public:
    // Starts a server with a period of `period` frames at 48 kHz and waits
    // until it takes clients; the reason when jackd cannot start here.
    static std::expected<std::unique_ptr<JackServer>, std::string> start(int period = 64) {
        const std::string name = "velorin-test-" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        const std::string frames = std::to_string(period);
        // A long client timeout: on a busy machine an unscheduled client must
        // not be thrown out by the server.
        std::vector<std::string> words{
            "jackd", "--no-realtime", "--timeout", "10000", "--name", name,
            "-d",    "dummy",         "-r",        "48000", "-p",     frames};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // The server ends with the test even when the test is killed.
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) return std::unexpected("jackd cannot start here: no process");
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execvp("jackd", argv.data());
            ::_exit(127);
        }
        auto server = std::unique_ptr<JackServer>(new JackServer(pid));
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                server->pid_ = 0;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                    return std::unexpected("jackd cannot start here: jackd not found");
                return std::unexpected("jackd cannot start here: it exited at once");
            }
            if (takes_clients()) return server;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::unexpected("jackd cannot start here: it took no client within 10 s");
    }

    ~JackServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

  private:
    explicit JackServer(pid_t pid) : pid_(pid) {}

    // One try to connect, made in a child process: a client that meets a
    // server still starting can wait for ever on a lock inside the JACK
    // library, so the try is given 2 s and then given up.
    static bool takes_clients() {
        const pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            jack_status_t why{};
            jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &why);
            if (probe != nullptr) jack_client_close(probe);
            ::_exit(probe != nullptr ? 0 : 1);
        }
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return false;
    }
    pid_t pid_;
};

// A MIDI output port on the test's JACK server, named "{client}:{port}". The
// test thread queues messages; the port's process callback (on JACK's
// thread) writes them into the next period, through the game's own
// lock-free queue, so that a thread checker sees every handoff.
class JackKeys {
  public:
    explicit JackKeys(const std::string& client = "test-keys", const std::string& port = "keys") {
        // A server under load may refuse a client for a moment.
        for (int i = 0; i < 100 && !client_; ++i) {
            client_ = jack_client_open(client.c_str(), JackNoStartServer, nullptr);
            if (!client_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!client_) std::abort();
        port_ =
            jack_port_register(client_, port.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!port_) std::abort();
        jack_set_process_callback(client_, &JackKeys::process, this);
        if (jack_activate(client_) != 0) std::abort();
    }
    ~JackKeys() {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    JackKeys(const JackKeys&) = delete;
    JackKeys& operator=(const JackKeys&) = delete;

    // Waits (at most 5 s) until something is connected to the port, so that
    // what is sent next reaches it; false when nothing connected.
    bool wait_connected() const {
        for (int i = 0; i < 500; ++i) {
            if (jack_port_connected(port_) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void send(const std::vector<unsigned char>& message) {
        Message queued;
        queued.size = std::min(message.size(), queued.bytes.size());
        std::copy_n(message.begin(), queued.size, queued.bytes.begin());
        while (!queue_.push(queued)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void note_on(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel = 0) {
        send({static_cast<unsigned char>(0x90 | channel), note, velocity});
    }
    void note_off(std::uint8_t note, std::uint8_t channel = 0) {
        send({static_cast<unsigned char>(0x80 | channel), note, 64});
    }
    void pedal(std::uint8_t value) { send({0xB0, 64, value}); }

  private:
    struct Message {
        std::array<unsigned char, 3> bytes{};
        std::size_t size = 0;
    };

    // JACK's process thread.
    static int process(jack_nframes_t frames, void* self) {
        auto* keys = static_cast<JackKeys*>(self);
        void* buffer = jack_port_get_buffer(keys->port_, frames);
        jack_midi_clear_buffer(buffer);
        while (auto message = keys->queue_.pop())
            jack_midi_event_write(buffer, 0, message->bytes.data(), message->size);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    SpscQueue<Message, 256> queue_;
};

}  // namespace velorin::testing
