#pragma once

#include <memory>
#include <vector>

#include "engine/script/ScriptStepListIter.h"
#include "engine/xml/classic/ItemEx.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"

namespace Zelto {

class TFScript;
class TFScriptCatalog;

/// A script, or a folder marker among them.
class ScriptEx : public virtual CatalogMemberEx {
public:
    virtual HBSerialKey<5> GetKey() const = 0;
    virtual uint64_t GetMemberFlags() const = 0;
    /// Bit 0: runs with full access; bit 1: shown as a shortcut.
    virtual uint64_t GetScriptFlags() const = 0;
};

/// A script of a file, kept open through one TFScript for the item's life. The host's subclass reads the steps.
class TFScriptExBase : public DBCatalogMemberEx, public ScriptEx {
public:
    /// The scripts that an import renamed or keyed anew, for the script steps read later.
    using Remappings = XMLIScriptStep::ScriptRemappings;

    TFScriptExBase(TFScriptCatalog& catalog, const HBSerialKey<5>& key);
    /// For an import: a rename or a new key adds a record to `remappings`, which may be null.
    TFScriptExBase(TFScriptCatalog& catalog, Remappings* remappings, ItemImportEventLogger* logger);
    ~TFScriptExBase() override;

    /// Adds an empty script under a unique name; scripts named "-" and folder ends keep their names.
    DBError Create(const ItemEx& source) override;
    /// Takes the source's flags (full access only for a user who has it) and calls ReadScriptContent.
    DBError Read(const ItemEx& source) override;
    DBError Delete() override;
    bool IsUserVisible() const override { return (GetMemberFlags() & DBCatalogMember::kFolderEnd) == 0; }
    unistring GetName() const override;
    HBSerialKey<5> GetKey() const override { return mKey; }
    uint64_t GetMemberFlags() const override;
    uint64_t GetScriptFlags() const override;
    DBCatalog& GetParentCatalog() const override;
    /// Made for the stored key on first use.
    TFScript& GetScript() const;

protected:
    /// The host: fill the open script's steps from `source`, normally through TFScriptStepEx items on its step list
    /// (`mSteps` is free for that). The script is committed afterwards; the error is Read's.
    virtual DBError ReadScriptContent(TFScript& script, const ScriptEx& source) = 0;

    TFScriptCatalog& mCatalog;
    mutable std::unique_ptr<TFScript> mScript;
    ScriptStepListIter mSteps;
    Remappings* mRemappings = nullptr;
};

/// A "Script" element, or the "Group" element of a folder. The host's subclass writes a script with its steps.
class XMLScriptExBase : public ScriptEx {
public:
    XMLScriptExBase(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element) : mXML(results, element) {}
    XMLScriptExBase(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
        : mXML(results, parent, true) {}
    explicit XMLScriptExBase(const RefCountedObjPtr<TF_XML_Results>& results) : mXML(results) {}

    bool IsValid() const override { return mXML.IsBoundTo(sScript); }
    unistring GetName() const override { return mXML.GetAttribute(sNameAttr); }
    HBSerialKey<5> GetKey() const override { return mXML.GetKey(); }
    uint64_t GetMemberFlags() const override { return GetXMLItemMemberFlags(mXML); }
    uint64_t GetScriptFlags() const override;
    TF_XML_Result* GetElement() const { return mXML.GetElement(); }
    const TF_XML_Result* GetDocumentElement() const override { return mXML.GetElement(); }
    const RefCountedObjPtr<TF_XML_Results>& GetResults() const { return mXML.GetResults(); }

    // Read stays for the host: write the source script and its steps under the binding's parent, and Bind the
    // element written.

protected:
    XMLItemBinding mXML;
};

/// A step of a script's step list. An item with a negative index appends the step it reads, and then stands for it.
class TFScriptStepEx : public ScriptStepEx {
public:
    TFScriptStepEx(ScriptStepListIter& steps, int16_t index, const TFScriptExBase::Remappings* remappings,
                   ItemImportEventLogger* logger);

    /// Adds a step to the list (at the item's index, or at the end) and reads it from what the source writes, with
    /// scripts renamed as the remappings say. A full list takes no step, and that is no error.
    DBError Read(const ItemEx& source) override;
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override;
    int16_t GetIndex() const { return mIndex; }

private:
    ScriptStepListIter& mSteps;
    int16_t mIndex;
    const TFScriptExBase::Remappings* mRemappings;
    ItemImportEventLogger* mLogger;
};

/// A "Step" element.
class XMLScriptStepEx : public ScriptStepEx {
public:
    XMLScriptStepEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element);
    XMLScriptStepEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool);
    explicit XMLScriptStepEx(const RefCountedObjPtr<TF_XML_Results>& results);

    bool IsValid() const override { return mXML.IsBoundTo(sScriptStep); }
    DBError Read(const ItemEx& source) override;
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override {
        return mXML.Write(results, parent);
    }
    TF_XML_Result* GetElement() const { return mXML.GetElement(); }
    const TF_XML_Result* GetDocumentElement() const override { return mXML.GetElement(); }

private:
    XMLItemBinding mXML;
};

}  // namespace Zelto
