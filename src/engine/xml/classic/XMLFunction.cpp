/*
 * Writes custom functions as XML elements and fills a function from such an element. On the way
 * out, a function's element gets its attributes first and its calculation as children after that.
 * On the way in, the order matters: the name is tried, the parameters are parsed into bindings,
 * the body is renamed and parsed with those bindings, and then name, parameters and body are
 * stored together. Renaming uses the parser that belongs to the function catalog, so the remap is
 * set on it for the length of one body and then taken off. A body that cannot be used as a formula
 * is stored as a comment.
 */
#include "engine/xml/classic/XMLFunction.h"

#include <algorithm>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {
namespace {

// Writes one function with its id and then its calculation. A function without a key, or a null
// parent, gives false and a null last node. A calculation that cannot be written does not undo the
// element: the result is still true, and the element stays without it.
class XMLFunctionFunctor : public CatalogMemberXMLFunctor<DBFunction> {
public:
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBFunction& function) const override {
        const XMLFunction writer(results, function);
        mLastNode = writer.GetNode(parent, true);
        if (!mLastNode) return false;
        // The display switch is static, so changing it affects every function written afterwards,
        // whichever writer is used.
        writer.GetCalcNode(mLastNode, XMLFunction::mShowDisplayCalc);
        return true;
    }
};

}  // namespace

// Follows the catalog's custom order; an empty catalog still yields the container element.
TF_XML_Result* XMLFunction::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBFunctionCatalog& catalog) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sCustomFunctionCatalogElem, {});
    DBCustomOrderIterator<DBFunctionCatalog, DBFunction> functions(catalog);
    ForEachCatalogElement(element, results, functions, XMLFunctionFunctor());
    return element;
}

// Walks the catalog with a key iterator rather than in custom order, so the functions may come out
// in another order than from GetCatalogNode.
TF_XML_Result* XMLFunction::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                             DBFunctionCatalog& catalog,
                                             const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sCustomFunctionCatalogElem, {});
    DBKeyIterator<DBFunctionCatalog, DBFunction> functions(catalog);
    ForEachCatalogElementIf(element, results, functions, XMLFunctionFunctor(), condition);
    return element;
}

// The functor's true or false is dropped because its last node tells the same: it is null when
// nothing was written.
TF_XML_Result* XMLFunction::WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                      const DBFunction& function) {
    const XMLFunctionFunctor functor;
    functor(results, parent, function);
    return functor.GetLastNode();
}

// Writes the folder's own attributes and nothing of what it holds; the returned element is there
// for the caller to fill.
TF_XML_Result* XMLFunction::GenerateFunctionGroup(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                                  const DBFunction& folder) {
    if (!results || !parent) return nullptr;
    TF_XML_Result* node = results->AppendChild(kTFXML_Group, {}, parent);
    results->SetAttribute(sNameAttr, folder.GetName(), node);
    results->SetAttribute(sIdAttr, XMLScriptUtils::GetAttribAsUnistring(folder.GetKey().GetSerialKeyValue()), node);
    results->SetAttribute(sGroupCollapsed, GetStateValue((folder.GetMemberFlags() & DBCatalogMember::kCollapsed) != 0),
                          node);
    return node;
}

// Goes by the element name alone; a null element is no group.
bool XMLFunction::IsScriptGroup(const TF_XML_Result* element) { return element && element->name == kTFXML_Group; }

// Leaves the body out; that is GetCalcNode's part. ReadFunctionNode takes the name, parameters and
// visibility back from these attributes, but does not look at the arity.
TF_XML_Result* XMLFunction::GetNode(TF_XML_Result* parent, bool withId) const {
    if (mMember.GetKey().empty() || !parent) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sCustomFunctionElem, {}, parent);
    mResults.SetAttribute(sNameAttr, mMember.GetName(), node);
    mResults.SetAttribute(sParametersAttr, mMember.GetParamList(false), node);
    mResults.SetAttribute(sVisibleAttr, GetStateValue(mMember.GetIsAvailableToUser()), node);
    mResults.SetAttribute(sFunctionArityAttr, unistring::NumToString(static_cast<uint16_t>(mMember.GetArity())), node);
    if (withId) SetIdAttribute(node);
    return node;
}

