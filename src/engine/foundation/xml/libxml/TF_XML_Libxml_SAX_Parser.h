#pragma once

#include "engine/foundation/xml/libxml/EntityBudget.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Parser.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_SAX_Handler.h"

namespace Zelto {

/// The event parser: reports a document to a handler, in one call or node by node, and builds no tree.
class TF_XML_Libxml_SAX_Parser final : public TF_XML_Libxml_Parser {
public:
    explicit TF_XML_Libxml_SAX_Parser(TF_XML* owner) : TF_XML_Libxml_Parser(owner, kSAX) {}

    Error Initialize(const RefCountedObjPtr<TF_XML_Settings>& settings) override;
    void Shutdown() override;
    /// True only once `Parse` has run.
    bool IsValid() const override { return mInitialised && mContext; }

    void SetSAXHandler(TF_XML_SAX_Handler* handler) override;
    Error Parse(const Input& input, const RefCountedObjPtr<TF_XML_Errors>& errors) override;
    /// Lets a handler end a running `Parse`.
    void StopParse();

    bool ParseFirst(const Input& input) override;
    bool ParseNext() override;
    void ParseReset() override;

    Error ParseElements(const Input& input, const RefCountedObjPtr<TF_XML_Results>& tree,
                        ElementStream& stream) override;

private:
    /// Reads node by node, with libxml2's nodes of each element that is built whole.
    Error ParseElementsByNode(const Source& source, const RefCountedObjPtr<TF_XML_Results>& tree,
                              ElementStream& stream) const;
    bool ReportNode();
    bool ReportElement();
    static void OnStreamMessage(void* failed, const char* message, xmlParserSeverities, xmlTextReaderLocatorPtr);
    static void OnReaderMessage(void* parser, const char* message, xmlParserSeverities, xmlTextReaderLocatorPtr);

    TF_XML_SAX_Handler* mHandler = nullptr;
    TF_XML_Libxml_SAX_Handler mBridge;
    LibxmlContext mContext;

    Input mReaderInput;  ///< Holds the bytes that mReader reads, so it comes first.
    LibxmlReader mReader;
    EntityBudget mEntityBudget;
    bool mLongTexts = false;  ///< Whether mReader takes texts of any length, bounding the depth of elements itself.
};

}  // namespace Zelto
