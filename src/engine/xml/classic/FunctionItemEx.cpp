/*
 * Carries custom functions and value lists between a file's catalog and XML elements. On import,
 * Create commits an empty member under an accepted name and stores its key; Read then opens the
 * member by that key and fills in the definition. On export, the XML-side Read has its source
 * write an element into the item's tree and binds the item to it. Functions also record their
 * final names and keys in a remap, which is handed on when their definitions are read.
 */
#include "engine/xml/classic/FunctionItemEx.h"

#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/xml/classic/XMLFunction.h"
#include "engine/xml/classic/XMLValueList.h"
#include "strings/transfer.h"

namespace Zelto {
namespace {

/// Names that formulas cannot use get " 1" and one more try, which stands.
DBError SetNameOrRetry(unistring& name, const M_DBNameList* names,
                       const std::function<DBError(const unistring&)>& first,
                       const std::function<DBError(const unistring&)>& again) {
    const DBError error = first(name);
    if (error != Error::kFunctionNameInvalid) return error;
    name += u" 1";
    // The suffix can itself produce a taken name, so uniqueness is settled again: if Abs is
    // refused it becomes Abs 1, and if the catalog already has Abs 1, it is changed further. The
    // text is changed in place, so the caller's variable holds the name of the last try.
    DBCatalogMemberEx::MakeUniqueName(name, names, KNull, nullptr, KNull);
    return again(name);
}

}  // namespace

DBFunctionEx::DBFunctionEx(DBFunctionCatalog& catalog, const HBSerialKey<5>& key)
    : DBCatalogMemberEx(key), mCatalog(catalog) {}

DBFunctionEx::DBFunctionEx(DBFunctionCatalog& catalog, DBFunctionNameRemap* remap, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(logger), mCatalog(catalog), mRemap(remap) {}

DBError DBFunctionEx::Create(const ItemEx& item) {
    const auto* source = dynamic_cast<const FunctionEx*>(&item);
    if (!source) return {};
    DBFunction function(mCatalog, KUnknown);
    DBError result = function.Create();
    if (result) {
        LogError(result, {});
        return result;
    }
    const uint64_t flags = source->GetMemberFlags();
    const bool folder = (flags & DBCatalogMember::kFolderStart) != 0;
    const unistring sourceName = source->GetName();
    unistring name = sourceName;
    if (name != u"-" && (flags & DBCatalogMember::kFolderEnd) == 0) {
        MakeUniqueName(name, mCatalog.GetNameList(), KNull, nullptr, KNull);
    }
    const auto setName = [&](const unistring& text) { return function.SetName(text); };
    const auto setFirstName = [&](const unistring& text) {
        return folder ? function.SetFolderName(text) : function.SetName(text);
    };
    // The lambda ignores its argument and works on the outer name, because the retry has to change
    // it. When the name is still refused, SetMemberName replaces it with the one the member really
    // has.
    result = SetMemberName(
        function, name,
        [&](const unistring&) { return SetNameOrRetry(name, mCatalog.GetNameList(), setFirstName, setName); }, source);
    // Compared only now, so one message covers a change for uniqueness, the added suffix and a
    // fallback after a refusal.
    if (name != sourceName) LogItemImportedAs(StringId::kImportFunctionRenamed, sourceName, name);
    SetLogItemName(name, true);
    // A refused name does not stop the commit. The member is kept under its own name and the
    // name's error is returned, unless the commit fails and its error takes over.
    if (const DBError committed = CommitMember(function)) {
        result = committed;
    } else {
        // The key is stored only after a successful commit and must be set before the remap entry,
        // which copies it.
        mKey = function.GetKey();
        if (mRemap && !folder) mRemap->Add(sourceName, DBFunctionSignature{name, mKey, source->GetArity()});
    }
    PopLogItemName();
    return result;
}

DBError DBFunctionEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const FunctionEx*>(&item);
    if (!source) return {};
    DBFunction function(mCatalog, mKey);
    // The member flags are set through the last callback because the member has to be open by
    // then; they are in place before the source is written and its definition read.
    return ReadDefinition(
        function, *source, TF_XML_Results::kClipboardForms, true,
        [&](RefCountedObjPtr<TF_XML_Results>& tree, TF_XML_Result* root) { return source->Write(tree, root); },
        [&](RefCountedObjPtr<TF_XML_Results>& tree, const TF_XML_Result* element) {
            return ReadXMLFunction(tree, function, element, mRemap, mLogger);
        },
        [&] { function.SetMemberFlags(source->GetMemberFlags()); });
}

DBError DBFunctionEx::Delete() {
    DBFunction function(mCatalog, mKey);
    return DBCatalogMemberEx::Delete(function);
}

unistring DBFunctionEx::GetName() const { return mCatalog.GetMemberName(mKey); }

TF_XML_Result* DBFunctionEx::Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const {
    return XMLFunction::WriteNode(parent, results, DBFunction(mCatalog, mKey));
}

int16_t DBFunctionEx::GetArity() const { return DBFunction(mCatalog, mKey).GetArity(); }

uint64_t DBFunctionEx::GetMemberFlags() const { return mCatalog.GetMemberFlags(mKey); }

DBCatalog& DBFunctionEx::GetParentCatalog() const { return mCatalog; }

XMLFunctionEx::XMLFunctionEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element)
    : mXML(results, element) {
    mXML.UseSnippetRootAsParent();
}

