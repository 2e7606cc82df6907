#pragma once

#include <string_view>
#include <vector>

#include "datacore/security/Privilege.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class TFScript;
class TFScriptCatalog;

/// The transfer of scripts: one "Script" element per script under "ScriptCatalog", with its folder kind, its options,
/// its tags and identity and, unless that is switched off, its steps. A pasted script keeps the name it brings, even
/// one that another script has. Scripts travel member by member only.
class ObjectTransferScripts : public ObjectTransferMemberBase {
public:
    ObjectTransferScripts();
    ~ObjectTransferScripts() override;

    /// Whether scripts carry their steps in an "ObjectList"; on at first. Documents of a whole file, which hold the
    /// steps apart, switch it off for writing and reading alike.
    void SetIncludeSteps(bool include) { mIncludeSteps = include; }
    bool GetIncludeSteps() const { return mIncludeSteps; }
    /// Whether the steps that scripts carry are read only once the rest of the document is in (Replay_ProcessList),
    /// so that they find the scripts and layouts that the document brings after them; off at first. The document must
    /// live until then.
    void SetStepsAfterward(bool afterward) { mStepsAfterward = afterward; }

    /// Reads the steps of the scripts read with SetStepsAfterward, which stand committed, into them. A script whose
    /// steps are more than a script keeps goes in nowhere: it is deleted and taken off the key list. A stop of the
    /// thread's task ends the reading after the script in hand, and the scripts after it keep no steps: for a caller
    /// that drops what it made when stopped. The script catalog must be open; the list of waiting steps is empty
    /// afterwards.
    void Replay_ProcessList() override;
    void Replay_ClearList() override { mWaitingSteps.clear(); }

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ScriptCatalog_Tag); }
    /// Writes the script of the catalog member key. A script that the account may not change leaves an empty "Script"
    /// element. False when nothing is written.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one script into the destination catalog, which must be open, and lists its key. False only without an
    /// element. The catalog member key becomes the new script's.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;

    /// Adds "Options" to the script's element: hidden, access, the two private flags and the compatibility, with the
    /// member flags as its text. Null, writing nothing, for a script that does not exist.
    static TF_XML_Result* XMLSerialize_Options(TF_XML_Results& xml, TF_XML_Result* element, const TFScript& script);
    /// Applies an "Options" element to an existing script, opening it when it is not open, without committing.
    static void XMLDeserialize_Options(TF_XML_Results& xml, const TF_XML_Result* options, TFScript& script);
    static void Replace_Options(TF_XML_Results& xml, const TF_XML_Result* options, TFScript& script) {
        XMLDeserialize_Options(xml, options, script);
    }
    /// "UnknownAccess", "NoAccess", "ReadOnly", "ReadWrite"; empty for any other level.
    static std::u16string_view GetScriptAccessLevelString(DBAccessLevel level);
    /// The level of one of those texts, ignoring case; kUnknown for any other.
    static DBAccessLevel GetScriptAccessLevelType(const unistring& text);

private:
    void EmbedSteps(TF_XML_Results& xml, TF_XML_Result* element, TFScript& script);
    /// False when the script's steps are more than a script keeps, and none was added.
    bool ExtractSteps(TF_XML_Results& xml, TF_XML_Result* element, const TFScript& script);

    /// The steps of a script, waiting in the document for the rest of it.
    struct WaitingSteps {
        HBAbstractKey script;
        TF_XML_Results* xml;
        TF_XML_Result* element;
    };

    bool mIncludeSteps = true;
    bool mStepsAfterward = false;
    std::vector<WaitingSteps> mWaitingSteps;
};

}  // namespace Zelto
