// The batch commands run in the test's own process, with what they write to
// standard output and standard error caught.
#pragma once

#include <string>
#include <vector>

#include "platform/captured_output.h"
#include "shell/batch.h"
#include "shell/batch_options.h"
#include "shell/program.h"

struct BatchResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// What main does with a batch command line: reads it, then runs it.
inline int RunBatchCommandLine(int argc, char** argv) {
    CommandLine line;
    const int lineStatus = ReadCommandLine(argc, argv, line);
    if (lineStatus != EXIT_OK) return lineStatus;
    return RunSweepCommand(line, ReadProgramEnvironment());
}

// `arguments` without the program's name, which is put first.
inline BatchResult RunBatch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "qz");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    BatchResult result;
    CapturedOutput out(stdout);
    CapturedOutput err(stderr);
    result.exitCode = RunBatchCommandLine(static_cast<int>(arguments.size()), argv.data());
    result.out = out.Take();
    result.err = err.Take();
    return result;
}
