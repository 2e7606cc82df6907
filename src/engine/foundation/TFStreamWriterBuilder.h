#pragma once

#include <json/writer.h>

namespace Json {

/// Writes text as UTF-8, and not as escapes.
class TFStreamWriterBuilder : public StreamWriterBuilder {
public:
    TFStreamWriterBuilder() { settings_["emitUTF8"] = true; }
};

}  // namespace Json
