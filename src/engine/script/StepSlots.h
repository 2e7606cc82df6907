#pragma once

#include <cstdint>

/// The slots in which steps keep their calculations, texts, list values and numbers, in one namespace for each step or
/// family of steps. Those that all steps share are constants of ScriptStep.
namespace Zelto::StepSlot {

namespace Speak {
enum : int16_t { kWaitForCompletion = 0 };
}

namespace Loop {
enum : int16_t { kFlushType = 1 };
}

namespace SaveRecordsAsExcel {
enum : int16_t { kUseFieldNames = 0, kRecords = 1 };
}

namespace Replace {
enum : int16_t {
    kCalculation = 0,
    kKind = 1,
    kIncrement = 2,
    kStartValue = 3,
    kUpdateNextSerial = 4,
    kUseFieldSerialOptions = 5,
    kPerformAutoEnter = 6,
};
}
namespace PDFFile {
enum : int16_t { kSaveType = 11 };
}

namespace InsertFromDevice {
enum : int16_t { kCamera = 0, kResolution = 1, kLightMode = 7 };
}

namespace AVPlayer {
enum : int16_t { kOldPresentation = 10, kPresentation = 14 };
}

namespace TriggerConnection {
enum : int16_t { kName = 0, kRequestOptions = 1 };
}

namespace LLMSemanticSearch {
enum : int16_t { kRecords = 7, kSource = 8 };
}

namespace LLMTemplate {
enum : int16_t { kProvider = 2 };
}

namespace ValidateScript {
enum : int16_t { kInstruction = 4 };
}

}  // namespace Zelto::StepSlot
