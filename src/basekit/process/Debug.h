#pragma once

#include <iosfwd>
#include <memory>
#include <ostream>
#include <string>

namespace Zelto {

/// The process-wide switches and the debug stream. Everything is off until a host turns it on. Thread-safe.
///
///     Debug::Print(Debug::kDiagnostics) << "could not open " << name;
class Debug {
public:
    /// Switches that change behaviour, from 0 to 255.
    enum Bit {
        kStampLayoutClientType = 86,
        kEnableStep239 = 124,
        kReportExportEvents = 126,
        kEnableStep224 = 130,
        kOfferExtraModelProvider = 146,
    };

    /// Levels of output, from 0 to 255; each is turned on by itself.
    enum Level {
        kWarnings = 2,
        kAuthentication = 10,
        kScriptErrors = 30,
        kModelProgress = 65,
        kDiagnostics = 66,
    };

    /// Collects one line and writes it, after `MessagePrefix`, when it goes. Formats nothing when its level is off.
    class Line {
    public:
        explicit Line(bool printable);
        ~Line();

        template <class T>
        Line& operator<<(const T& value) {
            if (mText) *mText << value;
            return *this;
        }

    private:
        std::unique_ptr<std::ostream> mText;
    };

    static bool HasBit(int bit);
    static void SetBit(int bit, bool on = true);
    static bool IsPrintable(int level);
    static void SetPrintable(int level, bool on = true);

    static Line Print(int level) { return Line(IsPrintable(level)); }
    /// The time and the thread's name.
    static std::string MessagePrefix();
    /// Sends the lines to a stream that the caller keeps alive; with none, the default, they are dropped, since the
    /// library writes nothing to the process's standard output or error.
    static void SetOutput(std::ostream* output);
};

inline constexpr Debug gDebugger;

}  // namespace Zelto
