// The batch commands run in the test's own process, with what they write to
// standard output and standard error caught.
#pragma once

#include <string>
#include <vector>

#include "platform/captured_output.h"
#include "shell/batch.h"

struct BatchResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `arguments` without the program's name, which is put first.
inline BatchResult RunBatch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "qz");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    BatchResult result;
    CapturedOutput out(stdout);
    CapturedOutput err(stderr);
    result.exitCode = RunBatchCommand(static_cast<int>(arguments.size()), argv.data());
    result.out = out.Take();
    result.err = err.Take();
    return result;
}
