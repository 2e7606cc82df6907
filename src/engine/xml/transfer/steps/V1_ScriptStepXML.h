#pragma once

#include "engine/xml/transfer/steps/ScriptStepXML.h"

namespace Zelto {

class HBAbstractKey;

/// The older form of a step's parameters: one plain element per option, straight inside "ParameterValues". Documents
/// below version 2.0.0.0 use it, and the newer form wraps most of its elements in a "Parameter" of their kind.
///
/// Every writer adds its elements first among the children of the element given, so that the document lists siblings
/// in the reverse of the order in which they are added. Every reader finds its element as the first child of that
/// name, leaves the step alone when it is missing, and does nothing for a step whose id is not valid.
class V1_ScriptStepXML : public ScriptStepXML {
public:
    V1_ScriptStepXML(DBCatalogItemList& list, ScriptStep& step, RefCountedObjPtr<TF_XML_Results> xml, Node* element,
                     std::shared_ptr<DotStringsManager> strings)
        : ScriptStepXML(list, step, std::move(xml), element, std::move(strings)) {}

    /// Whether a newer-form serialiser owns this one; only the layout reference depends on it.
    bool IsEmbedded() const { return mEmbedded; }
    void SetEmbedded(bool embedded) { mEmbedded = embedded; }

    // Page setup, print and insert-file options (OlderPrintParameters.cpp)

    void DeserializePageSetup(Node* element) override;
    Node* SerializePageSetup(Node* element, bool useStepFormat) override;
    void DeserializePrint(Node* element) override;
    Node* SerializePrint(Node* element) override;
    void DeserializeInsertFileOptions(Node* element) override;
    Node* SerializeInsertFileOptions(Node* element) override;

    // Perform script, go-to steps, repetitions and set variable (OlderScriptAndGoToParameters.cpp)

    void DeserializePerformScript(Node* element) override;
    Node* SerializePerformScript(Node* element) override;
    void DeserializePerformScriptParameter(Node* element) override;
    Node* SerializePerformScriptParameter(Node* element) override;
    void DeserializeGoToRecord(Node* element) override;
    Node* SerializeGoToRecord(Node* element) override;
    void DeserializeGoToPortalRow(Node* element) override;
    Node* SerializeGoToPortalRow(Node* element) override;
    void DeserializeGoToObject(Node* element) override;
    Node* SerializeGoToObject(Node* element) override;
    void DeserializeSetVariable(Node* element) override;
    Node* SerializeSetVariable(Node* element) override;
    /// The repetition calculation `index` inside a "repetition" element; the newer form uses them too.
    Node* SerializeRepetitionCalc_INTERNAL(Node* repetition, int16_t index);
    void DeserializeRepetitionCalc_INTERNAL(Node* repetition, int16_t index);

    // Send mail (OlderMailParameters.cpp)

    void DeserializeSendMail(Node* element) override;
    Node* SerializeSendMail(Node* element) override;

    // Related records, URL, selection, window options and texts (OlderWindowAndTextParameters.cpp)

    void DeserializeGoToRelatedRecord(Node* element) override;
    Node* SerializeGoToRelatedRecord(Node* element) override;
    void DeserializeURL(Node* element) override;
    Node* SerializeURL(Node* element) override;
    void DeserializeSetSelection(Node* element) override;
    Node* SerializeSetSelection(Node* element) override;
    void DeserializeWindowOptions(Node* element) override;
    Node* SerializeWindowOptions(Node* element) override;
    void DeserializeNewWindowHeader(Node* element) override;
    Node* SerializeNewWindowHeader(Node* element) override;
    void DeserializeNewWindowFooter(Node* element) override;
    Node* SerializeNewWindowFooter(Node* element) override;
    void DeserializeText(Node* element, const unistring& name, int16_t index) override;
    Node* SerializeText(Node* element, bool localize, const unistring& name, int16_t index) override;

    // Layout reference, transition, sort, field, target and restore (OlderReferenceParameters.cpp)

    void DeserializeSpecifyTarget(Node* element, int32_t fieldIndex, int16_t index) override;
    Node* SerializeSpecifyTarget(Node* element, const DBFieldSpec& field, int16_t index) override;
    void DeserializeLayoutReference(Node* element) override;
    Node* SerializeLayoutReference(Node* element) override;
    void DeserializeTransitionAnimation(Node* element) override;
    Node* SerializeTransitionAnimation(Node* element) override;
    void DeserializeSpecifySort(Node* element) override;
    Node* SerializeSpecifySort(Node* element) override;
    void DeserializeSpecifyField(Node* element) override;
    Node* SerializeSpecifyField(Node* element) override;
    void DeserializeRestore(Node* element) override;
    Node* SerializeRestore(Node* element) override;
    /// The repetition of a field or target below `element`: a fixed number, or the step's calculation `index`.
    Node* SerializeRepetition_INTERNAL(Node* element, const DBFieldSpec& field, int16_t index);
    /// Stores the repetition into the field specification `fieldIndex`.
    void DeserializeRepetition_INTERNAL(Node* element, int16_t index, int32_t fieldIndex);

    // Switches, calculations, lists, file paths and persistent data (OlderValueParameters.cpp)

    void DeserializeSetPersistentData(Node* element) override;
    Node* SerializeSetPersistentData(Node* element) override;
    void DeserializeBoolean(Node* element, int64_t label, uint32_t mask) override;
    Node* SerializeBoolean(Node* element, int64_t label, uint32_t mask) override;
    bool DeserializeCalculation(Node* element, int16_t index, const unistring& name) override;
    Node* SerializeCalculation(Node* element, DBDataType type, int16_t index, const unistring& name) override;
    void DeserializeFileNames(Node* element, int16_t list) override;
    Node* SerializeFileNames(Node* element, int16_t list) override;
    void DeserializeList(Node* element) override;
    Node* SerializeList(Node* element) override;
    /// A constant text as calculation `index`; nothing for empty text.
    Node* SerializeRepetitionCalcByString(Node* element, DBDataType type, const unistring& text, int16_t index,
                                          const unistring& name);
    /// Stores the first calculation named `name` as calculation `index` and gives its text; false without one.
    bool DeserializeRepetitionCalcByString(Node* element, unistring& text, int16_t index, const unistring& name);

    /// Names the reference of a script's step to a member that the file lacks, of whatever kind, unless `resolved`.
    void NameUnresolved(Node* reference, bool resolved);

private:
    void NameUnresolvedScript(Node* list, const HBAbstractKey& script);
    /// `element` when it is a "WindowReference", else a new one below it.
    Node* WindowReferenceOf(Node* element);
    /// The style word of a new window, the default one for none.
    uint32_t GetWindowStyle() const;
    /// Stores a document's style word; nothing for empty text, the default one for 0.
    void SetWindowStyle(const unistring& value);
    /// The form that Go to Record and Go to Portal Row share.
    Node* SerializeGoTo_INTERNAL(Node* element);
    void DeserializeGoTo_INTERNAL(Node* element);
    Node* EmbedStepFieldReference(Node* element, const DBFieldSpec& field);
    DBFieldSpec ExtractStepFieldReference(Node* element);
    /// The text of the first "Calculation" below a "repetition", without storing it; false without one.
    bool ReadRepetitionText(Node* repetition, unistring& text, HBAbstractKey& context);

    bool mEmbedded = false;
};

}  // namespace Zelto
