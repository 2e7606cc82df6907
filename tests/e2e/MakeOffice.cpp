// Writes the office of the end-to-end tests of who may do what to the path that it is given.

#include <filesystem>

#include "support/engine/OfficeSolution.h"

using namespace Zelto;
using namespace Zelto::Test;

int main(int, char** words) {
    ScriptRunner office;
    office.AddSampleRecords();
    FurnishOffice(office);
    office.Close();
    std::filesystem::copy_file(office.Path().GetPosixPath(), words[1]);
}
