#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "basekit/core/QuadChar.h"
#include "basekit/core/RefCountedObj.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

class DBCatalogItemList;
class DBFileUser;
class TFScript;

/// The elements around the steps of a script in the classic grammar, and conversions that its writers and readers
/// share.
class XMLScriptUtils {
public:
    using Results = RefCountedObjPtr<TF_XML_Results>;

    /// A "Script" element with the script's name and id and, each when asked for, whether it runs with full access,
    /// whether it is shown as a shortcut, and whether it is in the menu.
    static TF_XML_Result* GenerateScript(Results& results, TF_XML_Result* parent, const TFScript& script,
                                         bool withFullAccess, bool withShortcut, bool withMenu);
    /// A "Group" element for a folder of scripts.
    static TF_XML_Result* GenerateScriptGroup(Results& results, TF_XML_Result* parent, const TFScript& folder);
    /// The marker of a folder's end, as the next sibling of `after`.
    static TF_XML_Result* GenerateScriptGroupEnd(Results& results, TF_XML_Result* after);
    static bool IsScriptGroup(const TF_XML_Result* element);

    /// The file in which the step's script is resolved: the step's own file, or the one its data source names when it
    /// has one. Empty when that file cannot be opened or is not ready. `open` lets the data source open the file.
    static std::shared_ptr<DBFileUser> GetStepFileUser(const DBCatalogItemList& items, const ScriptStep& step,
                                                       bool open);
    /// The same for the script that a callback runs.
    static std::shared_ptr<DBFileUser> GetStepCallBackScriptFileUser(const DBCatalogItemList& items,
                                                                     const ScriptStep& step, bool open);

    static unistring GetAttribAsUnistring(uint64_t number);
    static unistring GetAttribAsUnistring(int16_t number);
    /// The non-zero bytes of the code, in order.
    static unistring GetAttribAsUnistring(QuadChar code);
    /// The low bytes of the first four characters, the rest zero; "????" for the empty text.
    static QuadChar GetAsQuadChar(std::u16string_view text);
    static void SetAttribAsQuad(Results& results, TF_XML_Result* node, std::u16string_view name, QuadChar code);
};

}  // namespace Zelto
