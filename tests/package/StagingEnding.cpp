// Makes a staging folder of many files in FOLDER, leaves its removal to the library's thread and ends at once, by the
// end of its environment and then of the process (`environment`) or by exit() with its environment still alive
// (`exit`). It prints "made" once the folder is made.
//
//     staging_ending FOLDER environment|exit

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/HostEnvironment.h"
#include "host/commands/StagedFile.h"

int main(int count, char** arguments) {
    if (count != 3) return 2;
    std::optional<Zelto::HostEnvironment> environment(std::in_place);
    {
        Zelto::StagingFolder staging;
        if (staging.Make(arguments[1])) return 1;
        // Enough files that their removal takes a while after the process would have ended.
        for (int file = 0; file < 2000; ++file) {
            std::ofstream(staging.GetPath() / std::to_string(file)) << "x";
        }
        staging.LeaveToRemover();
    }
    std::printf("made\n");
    std::fflush(stdout);
    if (std::string(arguments[2]) == "environment") {
        environment.reset();
        _exit(0);
    }
    std::exit(0);
}
