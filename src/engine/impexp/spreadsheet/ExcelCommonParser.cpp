#include "engine/impexp/spreadsheet/ExcelCommonParser.h"

#include <cmath>

#include "datacore/calc/DBData.h"

namespace Zelto {
namespace {

constexpr int64_t kDays1904 = 695'056;
constexpr int64_t kDays1900 = 693'594;
/// The 1900 system counts a 29 February 1900 that never was; serials before it are one day later than they count.
constexpr int64_t kPhantomLeapDay = 60;

}  // namespace

int64_t ExcelCommonParser::SerialToDays(int64_t whole) const {
    if (mFileInfo.epoch1904) return whole + kDays1904;
    return whole + kDays1900 + (whole < kPhantomLeapDay ? 1 : 0);
}

DateTime ExcelCommonParser::SerialDay(double serial) const {
    return DateTime::FromDays(SerialToDays(static_cast<int64_t>(std::trunc(serial))));
}

DateTime ExcelCommonParser::SerialTimeStamp(double serial) const {
    DateTime stamp = SerialDay(serial);
    stamp.SetTime(0, 0, SerialSeconds(serial), 0, true);
    return stamp;
}

int64_t ExcelCommonParser::SerialSeconds(double serial) {
    // To the nearest second on either side of zero: a negative serial's fraction counts back from its day.
    const double seconds = (serial - std::trunc(serial)) * DateTime::kSecondsPerDay;
    return static_cast<int64_t>(std::trunc(seconds < 0 ? seconds - 0.5 : seconds + 0.5));
}

void ExcelCommonParser::FormatAsTime(double serial, DBData& value) const {
    if (std::trunc(serial) > 0) return value.SetDateTime(SerialTimeStamp(serial), DBDataType::kTimeStamp);
    value.SetDateTime(DateTime::FromTimeSeconds(FixPt(SerialSeconds(serial))), DBDataType::kTime);
}

}  // namespace Zelto
