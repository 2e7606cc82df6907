#pragma once

#include <cstdio>
#include <cstdlib>

/// Stops the process: the operation is declared but has no body yet.
// TODO(web/data): goes once every operation of the data service has its body.
[[noreturn]] inline void DataServiceUnbuilt(const char* operation) {
    std::fprintf(stderr, "The data service operation %s is not built yet\n", operation);
    std::abort();
}