// The plain calculation is added in either case. `display` adds the chunks after it and makes them
// the returned node. Null comes back, with nothing added, when the function does not exist or its
// body cannot be had as text.
TF_XML_Result* XMLFunction::GetCalcNode(TF_XML_Result* parent, bool display) const {
    if (!mExists) return nullptr;
    Text body;
    if (mMember.GetBodyAsText(body)) return nullptr;
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    const XMLCalc calc(mMember.GetFileUser(), results);
    TF_XML_Result* plain = calc.GetNode(body, parent, false);
    return display ? calc.GetChunkNodes(body, KUnknown, parent) : plain;
}

TF_XML_Result* XMLFunction::GetDisplayCalcNode(TF_XML_Result* parent) const { return GetCalcNode(parent, false); }

namespace {

/// Fills one function from its element.
class XMLFunctionReader {
public:
    // The function, remap and log are held but not owned, so they must outlive the reader. The
    // remap and the log may be null.
    XMLFunctionReader(DBFunction& function, const DBFunctionNameRemap* remap, ItemImportEventLogger* log)
        : mFunction(function), mLog(log), mRemap(remap) {}

    // Returns the last error that went through this class's LogError. Messages sent straight to
    // `mLog`, such as those for a body kept as a comment, do not count, so such a function can
    // still read without an error.
    DBError Read(RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* element) {
        ReadFunctionNode(results, element);
        return mError;
    }

private:
    // Gives false for a wrong element or a bad parameter list, and then no body is stored. By the
    // time the parameters are checked the new name may already be set, so a false result does not
    // mean an untouched function.
    bool ReadFunctionNode(RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* element) {
        if (!element || element->name != sCustomFunctionElem) {
            // The element may be null here, in which case an empty name is logged.
            const unistring name = element ? element->name : unistring();
            LogError(name, Error::kInvalidName, name);
            return false;
        }
        CopyPaste_ExtractZeltoSourceGUID(mFunction, element, results);
        unistring name;
        XMLGetNodeAttribute(results, element, sNameAttr, name, false);
        // SetName gives an error when it refuses, so `named` is true when the function now has the
        // name from the element.
        const bool named = !mFunction.SetName(name);
        unistring parameters;
        XMLGetNodeAttribute(results, element, sParametersAttr, parameters, false);
        DBBindingEnv bindings;
        if (!parameters.empty()) {
            // Fills `bindings` with the parameters, which ReadBody needs so that the body can
            // refer to them. An invalid or repeated parameter name ends the reading here, before
            // the body is touched.
            const Error error = DBFunction::ParseParamList(parameters, bindings);
            if (error == Error::kFunctionNameInvalid || error == Error::kNameExists) {
                LogError(mFunction.GetName(), Error::kFunctionParameterInvalid, parameters);
                return false;
            }
        }
        Error parsed;
        unistring unresolved;
        unistring body = ReadBody(results, GetCalcElement(element), bindings, parsed, unresolved);
        // Formulas and the remap know the function by its source name. Without an entry there, a name that another
        // function of this file has stays as the function was named before, so that its body is still stored.
        const bool remapped = mRemap && mRemap->Find(name);
        // For example, if "Tax" is taken and the function is so far called "New", SetName refuses.
        // Without a remap entry for "Tax", the body is stored under "New"; with one, "Tax" is
        // passed on and Set gets the remap as well.
        const unistring storedName = named || remapped ? name : mFunction.GetName();
        Error stored = mFunction.Set(storedName, parameters, Text(body), mRemap);
        // A body that does not read here is kept, to be read once what it names is there. One that no file could keep
        // as written never would be: it is kept as a comment, so that its text is stored, and named in the log.
        const Error unkept = DBCalcParse::ExceedsLimits(parsed) ? parsed : stored;
        if (DBCalcParse::ExceedsLimits(unkept)) {
            if (!DBCalcParse::ExceedsLimits(parsed)) {
                body = u"/*" + body + u"*/";
                stored = mFunction.Set(storedName, parameters, Text(body), mRemap);
                if (stored) LogError(mFunction.GetName(), stored, {});
            }
            if (mLog) mLog->LogError(mFunction.GetName(), unkept, {});
        } else if (parsed && mLog) {
            // A body that does not read once every function of the paste is there went in as a comment: named as a
            // formula, with what it lacks.
            mLog->LogError(parsed, unresolved, true);
        }
        unistring visible;
        // Without the attribute the function keeps the visibility it had. With it, any word other
        // than the one for true makes the function unavailable to the user.
        if (XMLGetNodeAttribute(results, element, sVisibleAttr, visible, false)) {
            mFunction.SetIsAvailableToUser(visible == kTFXML_True);
        }
        return true;
    }