// The unnamed bool only selects this overload, since a parent and an element have the same type.
// No element is bound until Read.
XMLFunctionEx::XMLFunctionEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
    : mXML(results, parent, true) {
    mXML.UseSnippetRootAsParent();
}

DBError XMLFunctionEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const FunctionEx*>(&item);
    return source ? mXML.ReadFrom(*source) : DBError();
}

int16_t XMLFunctionEx::GetArity() const {
    return static_cast<int16_t>(mXML.GetAttribute(sFunctionArityAttr).StringToNum());
}

DBValueListEx::DBValueListEx(DBValueListCatalog& catalog, const HBSerialKey<5>& key)
    : DBCatalogMemberEx(key), mCatalog(catalog) {}

DBValueListEx::DBValueListEx(DBValueListCatalog& catalog, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(logger), mCatalog(catalog) {}

DBError DBValueListEx::Create(const ItemEx& item) {
    const auto* source = dynamic_cast<const ValueListEx*>(&item);
    if (!source) return {};
    DBValueList list(mCatalog, KUnknown);
    DBError result = list.Create();
    if (result) {
        LogError(result, {});
        return result;
    }
    const unistring sourceName = source->GetName();
    unistring name = sourceName;
    MakeUniqueName(name, mCatalog.GetNameList(), KNull, nullptr, KNull);
    const auto setName = [&](const unistring& text) { return list.SetName(text); };
    result = SetMemberName(
        list, name, [&](const unistring&) { return SetNameOrRetry(name, mCatalog.GetNameList(), setName, setName); },
        source);
    if (name != sourceName) LogItemImportedAs(StringId::kImportValueListRenamed, sourceName, name);
    SetLogItemName(name, true);
    if (const DBError committed = CommitMember(list)) {
        result = committed;
    } else {
        mKey = list.GetKey();
    }
    PopLogItemName();
    return result;
}

DBError DBValueListEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const ValueListEx*>(&item);
    if (!source) return {};
    DBValueList list(mCatalog, mKey);
    // A list of a document is read where it stands there rather than from a copy: it may hold millions of values.
    const auto* document = dynamic_cast<const XMLValueListEx*>(source);
    // This reference keeps the document's tree alive through the read; it is null when the source
    // is not an XML-side item.
    RefCountedObjPtr<TF_XML_Results> documentTree = document ? document->GetResults() : nullptr;
    return ReadDefinition(
        list, *source, 0, false,
        [&](RefCountedObjPtr<TF_XML_Results>& tree, TF_XML_Result* root) {
            // For a document source nothing is written: its own element is handed back and the new
            // tree's root stays unused. ReadDefinition then finds it equal to the source's element
            // and has no marks to carry over.
            return document ? document->GetElement() : source->Write(tree, root);
        },
        [&](RefCountedObjPtr<TF_XML_Results>& tree, const TF_XML_Result* element) {
            // The element must be read with the tree that owns it: the document's when it is read
            // in place, otherwise the one it was just written to.
            return ReadXMLValueList(document ? documentTree : tree, list, element, mLogger);
        });
}

DBError DBValueListEx::Delete() {
    DBValueList list(mCatalog, mKey);
    return DBCatalogMemberEx::Delete(list);
}

unistring DBValueListEx::GetName() const { return mCatalog.GetMemberName(mKey); }

TF_XML_Result* DBValueListEx::Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const {
    return XMLValueList::WriteNode(parent, results, DBValueList(mCatalog, mKey));
}

DBCatalog& DBValueListEx::GetParentCatalog() const { return mCatalog; }

XMLValueListEx::XMLValueListEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element)
    : mXML(results, element) {
    mXML.UseSnippetRootAsParent();
}

XMLValueListEx::XMLValueListEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
    : mXML(results, parent, true) {
    mXML.UseSnippetRootAsParent();
}

// With neither parent nor element given, the item will write under the snippet root of its tree.
XMLValueListEx::XMLValueListEx(const RefCountedObjPtr<TF_XML_Results>& results) : mXML(results) {
    mXML.UseSnippetRootAsParent();
}

DBError XMLValueListEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const ValueListEx*>(&item);
    return source ? mXML.ReadFrom(*source) : DBError();
}

}  // namespace Zelto
