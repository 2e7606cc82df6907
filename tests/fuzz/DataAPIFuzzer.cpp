// Requests of the data API on the small solution with its sample records, each as its bytes and as the value that a
// formula would give. What requests change accumulates, so the solution is made anew now and then.

#include <memory>

#include "FuzzSupport.h"
#include "datacore/calc/DBData.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "support/engine/SessionFixture.h"

/// Requests between two new solutions.
constexpr int kRequestsPerSolution = 2000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static std::unique_ptr<Test::SessionFixture> solution;
    static int requests = 0;
    if (!solution || ++requests % kRequestsPerSolution == 0) {
        solution.reset();
        solution = std::make_unique<Test::SessionFixture>();
        solution->AddSampleRecords();
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DBData answer;
    solution->File().ExecuteLocalDAPI(std::string(bytes), answer);
    ExecuteDAPIInternal(&solution->File(), DBData::FromText(unistring::FromUTF8(bytes)), answer);
    return 0;
}