    // Null when there is no such child; ReadBody turns that into an empty body.
    static const TF_XML_Result* GetCalcElement(const TF_XML_Result* element) {
        return FindChildNamed(element, sCalculationElem);
    }

    /// The body in stored form; `parsed` is the error of parsing it when it was parsed to be renamed, and
    /// `unresolved` what it names that the file lacks, else the body as written.
    unistring ReadBody(RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* calculation,
                       const DBBindingEnv& bindings, Error& parsed, unistring& unresolved) {
        if (!calculation || calculation->value.empty()) return {};
        unistring body = results->GetNodeValueWithoutCDATAIfPresent(calculation);
        // The stored form breaks lines with carriage returns, while XML parsers hand over line
        // feeds. This comes before parsing, so the parser and the store see the same text.
        std::replace(body.begin(), body.end(), u'\n', u'\r');
        // With nothing to rename, the body is not parsed here: `parsed` and `unresolved` stay as
        // the caller passed them, and no comment marks are added.
        if (!mRemap) return body;
        DBFunctionCatalog& catalog = mFunction.GetCatalog();
        DBCalcParse& parser = catalog.GetParser();
        // The parser is the catalog's own and outlives this call. Any return added between here
        // and the reset below would leave this remap in force for the parser's next use.
        parser.SetFunctionRemap(mRemap);
        SwapOStream tokens;
        // Renames by a round trip: the text is turned into tokens with the remap in force, and the
        // tokens back into text. With "Tax" mapped to "Tax2", Tax(1) comes back as Tax2(1). If
        // either half fails, the body stays as written and goes on to the parse below, which
        // yields the error.
        if (!parser.Tokenize(tokens, body, KUnknown)) {
            SwapIStream written(tokens.TakeBytes());
            Text text;
            if (!parser.UnTokenize(written, text)) body = text.GetString();
        }
        // The renamed body names the functions of the paste by their new names, which the remap knows too.
        parsed = parser.DoParse(body, KUnknown, bindings);
        // Asked for before the comment marks go on, since the parser is given the same text that
        // it has just parsed.
        unresolved = parser.GetUnresolvedName(body);
        // Also filled in when the parse succeeded; the caller looks at it only when `parsed` holds
        // an error.
        if (unresolved.empty()) unresolved = body;
        if (parsed) body = u"/*" + body + u"*/";
        // Done on success and failure alike, as there is no return between setting the remap and
        // this line.
        parser.SetFunctionRemap(nullptr);
        return body;
    }

    // The error is kept for Read even when there is no log. A later, different error replaces an
    // earlier one, and an empty one never clears it.
    void LogError(const unistring& name, const DBError& error, const unistring& text) {
        if (mLog) mLog->LogError(name, error, text);
        if (error && error != mError) mError = error;
    }

    DBFunction& mFunction;
    ItemImportEventLogger* mLog;
    DBError mError;
    // Null means the body is taken as written. Otherwise it serves three times: to rename the
    // body, to decide on the stored name, and as an argument to Set.
    const DBFunctionNameRemap* mRemap;
};

}  // namespace

// Makes a new reader for each call, so an error from one function does not carry over to the next.
DBError ReadXMLFunction(RefCountedObjPtr<TF_XML_Results>& results, DBFunction& function, const TF_XML_Result* element,
                        const DBFunctionNameRemap* remap, ItemImportEventLogger* log) {
    return XMLFunctionReader(function, remap, log).Read(results, element);
}

}  // namespace Zelto
