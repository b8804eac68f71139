// The automation server's round trip: 10,000 reads of `Units` by one client over the user's
// socket, each answered on a thread that plays the user-interface thread. Reports the mean per
// read and, as the counter median_ms, the median; the target is a median under 1 ms.

#include "automation/AutomationSocketServer.h"
#include "automation/core_members.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A single worker thread runs posted jobs in the order they arrive, and the automation server
// hands its work to that thread through its dispatch option. The benchmark's own thread is the
// client: it sends one request line, waits for the answer line and times the pair. The mutex
// guards the queue and the done flag, and the destructor lets the jobs already queued finish
// before it joins.
class UiThread {
public:
    UiThread() : thread_([this] { run(); }) {}
    ~UiThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return done_ || !jobs_.empty(); });
                // Being done is not enough to leave: the thread returns only once the queue is
                // empty, so jobs posted before the destructor still run.
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the mutex released, so other threads can post meanwhile and a job may
            // itself post without deadlock.
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool done_ = false;
    // Declared last because members are initialised in order: run() may start at once and needs
    // the mutex, queue and flag to exist.
    std::thread thread_;
};

void UnitsReads(benchmark::State& state) {
    install_core_automation_members();
    // Must be declared before the server, whose dispatch holds a reference to it; locals are
    // destroyed in reverse order, so the server goes first.
    UiThread ui;
    AutomationSocketServer::Options options;
    options.dispatch = [&ui](std::function<void()> job) { ui.post(std::move(job)); };
    AutomationSocketServer server(std::move(options));
    const auto folder =
        std::filesystem::temp_directory_path() / ("quillon_bench_" + std::to_string(::getpid()));
    const std::string path = (folder / "automation.sock").string();
    std::string error;
    if (!server.start(path, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the copy of one byte less than the array keep the path terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    const std::string request = R"({"id":1,"member":"Units","kind":"get"})"
                                "\n";
    std::vector<double> samples;
    std::string buffer;
    char chunk[4096];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // A stream socket may deliver an answer in pieces, so reading goes on until the newline
        // that ends it.
        while (buffer.find('\n') == std::string::npos) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        // Removes just the answer and its newline; bytes after it stay for the next iteration.
        buffer.erase(0, buffer.find('\n') + 1);
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    ::close(fd);
    server.stop();
    std::filesystem::remove_all(folder);
    std::sort(samples.begin(), samples.end());
    // With 10,000 sorted samples this is index 5000, the upper of the two middle values.
    state.counters["median_ms"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
}

} // namespace

BENCHMARK(UnitsReads)->Iterations(10000)->Unit(benchmark::kMicrosecond);
