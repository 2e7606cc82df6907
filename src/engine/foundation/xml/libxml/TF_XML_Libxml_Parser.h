#pragma once

#include "engine/foundation/xml/TF_XML_Parser.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_InputSource.h"

namespace Zelto {

/// What the two libxml2 parsers have in common: their settings and their input sources.
class TF_XML_Libxml_Parser : public TF_XML_Parser {
public:
    /// libxml2 starts itself when it is first used.
    static Error SystemStartup() { return {}; }
    static Error SystemShutdown() { return {}; }

    RefCountedObjPtr<TF_XML_Settings> GetSettings() const override;

    Input GetInputSource(TFFS_PRIVATE_PATH* path) const override;
    Input GetInputSource(const UniversalPath& path) const override;
    Input GetInputSource(const unistring& textOrURL, bool isURL) const override;
    Input GetInputSource(const char16_t* text, size_t count) const override;
    Input GetInputSource(const char* bytes, size_t size) const override;

protected:
    using TF_XML_Parser::TF_XML_Parser;
    using Source = TF_XML_Libxml_InputSource;

    /// Takes the options over and marks the parser as initialised.
    void ApplySettings(const TF_XML_Settings& settings, bool validate);
    /// Null when there is no input or another library's parser made it.
    static const Source* SourceOf(const Input& input) { return dynamic_cast<const Source*>(input.get()); }

    bool mLinkTopLevelNodes = false;
    bool mKeepElementsOnly = false;
    bool mPullByStretches = false;
    int mLibxmlOptions = 0;  ///< Never asks for entity substitution or for external DTDs.
};

}  // namespace Zelto
