// A stand-in for the separate programs this one starts (the update query program, the sibling
// tools), built beside the tests. What it does is told by its environment:
//   QUILLON_PROBE_RECORD  a file that gets one line per argument (appended);
//   QUILLON_PROBE_ANSWER  the text written over the file named by the first argument (the
//                         update query's answer); its previous content is recorded first;
//   QUILLON_PROBE_STOP    a file whose appearance ends the program (at most 20 s later).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

int main(int argc, char** argv) {
    const char* record = std::getenv("QUILLON_PROBE_RECORD");
    const char* answer = std::getenv("QUILLON_PROBE_ANSWER");
    const char* stop = std::getenv("QUILLON_PROBE_STOP");
    if (record) {
        std::ofstream out(record, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        if (answer && argc > 1) {
            std::ifstream in(argv[1]);
            std::stringstream given;
            given << in.rdbuf();
            out << "code:" << given.str() << '\n';
        }
    }
    if (answer && argc > 1) {
        std::ofstream out(argv[1], std::ios::trunc);
        out << answer;
    }
    if (stop) {
        struct stat st {};
        for (int i = 0; i < 400 && ::stat(stop, &st) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
