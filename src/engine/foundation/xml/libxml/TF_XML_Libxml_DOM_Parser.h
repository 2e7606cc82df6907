#pragma once

#include "engine/foundation/xml/libxml/TF_XML_Libxml_Parser.h"

namespace Zelto {

/// The tree parser: builds a `TF_XML_Results` from libxml2's events as it parses a file or a buffer, and copies a
/// whole document of libxml2's into one where the events do not suffice.
class TF_XML_Libxml_DOM_Parser final : public TF_XML_Libxml_Parser {
public:
    explicit TF_XML_Libxml_DOM_Parser(TF_XML* owner) : TF_XML_Libxml_Parser(owner, kDOM) {}

    Error Initialize(const RefCountedObjPtr<TF_XML_Settings>& settings) override;
    void Shutdown() override { mContext.reset(); }
    bool IsValid() const override { return mInitialised && mContext; }
    Error GetResults(const Input& input, const RefCountedObjPtr<TF_XML_Results>& results,
                     const RefCountedObjPtr<TF_XML_Errors>& errors) override;

private:
    /// Null unless the document is sound, or when the check stopped the parse. `nativeCode` then tells what is wrong
    /// with one that was well-formed.
    /// Null where the document does not read, with libxml2's code and, where it does not say, why.
    LibxmlDocument ReadDocument(const Source& source, TaskCheck& check, int32_t& nativeCode, std::string& reason);
    /// Reads the source into the results: none, `kXMLParseFailed` or `kUserCanceled`.
    Error Build(const Source& source, const RefCountedObjPtr<TF_XML_Results>& results, int32_t& nativeCode,
                std::string& reason);

    LibxmlContext mContext;
};

}  // namespace Zelto
