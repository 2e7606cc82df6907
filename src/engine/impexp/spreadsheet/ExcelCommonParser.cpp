#include "engine/impexp/spreadsheet/ExcelCommonParser.h"

#include <cmath>

#include "datacore/calc/DBData.h"

namespace Zelto {
namespace {

constexpr int64_t kDays1904 = 695'056;
constexpr int64_t kDays1900 = 693'594;
/// The 1900 system counts a 29 February 1900 that never was; serials before it are one day later than they count.
constexpr int64_t kPhantomLeapDay = 60;
/// Workbooks keep times to the millisecond, as the programs that write them show them.
constexpr int64_t kMillisPerSecond = 1000;
constexpr int64_t kMicrosPerMilli = 1000;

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
    stamp.SetTime(0, 0, 0, SerialMilliseconds(serial) * kMicrosPerMilli, true);
    return stamp;
}

int64_t ExcelCommonParser::SerialMilliseconds(double serial) {
    // To the nearest millisecond on either side of zero: a negative serial's fraction counts back from its day.
    return std::llround((serial - std::trunc(serial)) * DateTime::kSecondsPerDay * kMillisPerSecond);
}

void ExcelCommonParser::FormatAsTime(double serial, DBData& value) const {
    if (std::trunc(serial) > 0) return value.SetDateTime(SerialTimeStamp(serial), DBDataType::kTimeStamp);
    DateTime time;
    time.SetTime(0, 0, 0, SerialMilliseconds(serial) * kMicrosPerMilli);
    value.SetDateTime(time, DBDataType::kTime);
}

void ExcelCommonParser::FormatAsDuration(double serial, DBData& value) {
    DateTime length;
    length.SetTime(0, 0, 0, std::llround(serial * DateTime::kSecondsPerDay * kMillisPerSecond) * kMicrosPerMilli);
    value.SetDateTime(length, DBDataType::kTime);
}

}  // namespace Zelto
