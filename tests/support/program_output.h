#pragma once
// What a command line prints on its standard output (run by the shell; the caller quotes its
// arguments), for tests that check a file with another program (unzip, node). Empty when the
// command cannot be started.

#include <cstdio>
#include <string>

inline std::string program_output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}
